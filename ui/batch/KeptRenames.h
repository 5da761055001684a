#pragma once

// A rename plan as the preview keeps it while it is on: what each row tells
// of its step, five bytes a row. The new name is worked out again from the
// row's entry when the row is shown: a name for each of a million rows is
// not kept for the few dozen in sight.

#include "plans/RenamePlan.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class TKeptRenames {
public:
    // The name Entry gets in a folder of those rules, as the plan made it.
    using TRemake = std::function<std::string(const TMediaInfo& Entry, TNameRules Rules)>;

    TKeptRenames() = default;
    explicit TKeptRenames(TRemake Remake) : FRemake(std::move(Remake)) {}

    void Reserve(std::size_t Rows) { FRows.reserve(Rows); }
    void Add(const TRenameStep& Step);
    std::size_t size() const { return FRows.size(); }
    TRenameAction Action(std::size_t Row) const { return FRows[Row].Action; }
    TRenameReason Reason(std::size_t Row) const { return FRows[Row].Reason; }
    // Row's step, its NewPath holding the new name alone (all that a row
    // shows of it), Entry being its entry (nullptr: gone from the list, no
    // name is told). Valid until the next call for another row.
    const TRenameStep& Step(std::size_t Row, const TMediaInfo* Entry) const;

private:
    struct TRow {
        TRenameAction Action;
        TRenameReason Reason;
        TFormatField Missing;
        TNameRules Rules;
        std::uint8_t Error; // an errno: every one of Linux fits
    };

    TRemake FRemake;
    std::vector<TRow> FRows;
    // The row last shown: a row's cells ask for it one after another.
    mutable std::size_t FShownRow = std::numeric_limits<std::size_t>::max();
    mutable TRenameStep FShown;
};
