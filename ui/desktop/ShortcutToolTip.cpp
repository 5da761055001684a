/*
 * Answers a button's tool tip event itself, with a text put together from the button's current
 * toolTip each time it is asked for.
 */
#include "desktop/ShortcutToolTip.h"

#include <QAbstractButton>
#include <QHelpEvent>
#include <QToolTip>

TShortcutToolTip::TShortcutToolTip(QAbstractButton* Button, const QKeySequence& Shortcut)
    : QObject(Button), FShortcut(Shortcut) {
    Button->installEventFilter(this);
}

QString TShortcutToolTip::Text(const QString& Hint, const QKeySequence& Shortcut) {
    return Hint + " (" + Shortcut.toString(QKeySequence::NativeText) + ")";
}

bool TShortcutToolTip::eventFilter(QObject* Watched, QEvent* Event) {
    if (Event->type() != QEvent::ToolTip)
        return false;
    auto* Button = static_cast<QAbstractButton*>(Watched);
    QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(),
                       Text(Button->toolTip(), FShortcut), Button);
    // True ends the event here; passed on, it would make the button show its own hint without the
    // shortcut.
    return true;
}
