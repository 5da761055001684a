#pragma once

// A tag plan as the preview keeps it while it is on: each row's action and
// what the disk said of it, four bytes a row, and the log's counts. The
// record a row will get, and the words that tell it, are worked out again
// from the row's entry when the row is shown: a step of 184 bytes for each
// of a hundred thousand rows is not kept for the few dozen in sight.

#include "plans/TagPlan.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class TKeptTags {
public:
    // Entry's step without the disk, as the plan made it.
    using TRemake = std::function<TTagStep(const TMediaInfo&)>;

    // What the log tells of a plan.
    struct TCounts {
        int Tagged = 0, Already = 0, NoSource = 0, Misfits = 0, Unstorable = 0, ReadsBack = 0,
            Shortened = 0, Stops = 0, NotReached = 0;
        TTagRun AsUtf8; // the fields that will be stored as UTF-8
    };

    TKeptTags() = default;
    // Remake empty: the steps are kept whole, as for a plan that reads each
    // file, which a paint must not do again.
    explicit TKeptTags(TRemake Remake) : FRemake(std::move(Remake)) {}

    void Reserve(std::size_t Rows) { FRows.reserve(Rows); }
    void Add(TTagStep&& Step);
    std::size_t size() const { return FRows.size(); }
    TTagAction Action(std::size_t Row) const { return FRows[Row].Action; }
    const TCounts& Counts() const { return FCounts; }

    // Row's step, Entry being its entry (nullptr: gone from the list, only
    // what the row keeps is told). Valid until the next call for another
    // row.
    const TTagStep& Step(std::size_t Row, const TMediaInfo* Entry) const;

private:
    struct TRow {
        TTagAction Action;
        TWriteBlock Why;
        std::uint8_t Error; // errno of the access check: every one of Linux fits
    };

    TRemake FRemake;
    std::vector<TRow> FRows;
    std::vector<TTagStep> FWhole; // without Remake
    TCounts FCounts;
    // The row last shown: a row's cells ask for it one after another.
    mutable std::size_t FShownRow = std::numeric_limits<std::size_t>::max();
    mutable TTagStep FShown;
};
