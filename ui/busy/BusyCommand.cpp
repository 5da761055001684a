#include "busy/BusyCommand.h"

#include "busy/StopRequests.h"

#include <QApplication>
#include <QCursor>

namespace {

TBusyCommand* Running = nullptr;
bool Breath = false;

// Often enough that a window manager never finds the window silent, and
// that the eye sees the progress move.
qint64 BreathEveryMs = 30;

} // namespace

TBusyCommand::TBusyCommand() : FOuter(Running) {
    Running = this;
    FSince.start();
}

TBusyCommand::~TBusyCommand() {
    if (FBusyCursor)
        QApplication::restoreOverrideCursor();
    if (FOuter)
        FOuter->FBreathed = FOuter->FBreathed || FBreathed;
    Running = FOuter;
}

bool TBusyCommand::Due() {
    return Running && !Breath && Running->FSince.elapsed() >= BreathEveryMs;
}

void TBusyCommand::BreatheAt(std::int32_t, std::int32_t) {
    Breathe();
}

bool TBusyCommand::InBreath() {
    return Breath;
}

void TBusyCommand::BreatheEvery(int Milliseconds) {
    BreathEveryMs = Milliseconds;
}

void TBusyCommand::Breathe() {
    if (!Due())
        return;
    // The outermost command holds the cursor: one busy cursor however deep.
    TBusyCommand* Outermost = Running;
    while (Outermost->FOuter)
        Outermost = Outermost->FOuter;
    if (!Outermost->FBusyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Outermost->FBusyCursor = true;
    }
    Running->FBreathed = true;
    // The user's input stays queued until the command is done, as it would
    // if the window did not breathe at all; a command that may be stopped
    // lets it in to pick out what stops it, and holds back the rest.
    Breath = true;
    QCoreApplication::processEvents(TStopRequests::Active() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
    Breath = false;
    Running->FSince.restart();
}

bool TBusyCommand::Breathing() {
    for (const TBusyCommand* Command = Running; Command; Command = Command->FOuter)
        if (Command->FBreathed)
            return true;
    return false;
}
