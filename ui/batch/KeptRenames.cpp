/*
 * Packs each rename step into a small row and rebuilds a full step on demand in one shared slot.
 */
#include "batch/KeptRenames.h"

void TKeptRenames::Add(const TRenameStep& Step) {
    FRows.push_back({Step.Action, Step.Reason, Step.Missing, Step.Rules,
                     static_cast<std::uint8_t>(Step.Error)});
}

const TRenameStep& TKeptRenames::Step(std::size_t Row, const TMediaInfo* Entry) const {
    if (Row == FShownRow)
        return FShown;
    const TRow& Kept = FRows[Row];
    // Cleared first: without an entry or a remake function NewPath stays empty and does not show
    // the previous row's name.
    FShown = {};
    FShown.Action = Kept.Action;
    FShown.Reason = Kept.Reason;
    FShown.Missing = Kept.Missing;
    FShown.Rules = Kept.Rules;
    FShown.Error = Kept.Error;
    if (Entry && FRemake)
        FShown.NewPath = FRemake(*Entry, Kept.Rules);
    FShownRow = Row;
    return FShown;
}
