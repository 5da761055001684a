/*
 * Turns header clicks into sort requests and carries the selection across the reset that follows.
 * The order of calls matters: a model reset clears the selection and the current row, so both are
 * taken before it, the first with SelectedFlags, and handed to FollowOrder after it. Which columns
 * are hidden is kept by the header and written to the settings at each change in its menu. The
 * overrides at the end narrow what QTreeView does when the current row, the data or the cursor
 * changes.
 */
#include "list/MediaListView.h"

#include "list/ListColumns.h"

#include <QHeaderView>
#include <QItemSelection>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>

#include <algorithm>

namespace {

// Stored as column titles, not numbers: the columns may change places in the program, but one
// whose title changes no longer matches and starts hidden.
const char ShownColumnsKey[] = "window/columns";

} // namespace

TMediaListView::TMediaListView(QWidget* parent) : QTreeView(parent) {
    // A flat list: column 0 starts at the viewport's left edge.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setIndentation(0);
    // One row is measured and stands for all, which holds because the list delegate's height
    // depends on the font alone, and spares a sizeHint call for each row.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header(), &QHeaderView::customContextMenuRequested, this,
            &TMediaListView::ShowColumnMenu);
    connect(header(), &QHeaderView::sectionClicked, this, &TMediaListView::HeaderClicked);
}

void TMediaListView::SetUpColumns() {
    for (int Column = 0; Column < ListColumnCount; ++Column)
        header()->resizeSection(Column, ColumnFirstWidth(static_cast<TListColumn>(Column)));
    const QSettings Settings("corvane", "corvane");
    // No entry means no choice was stored yet, and the columns stay as they are.
    if (!Settings.contains(ShownColumnsKey))
        return;
    const QStringList Shown = Settings.value(ShownColumnsKey).toStringList();
    // The name is always shown: a row must say which file it is.
    for (int Column = 1; Column < ListColumnCount; ++Column)
        setColumnHidden(Column, !Shown.contains(ColumnTitle(static_cast<TListColumn>(Column))));
}

void TMediaListView::RememberColumns() const {
    QStringList Shown;
    for (int Column = 0; Column < ListColumnCount; ++Column)
        if (!isColumnHidden(Column))
            Shown << ColumnTitle(static_cast<TListColumn>(Column));
    QSettings("corvane", "corvane").setValue(ShownColumnsKey, Shown);
}

void TMediaListView::ShowColumnMenu(const QPoint& At) {
    QMenu Menu(this);
    for (int Column = 0; Column < ListColumnCount; ++Column) {
        QAction* Shown = Menu.addAction(ColumnTitle(static_cast<TListColumn>(Column)));
        Shown->setCheckable(true);
        Shown->setChecked(!isColumnHidden(Column));
        Shown->setEnabled(Column != 0);
        // Connected only after setChecked: the other way round, merely opening the menu would
        // write the settings once for each visible column.
        connect(Shown, &QAction::toggled, this, [this, Column](bool On) {
            setColumnHidden(Column, !On);
            RememberColumns();
        });
    }
    Menu.exec(header()->viewport()->mapToGlobal(At));
}

void TMediaListView::HeaderClicked(int Column) {
    // A column's first click sorts it as its header asks (ascending); each
    // next click the other way.
    Qt::SortOrder Direction = static_cast<Qt::SortOrder>(
        model()->headerData(Column, Qt::Horizontal, Qt::InitialSortOrderRole).toInt());
    // Only the last sorted column is remembered: clicks on columns 3, 3, 1, 3 sort ascending,
    // descending, ascending, ascending.
    if (Column == FSortColumn)
        Direction = FSortDirection == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    FSortColumn = Column;
    FSortDirection = Direction;
    header()->setSortIndicator(Column, Direction);
    header()->setSortIndicatorShown(true);
    emit SortAsked(Column, Direction);
}

void TMediaListView::ForgetSort() {
    // -1 matches no column, so the next click on a header counts as a first click.
    FSortColumn = -1;
    header()->setSortIndicatorShown(false);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
}

