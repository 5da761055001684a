#pragma once

// Shows that a list holds the keyboard focus by its frame: a line of the
// palette's highlight colour over the frame while it has the focus, and
// nothing inside its rows, which stay as they are drawn. Fusion, Qt's own
// style, draws no focus on the frame of an item view.

#include <QWidget>

class TFocusFrame : public QWidget {
    Q_OBJECT
public:
    // Frames Framed, whose child it becomes.
    explicit TFocusFrame(QWidget* Framed);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // Covers the frame's edge alone, so the rows are never painted over.
    void Follow();

    QWidget* FFramed;
};
