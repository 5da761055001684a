#include "list/MediaListDelegate.h"

#include "list/MediaListModel.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QColor GradientStart(245, 255, 255);
const QColor GradientEnd(166, 202, 240);
const QColor SelectedTextColour(0, 0, 255);

// Line k of h runs start + (end - start) * k / h per component, truncated
// toward zero: the top line is the start colour, the end is never reached.
void PaintVerticalGradient(QPainter* Canvas, const QRect& Rect) {
    const int H = Rect.height();
    auto Mix = [H](int Start, int End, int K) { return Start + (End - Start) * K / H; };
    for (int K = 0; K < H; ++K) {
        const QColor Line(Mix(GradientStart.red(), GradientEnd.red(), K),
                          Mix(GradientStart.green(), GradientEnd.green(), K),
                          Mix(GradientStart.blue(), GradientEnd.blue(), K));
        Canvas->fillRect(QRect(Rect.left(), Rect.top() + K, Rect.width(), 1), Line);
    }
}

// Relative luminance of a colour on screen, as contrast ratios use it.
double Luminance(const QColor& Colour) {
    auto Linear = [](double C) {
        return C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(Colour.redF()) + 0.7152 * Linear(Colour.greenF()) +
           0.0722 * Linear(Colour.blueF());
}

// The theme's text colour where it stands out from the fixed light row
// colours; black where it does not (a dark theme's light text).
QColor ReadableOn(const QColor& Text, const QColor& Ground) {
    const double A = Luminance(Text) + 0.05;
    const double B = Luminance(Ground) + 0.05;
    const double Contrast = A > B ? A / B : B / A;
    return Contrast >= 4.5 ? Text : QColor(Qt::black);
}

} // namespace

TMediaListDelegate::TMediaListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TMediaListDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                               const QModelIndex& Index) const {
    Painter->save();
    Painter->setFont(Option.font);
    // Each cell's text ends at its edge.
    Painter->setClipRect(Option.rect);
    const QPalette& Palette = Option.widget ? Option.widget->palette() : Option.palette;
    const bool Selected = Option.state.testFlag(QStyle::State_Selected);
    const QColor Text = Palette.color(QPalette::WindowText);
    if (Index.column() == 0)
        PaintRow(Painter, Index, Option.rect, Selected, Text);
    else
        PaintField(Painter, Index, Option.rect, Selected, Text);
    Painter->restore();
}

namespace {

// The ground of a cell and the pen for its text: the gradient of a selected
// row runs through all its cells.
void PaintGround(QPainter* Canvas, const QModelIndex& Index, const QRect& Rect, bool Selected,
                 const QColor& Text) {
    const QColor Ground = Index.data(Qt::BackgroundRole).value<QColor>();
    Canvas->fillRect(Rect, Ground);
    Canvas->setBackgroundMode(Qt::TransparentMode);
    if (Selected) {
        PaintVerticalGradient(Canvas, Rect);
        Canvas->setPen(SelectedTextColour);
    } else {
        Canvas->setPen(ReadableOn(Text, Ground));
    }
}

} // namespace

void TMediaListDelegate::PaintRow(QPainter* Canvas, const QModelIndex& Index, const QRect& Rect,
                                  bool Selected, const QColor& Text) {
    PaintGround(Canvas, Index, Rect, Selected, Text);
    const QVariant Name = Index.data(Qt::DisplayRole);
    if (!Name.isValid())
        return;
    const int Left = Rect.left() + TextLeft;
    // The text ends a little before the next column starts.
    Canvas->setClipRect(Rect.adjusted(0, 0, -FieldMargin, 0), Qt::IntersectClip);
    const int Baseline = Rect.top() + 1 + Canvas->fontMetrics().ascent();
    const QVariant Detail = Index.data(TMediaListModel::DetailRole);
    if (!Detail.isValid()) {
        Canvas->drawText(QPoint(Left, Baseline), Name.toString());
    } else {
        const QString Lead = Name.toString() + QString::fromUtf8(" \u2192 ");
        Canvas->drawText(QPoint(Left, Baseline), Lead);
        if (!Selected)
            Canvas->setPen(Index.data(TMediaListModel::DetailColourRole).value<QColor>());
        Canvas->drawText(QPoint(Left + Canvas->fontMetrics().horizontalAdvance(Lead), Baseline),
                         Detail.toString());
    }
    Index.data(Qt::DecorationRole)
        .value<QIcon>()
        .paint(Canvas, QRect(Rect.left() + 1, Rect.top(), 16, 16));
}

void TMediaListDelegate::PaintField(QPainter* Canvas, const QModelIndex& Index, const QRect& Rect,
                                    bool Selected, const QColor& Text) {
    PaintGround(Canvas, Index, Rect, Selected, Text);
    const QString Field = Index.data(Qt::DisplayRole).toString();
    if (Field.isEmpty())
        return;
    const QVariant Colour = Index.data(TMediaListModel::DetailColourRole);
    if (!Selected && Colour.isValid())
        Canvas->setPen(Colour.value<QColor>());
    const QRect Room = Rect.adjusted(FieldMargin, 0, -FieldMargin, 0);
    const int Baseline = Rect.top() + 1 + Canvas->fontMetrics().ascent();
    Canvas->drawText(QPoint(Room.left(), Baseline),
                     Canvas->fontMetrics().elidedText(Field, Qt::ElideRight, Room.width()));
}

QSize TMediaListDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const {
    return QSize(Option.rect.width(), std::max(16, Option.fontMetrics.height()));
}

bool TMediaListDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View,
                                   const QStyleOptionViewItem& Option, const QModelIndex& Index) {
    if (Event->type() != QEvent::ToolTip || !Index.isValid())
        return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
    const QString Shown = Index.data(Qt::DisplayRole).toString();
    // Where the cell's text ends, and where the cell, or the view, does.
    const int Right =
        Index.column() == 0
            ? Option.rect.left() + TextLeft + Option.fontMetrics.horizontalAdvance(Shown)
            : Option.rect.left() + FieldMargin + Option.fontMetrics.horizontalAdvance(Shown) +
                  FieldMargin;
    const int Edge = std::min(Option.rect.right() + 1, View->viewport()->width());
    const bool Always = Index.data(TMediaListModel::AlwaysShowToolTipRole).toBool();
    if (!Always && Right <= Edge)
        return false;
    QString Text = Index.data(Qt::ToolTipRole).toString();
    if (Text.isEmpty())
        return false;
    // A tool tip that looks like markup is shown as markup; a name such as
    // "<b>x.mp3" must show as it is.
    if (Qt::mightBeRichText(Text))
        Text = Qt::convertFromPlainText(Text, Qt::WhiteSpaceNoWrap);
    QToolTip::showText(Event->globalPos(), Text, View);
    return true;
}
