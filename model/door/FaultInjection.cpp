/*
 * Decides, call by call, whether a door call goes ahead or fails as a test planned. A TFaultScope
 * resets the shared state and points Current at it; from then on Next counts each call and matches
 * it against the plans. The destructor clears Current, which lets calls through uncounted again.
 */
#include "door/FaultInjection.h"

#include <vector>

namespace {

struct TState {
    std::vector<TFaultPlan> Plans;
    std::uint64_t Calls = 0;
    int Hits = 0;
    bool NextWriteFails = false; // after a short write
    int ShortWriteError = 0;
};

TState* Current = nullptr;
TState Only;

} // namespace

TFaultScope::TFaultScope(const TFaultPlan& Plan) : TFaultScope({Plan}) {}

TFaultScope::TFaultScope(const TFaultPlan& Plan, const TFaultPlan& Then)
    : TFaultScope({Plan, Then}) {}

TFaultScope::TFaultScope(std::initializer_list<TFaultPlan> Plans) {
    Only = TState{};
    Only.Plans = Plans;
    Current = &Only;
}

TFaultScope::~TFaultScope() {
    Current = nullptr;
}

// A ShortWrite planned for a call that is no write adds no hit, so this then stays false.
bool TFaultScope::Hit() const {
    return Only.Hits == static_cast<int>(Only.Plans.size());
}

std::uint64_t TFaultScope::Calls() const {
    return Only.Calls;
}

namespace FaultSeam {

TVerdict Next(bool IsWrite) {
    if (!Current)
        return {};
    TState& S = *Current;
    // Counting comes before matching, so the first call is number 1. If two plans name the same
    // call, the later one in the list is used.
    ++S.Calls;
    const TFaultPlan* Plan = nullptr;
    for (const TFaultPlan& Each : S.Plans)
        if (Each.At == S.Calls)
            Plan = &Each;
    // The failure owed after a short write waits through calls that are not writes: with
    // ShortWrite at call 3 and a stat as call 4, a write at call 5 fails.
    if (S.NextWriteFails && IsWrite) {
        S.NextWriteFails = false;
        S.Hits += Plan != nullptr; // a fault planned here is made by this one
        return {TAction::Fail, S.ShortWriteError};
    }
    if (!Plan)
        return {};
    switch (Plan->Kind) {
    case TFault::Fail:
        ++S.Hits;
        return {TAction::Fail, Plan->Error};
    case TFault::ShortWrite:
        if (!IsWrite)
            return {};
        ++S.Hits;
        S.NextWriteFails = true;
        S.ShortWriteError = Plan->Error;
        return {TAction::Short, 0};
    case TFault::FailAfterDone:
        ++S.Hits;
        return {TAction::FailAfterDone, Plan->Error};
    case TFault::Meddle:
        ++S.Hits;
        // With Current null, door calls made by Meddle are neither counted nor failed, and the
        // numbering of the tested operation's calls stays the same.
        Current = nullptr;
        if (Plan->Meddle)
            Plan->Meddle();
        Current = &S;
        return {};
    }
    return {};
}

} // namespace FaultSeam
