/*
 * Counts tag steps for the log as they are added and keeps a small row of each; the full step is
 * remade on demand or, without a remake function, kept whole beside its row.
 */
#include "batch/KeptTags.h"

void TKeptTags::Add(TTagStep&& Step) {
    TCounts& C = FCounts;
    C.Tagged += Step.Action == TTagAction::Write;
    C.Already += Step.Action == TTagAction::Unchanged;
    C.NoSource += Step.Action == TTagAction::NoSource;
    C.Misfits += Step.Action == TTagAction::Misfit;
    // An Unstorable step counts in one of two places, by ReadsBack, never in both.
    C.Unstorable += Step.Action == TTagAction::Unstorable && !Step.ReadsBack;
    C.ReadsBack += Step.Action == TTagAction::Unstorable && Step.ReadsBack;
    C.Stops += Step.Action == TTagAction::Unwritable;
    C.NotReached += Step.Action == TTagAction::NotReached;
    C.Shortened += Step.Action == TTagAction::Write && Step.Shortened != 0;
    if (Step.Action == TTagAction::Write)
        CountUtf8Fields(Step, C.AsUtf8);
    // The row is copied out before the step is moved from below.
    FRows.push_back({Step.Action, Step.Why, static_cast<std::uint8_t>(Step.Error)});
    if (!FRemake)
        FWhole.push_back(std::move(Step));
}

const TTagStep& TKeptTags::Step(std::size_t Row, const TMediaInfo* Entry) const {
    if (!FRemake)
        return FWhole[Row];
    if (Row == FShownRow)
        return FShown;
    // Without an entry the step is blank but for the three fields set next.
    FShown = Entry ? FRemake(*Entry) : TTagStep{};
    // What the disk said, and where the run stops, are the plan's own.
    FShown.Action = FRows[Row].Action;
    FShown.Why = FRows[Row].Why;
    FShown.Error = FRows[Row].Error;
    FShownRow = Row;
    return FShown;
}