std::vector<bool> TMediaListView::SelectedFlags() const {
    std::vector<bool> Flags(static_cast<std::size_t>(model() ? model()->rowCount() : 0));
    if (!selectionModel())
        return Flags;
    for (const QItemSelectionRange& Range : selectionModel()->selection())
        for (int Row = Range.top(); Row <= Range.bottom(); ++Row)
            if (static_cast<std::size_t>(Row) < Flags.size())
                Flags[static_cast<std::size_t>(Row)] = true;
    return Flags;
}

// WasSelected needs a flag for each value in Order, and the model must already show the new order.
// With Order {2, 0, 1}, WasSelected {true, false, true} and WasCurrent 0, rows 0 and 1 show the
// selected entries and become one range, and row 1 becomes current.
void TMediaListView::FollowOrder(const std::vector<std::int32_t>& Order,
                                 const std::vector<bool>& WasSelected, int WasCurrent) {
    // Runs of selected rows become one range each: a whole list selected
    // is one range, not a hundred thousand.
    QItemSelection Selection;
    const int Last = model()->columnCount() - 1;
    int RunStart = -1;
    int NewCurrent = -1;
    const int Rows = static_cast<int>(Order.size());
    // The extra step at Row == Rows counts as not selected and so closes a run that reaches the
    // last row.
    for (int Row = 0; Row <= Rows; ++Row) {
        const bool Selected =
            Row < Rows &&
            WasSelected[static_cast<std::size_t>(Order[static_cast<std::size_t>(Row)])];
        if (Row < Rows && Order[static_cast<std::size_t>(Row)] == WasCurrent)
            NewCurrent = Row;
        if (Selected && RunStart < 0)
            RunStart = Row;
        if (!Selected && RunStart >= 0) {
            Selection.append(
                QItemSelectionRange(model()->index(RunStart, 0), model()->index(Row - 1, Last)));
            RunStart = -1;
        }
    }
    // NoUpdate moves the current row without touching the selection, which the select call below
    // replaces whole.
    if (NewCurrent >= 0)
        selectionModel()->setCurrentIndex(model()->index(NewCurrent, 0),
                                          QItemSelectionModel::NoUpdate);
    selectionModel()->select(Selection, QItemSelectionModel::ClearAndSelect);
    if (NewCurrent >= 0)
        scrollTo(currentIndex());
}

void TMediaListView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    if (hasFocus())
        QTreeView::currentChanged(Current, Previous);
    else
        QAbstractItemView::currentChanged(Current, Previous);
}

void TMediaListView::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                                 const QList<int>& Roles) {
    // A change of every row (the preview came, went or changed) repaints
    // the rows in sight; the rows out of sight are read when they come
    // into it. Passed on whole, the tree would work out the place of each
    // of a million rows on every click.
    const QModelIndex First = indexAt(QPoint(0, 0));
    if (!First.isValid() || TopLeft.row() == BottomRight.row())
        return QTreeView::dataChanged(TopLeft, BottomRight, Roles);
    const QModelIndex Last = indexAt(QPoint(0, viewport()->height() - 1));
    const int Top = std::max(TopLeft.row(), First.row());
    // Last is invalid where the rows end above the viewport's bottom, and the change's own end
    // then serves. A change of rows 0 to 999999 with 200 to 230 in sight goes on as 200 to 230;
    // one wholly out of sight is dropped.
    const int Bottom = std::min(BottomRight.row(), Last.isValid() ? Last.row() : BottomRight.row());
    if (Top <= Bottom)
        QTreeView::dataChanged(TopLeft.siblingAtRow(Top), BottomRight.siblingAtRow(Bottom), Roles);
}

QModelIndex TMediaListView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
    // Left and Right scroll the columns into view; the current row stays.
    if (Action == MoveLeft || Action == MoveRight) {
        QScrollBar* Bar = horizontalScrollBar();
        Bar->setValue(Bar->value() + (Action == MoveLeft ? -1 : 1) * Bar->singleStep());
        // Giving back the current index tells the view that the cursor did not move.
        return currentIndex();
    }
    return QTreeView::moveCursor(Action, Modifiers);
}
