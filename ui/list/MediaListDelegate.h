#pragma once

// Paints a media list row from what the list model's roles tell: the
// alternating ground, the gradient of the selected row, the picture, the
// name and, while the preview is on, an arrow and what becomes of the file.

#include <QStyledItemDelegate>

class TMediaListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TMediaListDelegate(QObject* parent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    // Paints the row of Index into Rect of a view whose text colour is Text.
    static void PaintRow(QPainter* Canvas, const QModelIndex& Index, const QRect& Rect,
                         bool Selected, const QColor& Text);
    // Tall enough for the 16-pixel status picture whatever the font.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // A row whose name is cut off by the view's edge shows its tool tip (the
    // full path); any other row leaves the view's own hint.
    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

    // Where the row's text starts, right of its status picture.
    static constexpr int TextLeft = 18;
};
