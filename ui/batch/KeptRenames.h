#pragma once

// A rename plan as the preview keeps it while it is on: what each row tells
// of its step, and the new names side by side in one string, not a path of
// its own for each of a hundred thousand rows.

#include "plans/RenamePlan.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TKeptRenames {
public:
    void Add(const TRenameStep& Step);
    std::size_t size() const { return FRows.size(); }
    TRenameAction Action(std::size_t Row) const { return FRows[Row].Action; }
    TRenameReason Reason(std::size_t Row) const { return FRows[Row].Reason; }
    // Row's step, its NewPath holding the new name alone: all that a row
    // shows of it.
    TRenameStep operator[](std::size_t Row) const;

private:
    struct TRow {
        TRenameAction Action;
        TRenameReason Reason;
        TFormatField Missing;
        std::int32_t Error;
        std::uint32_t NameStart; // the name ends where the next row's starts
    };
    std::string_view NameOf(std::size_t Row) const;

    std::vector<TRow> FRows;
    std::string FNames;
};
