#include "FaultInjection.h"

namespace {

struct TState {
    TFaultPlan Plan;
    std::uint64_t Calls = 0;
    bool Hit = false;
    bool NextWriteFails = false; // after a short write
};

TState* Current = nullptr;
TState Only;

} // namespace

TFaultScope::TFaultScope(const TFaultPlan& Plan) {
    Only = TState{Plan};
    Current = &Only;
}

TFaultScope::~TFaultScope() {
    Current = nullptr;
}

bool TFaultScope::Hit() const {
    return Only.Hit;
}

std::uint64_t TFaultScope::Calls() const {
    return Only.Calls;
}

namespace FaultSeam {

bool Planned() {
    return Current != nullptr;
}

TVerdict Next(bool IsWrite) {
    if (!Current)
        return {};
    TState& S = *Current;
    ++S.Calls;
    if (S.NextWriteFails && IsWrite) {
        S.NextWriteFails = false;
        return {TAction::Fail, S.Plan.Error};
    }
    if (S.Calls != S.Plan.At)
        return {};
    switch (S.Plan.Kind) {
    case TFault::Fail:
        S.Hit = true;
        return {TAction::Fail, S.Plan.Error};
    case TFault::ShortWrite:
        if (!IsWrite)
            return {};
        S.Hit = true;
        S.NextWriteFails = true;
        return {TAction::Short, 0};
    case TFault::FailAfterDone:
        S.Hit = true;
        return {TAction::FailAfterDone, S.Plan.Error};
    }
    return {};
}

} // namespace FaultSeam
