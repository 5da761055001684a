#pragma once

// Paints a media list row, cell by cell, from what the list model's roles
// tell: the alternating ground, the gradient of the selected row, in the
// name's cell the picture, the name and, while the preview is on, an arrow
// and what becomes of the file; in the others the field.

#include <QStyledItemDelegate>

class TMediaListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMediaListDelegate(QObject* parent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    // Paints the name's cell of Index into Rect of a view whose text colour
    // is Text.
    static void PaintRow(QPainter* Canvas, const QModelIndex& Index, const QRect& Rect,
                         bool Selected, const QColor& Text);
    // Paints a field's cell the same way; a text too long for it ends in "…".
    static void PaintField(QPainter* Canvas, const QModelIndex& Index, const QRect& Rect,
                           bool Selected, const QColor& Text);
    // Tall enough for the 16-pixel status picture whatever the font.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // A cell whose text is cut off by its edge or the view's shows its tool
    // tip (for the name, the full path); any other leaves the view's own
    // hint.
    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

    // Where the row's text starts, right of its status picture.
    static constexpr int TextLeft = 18;
    // The room left and right of a field's text.
    static constexpr int FieldMargin = 4;
};
