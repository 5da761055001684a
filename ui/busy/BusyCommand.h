#pragma once

// A command of the window that may run long (a batch over ten thousand
// files, a folder of a hundred thousand on a cold disk) runs on the one
// thread as every command does, but lets the window breathe now and then:
// it repaints, shows a busy cursor and answers the window manager, while the
// user's clicks and keys wait until the command has ended, as they always
// did. A close request waits too; a command that may be stopped lets
// Escape, its stop button and a close request in (StopRequests.h).

#include <QElapsedTimer>

#include <cstdint>

class TBusyCommand {
public:
    TBusyCommand();
    ~TBusyCommand();
    TBusyCommand(const TBusyCommand&) = delete;
    TBusyCommand& operator=(const TBusyCommand&) = delete;

    // Called often by long work: every few dozen milliseconds the window
    // gets its paint and window-manager events; nothing happens otherwise.
    static void Breathe();
    // The same, in the shape of a load's progress report.
    static void BreatheAt(std::int32_t Done, std::int32_t Total);
    // Whether Breathe() would let events in now: work that shows progress
    // updates it only then.
    static bool Due();
    // True while a command runs and has let events in: a close request or
    // a drop arriving then is not for now.
    static bool Breathing();
    // True inside a breath itself. What reaches a handler then did not come
    // from the command (a screen reader's "press", a timer): no other command
    // may start in the middle of this one.
    static bool InBreath();

    // How often a command breathes; tests make it every call, so that a
    // short command on a fast disk breathes too.
    static void BreatheEvery(int Milliseconds);

private:
    TBusyCommand* FOuter;
    QElapsedTimer FSince;
    bool FBusyCursor = false;
    bool FBreathed = false;
};
