#include "desktop/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint PlaceInside(const QRect& Frame, const QRect& Available) {
    const int X =
        std::max(Available.left(), std::min(Frame.left(), Available.right() + 1 - Frame.width()));
    const int Y =
        std::max(Available.top(), std::min(Frame.top(), Available.bottom() + 1 - Frame.height()));
    return {X, Y};
}

void KeepOnScreen(QWidget* Window) {
    QScreen* Screen = QGuiApplication::screenAt(Window->geometry().center());
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    // Before the window manager has framed the window its frame is not
    // known. The position asked for is where the frame will start, and the
    // title bar pushes the window down and its borders widen it: room for
    // them is kept.
    QRect Frame = Window->frameGeometry();
    if (Frame == Window->geometry())
        Frame.setSize(Frame.size() + QSize(10, 30));
    const QPoint Corner = PlaceInside(Frame, Screen->availableGeometry());
    Window->move(Window->pos() + (Corner - Frame.topLeft()));
}
