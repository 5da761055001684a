/*
 * Draws the focus line as a child widget laid over the framed one: the event filter turns its
 * resizes into a new geometry and its focus changes into a repaint.
 */
#include "desktop/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace {

constexpr int LineWidth = 2;

} // namespace

TFocusFrame::TFocusFrame(QWidget* Framed) : QWidget(Framed), FFramed(Framed) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    Framed->installEventFilter(this);
    Follow();
    show();
}

bool TFocusFrame::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == FFramed) {
        switch (Event->type()) {
        case QEvent::Resize:
            Follow();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TFocusFrame::Follow() {
    setGeometry(FFramed->rect());
    // The mask is the rectangle less its inside, so over a 100 by 50 widget a ring 2 pixels wide
    // remains around a 96 by 46 hole, and paintEvent can simply fill the whole rectangle.
    setMask(QRegion(rect()) -
            QRegion(rect().adjusted(LineWidth, LineWidth, -LineWidth, -LineWidth)));
    raise();
}

void TFocusFrame::paintEvent(QPaintEvent*) {
    if (!FFramed->hasFocus())
        return;
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Highlight));
}
