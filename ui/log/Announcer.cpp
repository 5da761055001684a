/*
 * Gives a widget the accessible role of an alert, then renames and reshows it for each text to be
 * spoken.
 */
#include "log/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* AlertFor(const QString& ClassName, QObject* Object) {
    if (ClassName == QLatin1String("TAnnouncer") && Object && Object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(Object), QAccessible::AlertMessage);
    return nullptr;
}

} // namespace

TAnnouncer::TAnnouncer(QWidget* parent) : QWidget(parent) {
    // Runs once per process, however many announcers are made.
    static const bool Installed = [] {
        QAccessible::installFactory(AlertFor);
        return true;
    }();
    (void)Installed;
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

void TAnnouncer::Announce(const QString& Text) {
    // Set before show(), so the alert appears already carrying the new text.
    setAccessibleName(Text);
    // A screen reader speaks an alert when it comes into view.
    hide();
    show();
}
