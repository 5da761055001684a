#pragma once

// The main window grows beyond its first size, which is also its least:
// the media list takes all the added width and two thirds of the added
// height, the log all the added width and the rest of the height, and the
// row of buttons at the bottom stays at the bottom, its right-hand buttons
// at the right. The size is remembered between runs.

#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

class TWindowGrowth {
public:
    // Records where Window's controls stand at its first size, which
    // becomes its least, and gives it the size it had when last closed.
    explicit TWindowGrowth(QWidget* Window);
    // Places the controls for the window's size now.
    void Follow();
    // Keeps the window's size for the next run.
    void Remember() const;

private:
    // How much of the added width or height a side of a control follows.
    enum class TShare : unsigned char { None, All, Upper, Lower };
    struct TPlaced {
        QWidget* Control;
        QRect Base;
        TShare MoveX, GrowWidth, MoveY, GrowHeight;
    };

    QWidget* FWindow;
    QSize FBase;
    std::vector<TPlaced> FPlaced;
};
