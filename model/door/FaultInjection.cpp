#include "door/FaultInjection.h"

namespace {

struct TState {
    TFaultPlan Plans[2];
    int Count = 1;
    std::uint64_t Calls = 0;
    int Hits = 0;
    bool NextWriteFails = false; // after a short write
    int ShortWriteError = 0;
};

TState* Current = nullptr;
TState Only;

} // namespace

TFaultScope::TFaultScope(const TFaultPlan& Plan) {
    Only = TState{{Plan, {}}, 1};
    Current = &Only;
}

TFaultScope::TFaultScope(const TFaultPlan& Plan, const TFaultPlan& Then) {
    Only = TState{{Plan, Then}, 2};
    Current = &Only;
}

TFaultScope::~TFaultScope() {
    Current = nullptr;
}

bool TFaultScope::Hit() const {
    return Only.Hits == Only.Count;
}

std::uint64_t TFaultScope::Calls() const {
    return Only.Calls;
}

namespace FaultSeam {

TVerdict Next(bool IsWrite) {
    if (!Current)
        return {};
    TState& S = *Current;
    ++S.Calls;
    const TFaultPlan* Plan = nullptr;
    for (int I = 0; I < S.Count; ++I)
        if (S.Plans[I].At == S.Calls)
            Plan = &S.Plans[I];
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
    }
    return {};
}

} // namespace FaultSeam
