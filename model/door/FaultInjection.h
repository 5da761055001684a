#pragma once

// A seam for tests at the one door to the file system (door/SystemCalls.h): the
// Nth call through the door, counted from the moment a fault is planned,
// fails as a sick disk would. Faults a test cannot make for real (EIO, a
// short write, a close that fails after its data went out) are made here,
// and a test tries them at every call of an operation in turn. Without a
// plan the door pays one test of a pointer per call.

#include <cerrno>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>

enum class TFault : std::uint8_t {
    Fail,          // the call does nothing and fails with Error
    ShortWrite,    // a write stores part of its bytes and says so, and the
                   // write after it fails with Error (Nth call not a write:
                   // nothing happens)
    FailAfterDone, // the call does its work, then reports Error
    Meddle,        // another program acts (Meddle runs) just before the
                   // call, which then goes ahead: the gap between a check
                   // and a change, at every call in turn
};

struct TFaultPlan {
    TFaultPlan() = default;
    TFaultPlan(std::uint64_t Call, TFault Fault = TFault::Fail, int Errno = EIO)
        : At(Call), Kind(Fault), Error(Errno) {}
    // Another program's act, just before the call.
    TFaultPlan(std::uint64_t Call, std::function<void()> Act)
        : At(Call), Kind(TFault::Meddle), Meddle(std::move(Act)) {}

    std::uint64_t At = 1; // the call to fail, 1 for the first
    TFault Kind = TFault::Fail;
    int Error = EIO;
    // For TFault::Meddle; its own file calls pass the door unseen.
    std::function<void()> Meddle;
};

// The plan holds while the scope lives; scopes do not nest. A second plan
// makes a second fault, for the paths that mend the first, and more plans
// more faults.
class TFaultScope {
public:
    explicit TFaultScope(const TFaultPlan& Plan);
    TFaultScope(const TFaultPlan& Plan, const TFaultPlan& Then);
    TFaultScope(std::initializer_list<TFaultPlan> Plans);
    ~TFaultScope();
    TFaultScope(const TFaultScope&) = delete;
    TFaultScope& operator=(const TFaultScope&) = delete;

    // Whether the calls the plans name came, and so every fault was made.
    bool Hit() const;
    // The calls through the door so far in this scope.
    std::uint64_t Calls() const;
};

// The door's side of the seam.
namespace FaultSeam {

enum class TAction : std::uint8_t { Go, Fail, Short, FailAfterDone };

struct TVerdict {
    TAction Action = TAction::Go;
    int Error = 0;
};

// Counts one call through the door and says what becomes of it.
TVerdict Next(bool IsWrite);

} // namespace FaultSeam
