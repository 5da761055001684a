#pragma once

// Hands the drawing of each media list row to the main window, which knows
// the entries' statuses and pictures.

#include <QStyledItemDelegate>

#include <functional>

class TMediaListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TDrawRow = std::function<void(QPainter*, int Row, const QRect&, bool Selected)>;

    explicit TMediaListDelegate(TDrawRow DrawRow, QObject* parent = nullptr);

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
               const QModelIndex& Index) const override;
    // Tall enough for the 16-pixel status picture whatever the font.
    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    // A row whose name is cut off by the view's edge shows its tool tip (the
    // full path); any other row leaves the view's own hint.
    bool helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                   const QModelIndex& Index) override;

    // Where the row's text starts, right of its status picture.
    static constexpr int TextLeft = 18;

private:
    TDrawRow FDrawRow;
};
