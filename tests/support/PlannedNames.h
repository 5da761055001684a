#pragma once

// The preview keeps no new name of a rename plan: a row's name is worked
// out again from its entry when it is shown, and must be the one the plan
// gave it.

#include "names/PathRules.h"
#include "plans/RenamePlan.h"

#include <gtest/gtest.h>

inline testing::AssertionResult NamesAsPlanned(const TMediaInfoList& List, const TNameForm& Form,
                                               const TRenamePlan& Plan) {
    for (std::size_t I = 0; I < Plan.size(); ++I) {
        const std::string Again =
            PlannedNameOf(*List.GetItem(static_cast<int>(I)), Form, Plan[I].Rules, List.Codec());
        if (Again != ExtractFileName(Plan[I].NewPath))
            return testing::AssertionFailure()
                   << "row " << I << ": the plan gives \"" << Plan[I].NewPath
                   << "\", worked out again \"" << Again << "\"";
    }
    return testing::AssertionSuccess();
}
