/*
 * Filters the application's events while a stoppable command breathes. Escape and clicks on the
 * stop button set FAsked and are swallowed; other user input is cloned into a queue shared by the
 * whole file. That queue outlives the TStopRequests object, so DeliverHeldInput has to be called
 * after the command to post it again.
 */
#include "busy/StopRequests.h"

#include "busy/BusyCommand.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

// One slot, not a stack: the destructor sets it to null, so two of these objects must not be alive
// at once.
TStopRequests* Current = nullptr;

struct THeld {
    // Becomes null when the receiver is destroyed meanwhile; its event is then dropped on
    // delivery.
    QPointer<QObject> Receiver;
    std::unique_ptr<QEvent> Event;
};
std::vector<THeld> Held;

bool IsUserInput(QEvent::Type Type) {
    switch (Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

bool IsEscape(const QEvent* Event) {
    return (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) &&
           static_cast<const QKeyEvent*>(Event)->key() == Qt::Key_Escape;
}

} // namespace

TStopRequests::TStopRequests(QWidget* StopButton) : FStopButton(StopButton) {
    Current = this;
    qApp->installEventFilter(this);
}

TStopRequests::~TStopRequests() {
    qApp->removeEventFilter(this);
    Current = nullptr;
}

bool TStopRequests::Active() {
    return Current != nullptr;
}

void TStopRequests::Request() {
    if (Current)
        Current->FAsked = true;
}

void TStopRequests::DeliverHeldInput() {
    std::vector<THeld> Events = std::move(Held);
    Held.clear();
    // postEvent takes ownership, hence release(); the events run in their old order when the event
    // loop next handles posted events.
    for (THeld& Input : Events)
        if (Input.Receiver)
            QCoreApplication::postEvent(Input.Receiver, Input.Event.release());
}

bool TStopRequests::OnStopButton(QObject* Receiver, QEvent* Event) const {
    const QEvent::Type Type = Event->type();
    if (!FStopButton || (Type != QEvent::MouseButtonPress && Type != QEvent::MouseButtonRelease &&
                         Type != QEvent::MouseButtonDblClick))
        return false;
    QWidget* Target = qobject_cast<QWidget*>(Receiver);
    // A real click reaches the window first, and only then the control
    // under the pointer.
    if (!Target && qobject_cast<QWindow*>(Receiver))
        Target =
            QApplication::widgetAt(static_cast<QMouseEvent*>(Event)->globalPosition().toPoint());
    return Target && (Target == FStopButton || FStopButton->isAncestorOf(Target));
}

bool TStopRequests::eventFilter(QObject* Receiver, QEvent* Event) {
    // Outside a breath input passes untouched, so a message box's own event loop still gets its
    // clicks and keys.
    if (!TBusyCommand::InBreath() || !IsUserInput(Event->type()))
        return false;
    // The button never sees the click that stops: its release after the
    // command would otherwise be a click of its own, and end the program.
    if (IsEscape(Event) || OnStopButton(Receiver, Event)) {
        // Only a fresh press asks for a stop: key repeats, releases and the second press of a
        // double click are swallowed without asking.
        const bool Press = Event->type() == QEvent::KeyPress
                               ? !static_cast<QKeyEvent*>(Event)->isAutoRepeat()
                               : Event->type() == QEvent::MouseButtonPress;
        if (Press)
            FAsked = true;
        return true;
    }
    // Qt keeps the original event and may destroy it after the dispatch, so a clone is queued.
    Held.push_back({Receiver, std::unique_ptr<QEvent>(Event->clone())});
    return true;
}
