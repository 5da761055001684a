#pragma once

// A long command the user may stop. While it runs, its breaths (see
// BusyCommand.h) let three things reach the window: Escape, a click on the
// stop button, and a close request (which the window itself turns into a
// stop). Every other key, click or wheel turn waits, as it does for any
// command: it is held back and delivered, in order, once the command is
// done and its messages are answered.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

class TStopRequests : public QObject {
    Q_OBJECT
public:
    TStopRequests(QWidget* StopButton, std::function<void()> Stop);
    ~TStopRequests() override;

    // Whether a command that may be stopped runs now.
    static bool Active();
    // Delivers the input held back during the last such command.
    static void DeliverHeldInput();

protected:
    bool eventFilter(QObject* Receiver, QEvent* Event) override;

private:
    bool OnStopButton(QObject* Receiver, QEvent* Event) const;

    QPointer<QWidget> FStopButton;
    std::function<void()> FStop;
};
