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

private:
    TDrawRow FDrawRow;
};
