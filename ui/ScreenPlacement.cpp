#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint PlaceInside(const QRect& Frame, const QRect& Available) {
    const int X = std::max(Available.left(), std::min(Frame.left(), Available.right() + 1 - Frame.width()));
    const int Y = std::max(Available.top(), std::min(Frame.top(), Available.bottom() + 1 - Frame.height()));
    return {X, Y};
}

void KeepOnScreen(QWidget* Window) {
    QScreen* Screen = QGuiApplication::screenAt(Window->geometry().center());
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    // Before the window manager has framed the window, its frame is not
    // known; a title bar's height is kept free above it all the same.
    QRect Frame = Window->frameGeometry();
    if (Frame == Window->geometry())
        Frame.setTop(Frame.top() - 30);
    const QPoint Corner = PlaceInside(Frame, Screen->availableGeometry());
    Window->move(Window->pos() + (Corner - Frame.topLeft()));
}
