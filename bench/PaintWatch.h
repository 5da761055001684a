#pragma once

// The longest time the windows went without painting while a watch lives:
// what a user sees as a frozen window. Every window is marked for repaint
// all the time, as a window that another one passes over is: a stretch
// without a paint is one without a chance to paint.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>

class TPaintWatch : public QObject {
public:
    TPaintWatch() {
        qApp->installEventFilter(this);
        FSince.start();
        FDirty.setInterval(5);
        QObject::connect(&FDirty, &QTimer::timeout, [] {
            for (QWidget* Window : QApplication::topLevelWidgets())
                if (Window->isVisible())
                    Window->update();
        });
        FDirty.start();
    }
    ~TPaintWatch() override { qApp->removeEventFilter(this); }

    // The longest stretch so far, counting the one still open.
    double LongestMs() const { return static_cast<double>(std::max(FLongest, FSince.elapsed())); }
    int Paints() const { return FPaints; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() == QEvent::Paint) {
            FLongest = std::max(FLongest, FSince.restart());
            ++FPaints;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    QElapsedTimer FSince;
    QTimer FDirty;
    qint64 FLongest = 0;
    int FPaints = 0;
};
