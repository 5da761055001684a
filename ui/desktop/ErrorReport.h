#pragma once

// The message boxes of the program: its own error report for an error that
// escapes a handler, and the plain box with one OK button.

#include "text/DisplayText.h"

#include <QString>

#include <exception>

class QWidget;

// Shows Message with the application's title as caption and a single OK
// button, no icon, and waits until the user closes it.
void ShowMessage(QWidget* Parent, const QString& Message);

// The report for an error that escaped a handler: the message and the choice
// to go on or to end the program. Ending leaves every event loop.
void ReportError(QWidget* Parent, const QString& Message);

// Runs a handler; an error that escapes it is reported instead of unwinding
// through Qt's event dispatch, which is not built to carry C++ exceptions.
template <class F> void RunGuarded(QWidget* Parent, F&& Handler) {
    try {
        Handler();
    } catch (const std::exception& Error) {
        ReportError(Parent, BytesToDisplay(Error.what()));
    }
}
