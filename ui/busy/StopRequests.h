#pragma once

// A long command the user may stop. While it runs, its breaths (see
// BusyCommand.h) let three things reach the window: Escape, a click on the
// stop button, and a close request (which the window itself turns into a
// stop). Every other key, click or wheel turn waits, as it does for any
// command: it is held back and delivered, in order, once the command is
// done and its messages are answered.
//
// A batch or a load holds one of these while it runs and asks Asked()
// after each file: true once the user has stopped it.

#include <QObject>
#include <QPointer>

class QEvent;
class QWidget;

class TStopRequests : public QObject {
    Q_OBJECT
public:
    explicit TStopRequests(QWidget* StopButton);
    ~TStopRequests() override;

    // Whether the user has asked this command to stop.
    bool Asked() const { return FAsked; }

    // Whether a command that may be stopped runs now.
    static bool Active();
    // Stops that command after the file in hand, as Escape does: for a
    // close request, or a press of the stop button that the breath let in.
    static void Request();
    // Delivers the input held back during the last such command.
    static void DeliverHeldInput();

protected:
    bool eventFilter(QObject* Receiver, QEvent* Event) override;

private:
    bool OnStopButton(QObject* Receiver, QEvent* Event) const;

    QPointer<QWidget> FStopButton;
    bool FAsked = false;
};
