#include "batch/BatchMethod.h"

#include "plans/TagsFromV2Plan.h"

#include <algorithm>

const std::array<TBatchMethod, 3>& BatchMethods() {
    static const std::array<TBatchMethod, 3> Methods{{
        {TBatchKind::Rename, "Rename Files", true, "", false},
        {TBatchKind::Autoset, "Autoset ID3", true, "names", false},
        {TBatchKind::TagsFromV2, "Copy Tags", false, "tags", true},
    }};
    return Methods;
}

const TBatchMethod& MethodOf(TBatchKind Kind) {
    // The tag editor's Save is journalled as a batch, but is no method of
    // the rename button.
    static const TBatchMethod Save{TBatchKind::SaveTag, "Save ID3 tag", false, "", false};
    if (Kind == TBatchKind::SaveTag)
        return Save;
    const auto& Methods = BatchMethods();
    const auto* Found = std::find_if(Methods.begin(), Methods.end(),
                                     [Kind](const TBatchMethod& M) { return M.Kind == Kind; });
    // The journal reads no kind that has no row here.
    return Found != Methods.end() ? *Found : Methods.back();
}

TBatchPlan PlanBatch(TBatchKind Kind, const TMediaInfoList& List, const TNameForm& Form,
                     TDiskCheck Check, TPlanReach Reach, const TGoOn& GoOn, TDiskFacts* Facts) {
    switch (Kind) {
    case TBatchKind::Rename:
        return PlanRenames(List, Form, GoOn, Facts);
    case TBatchKind::Autoset:
        return PlanTags(List, Form, Check, Reach, GoOn, Facts);
    case TBatchKind::TagsFromV2:
        break;
    case TBatchKind::SaveTag:
        // Its plan comes from the editor's fields, not from a method.
        return TTagPlan{};
    }
    return PlanTagsFromV2(List, Check, Reach, GoOn, Facts);
}
