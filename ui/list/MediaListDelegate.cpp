#include "list/MediaListDelegate.h"

#include "list/MediaListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

TMediaListDelegate::TMediaListDelegate(TDrawRow DrawRow, QObject* parent)
    : QStyledItemDelegate(parent), FDrawRow(std::move(DrawRow)) {}

void TMediaListDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                               const QModelIndex& Index) const {
    Painter->save();
    Painter->setFont(Option.font);
    FDrawRow(Painter, Index.row(), Option.rect, Option.state.testFlag(QStyle::State_Selected));
    Painter->restore();
}

QSize TMediaListDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const {
    return QSize(Option.rect.width(), std::max(16, Option.fontMetrics.height()));
}

bool TMediaListDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View,
                                   const QStyleOptionViewItem& Option, const QModelIndex& Index) {
    if (Event->type() != QEvent::ToolTip || !Index.isValid())
        return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
    const QString Name = Index.data(Qt::DisplayRole).toString();
    const int Right = TextLeft + Option.fontMetrics.horizontalAdvance(Name);
    const bool Always = Index.data(TMediaListModel::AlwaysShowToolTipRole).toBool();
    if (!Always && Right <= View->viewport()->width())
        return false;
    QString Text = Index.data(Qt::ToolTipRole).toString();
    // A tool tip that looks like markup is shown as markup; a name such as
    // "<b>x.mp3" must show as it is.
    if (Qt::mightBeRichText(Text))
        Text = Qt::convertFromPlainText(Text, Qt::WhiteSpaceNoWrap);
    QToolTip::showText(Event->globalPos(), Text, View);
    return true;
}
