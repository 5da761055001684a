/*
 * Draws each media list row through a callback given at construction and tells the view how high a
 * row is.
 */
#include "MediaListDelegate.h"

#include <QPainter>

#include <algorithm>

TMediaListDelegate::TMediaListDelegate(TDrawRow DrawRow, QObject* parent)
    : QStyledItemDelegate(parent), FDrawRow(std::move(DrawRow)) {}

void TMediaListDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                               const QModelIndex& Index) const {
    // Keeps the font and whatever the callback changes on the painter from reaching the next row.
    Painter->save();
    Painter->setFont(Option.font);
    FDrawRow(Painter, Index.row(), Option.rect, Option.state.testFlag(QStyle::State_Selected));
    Painter->restore();
}

QSize TMediaListDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const {
    return QSize(Option.rect.width(), std::max(16, Option.fontMetrics.height()));
}
