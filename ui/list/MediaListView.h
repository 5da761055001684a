#pragma once

// The media list's view: one row a file, a column for its name, each field
// of its record and its folder. The keys move between rows only, never
// between cells, and Tab leaves the view. A header click asks for the list
// to be sorted; the view never sorts by itself. The header's menu hides
// and shows columns, which are remembered between runs.
//
// A rebuild moves the current row back to row 0 while the keyboard stays
// where it was (on "Rename Files" after a batch); Qt's view would still
// tell a screen reader that the focus moved to that row, so the screen
// reader and the keyboard would part. Here the focus is announced only
// when the view has it.

#include <QTreeView>

#include <cstdint>
#include <vector>

class TMediaListView : public QTreeView {
    Q_OBJECT
public:
    explicit TMediaListView(QWidget* parent = nullptr);

    // Gives the columns their first widths and shows those shown when the
    // program last ran; called once the model is set.
    void SetUpColumns();
    // Keeps the columns shown for the next run.
    void RememberColumns() const;
    // The rows shown were put in a new order, row i now showing what row
    // Order[i] showed, and reset: the same rows are selected again and the
    // current one is current again.
    void FollowOrder(const std::vector<std::int32_t>& Order, const std::vector<bool>& WasSelected,
                     int WasCurrent);
    // Which rows are selected, one flag a row.
    std::vector<bool> SelectedFlags() const;
    // No column shows itself as sorted.
    void ForgetSort();

signals:
    // A header click: sort the list by Column in Direction.
    void SortAsked(int Column, Qt::SortOrder Direction);

protected:
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                     const QList<int>& Roles = QList<int>()) override;

private:
    void ShowColumnMenu(const QPoint& At);
    void HeaderClicked(int Column);

    int FSortColumn = -1;
    Qt::SortOrder FSortDirection = Qt::AscendingOrder;
};
