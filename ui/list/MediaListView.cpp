#include "list/MediaListView.h"

TMediaListView::TMediaListView(QWidget* parent) : QListView(parent) {}

void TMediaListView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
    if (hasFocus())
        QListView::currentChanged(Current, Previous);
    else
        QAbstractItemView::currentChanged(Current, Previous);
}
