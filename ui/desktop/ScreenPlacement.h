#pragma once

// Keeping the fixed-size windows where they can be used: a window placed
// partly off the screen (a large scale factor, a small screen) cannot have
// its buttons reached.

#include <QPoint>
#include <QRect>

class QWidget;

// The top-left corner that moves Frame the least while keeping it inside
// Available; a frame larger than Available keeps its top-left corner (the
// title bar and the first controls) inside.
QPoint PlaceInside(const QRect& Frame, const QRect& Available);

// Moves Window, as it stands or would stand with its window frame, into the
// available area of the screen it is on (or the primary screen).
void KeepOnScreen(QWidget* Window);
