#include "batch/KeptRenames.h"

#include "names/PathRules.h"

void TKeptRenames::Add(const TRenameStep& Step) {
    FRows.push_back({Step.Action, Step.Reason, Step.Missing, Step.Error,
                     static_cast<std::uint32_t>(FNames.size())});
    FNames += ExtractFileName(Step.NewPath);
}

std::string_view TKeptRenames::NameOf(std::size_t Row) const {
    const std::size_t End = Row + 1 < FRows.size() ? FRows[Row + 1].NameStart : FNames.size();
    return std::string_view(FNames).substr(FRows[Row].NameStart, End - FRows[Row].NameStart);
}

TRenameStep TKeptRenames::operator[](std::size_t Row) const {
    TRenameStep Step;
    Step.Action = FRows[Row].Action;
    Step.Reason = FRows[Row].Reason;
    Step.Missing = FRows[Row].Missing;
    Step.Error = FRows[Row].Error;
    Step.NewPath = NameOf(Row);
    return Step;
}
