#pragma once

// The media list's view. A rebuild moves the current row back to row 0
// while the keyboard stays where it was (on "Rename Files" after a batch);
// QListView would still tell a screen reader that the focus moved to that
// row, so the screen reader and the keyboard would part. Here the focus is
// announced only when the view has it.

#include <QListView>

class TMediaListView : public QListView {
    Q_OBJECT
public:
    explicit TMediaListView(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
};
