#pragma once

// Shows a button's hint followed by its keyboard shortcut when the pointer
// rests on it, while the button's tool tip stays the hint itself (the text
// screen readers and the rest of the program know it by).

#include <QKeySequence>
#include <QObject>

class QAbstractButton;

class TShortcutToolTip : public QObject {
    Q_OBJECT
public:
    TShortcutToolTip(QAbstractButton* Button, const QKeySequence& Shortcut);

    // "Add files (Ctrl+O)"
    static QString Text(const QString& Hint, const QKeySequence& Shortcut);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QKeySequence FShortcut;
};
