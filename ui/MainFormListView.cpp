// The drawing of the media list's rows and the log that follows the
// selected row.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "MediaInfoList.h"
#include "text/DisplayText.h"

#include "list/MediaListDelegate.h"
#include "log/Announcer.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

const QColor EvenRowColour(249, 249, 249);
const QColor OddRowColour(255, 255, 255);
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

// Lines end at CR LF, a lone CR or a lone LF; a break at the very end adds
// no empty line.
QStringList SplitLines(std::string_view Text) {
    QStringList Lines;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '\r' && Text[I] != '\n')
            continue;
        Lines << BytesToDisplay(Text.substr(Start, I - Start));
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Text.size())
        Lines << BytesToDisplay(Text.substr(Start));
    return Lines;
}

} // namespace

void TMainForm::lstMediaNamesDrawItem(QPainter* Canvas, int Index, const QRect& Rect,
                                      bool Selected) {
    Canvas->fillRect(Rect, Index % 2 ? OddRowColour : EvenRowColour);
    Canvas->setBackgroundMode(Qt::TransparentMode);
    if (Selected) {
        PaintVerticalGradient(Canvas, Rect);
        Canvas->setPen(SelectedTextColour);
    } else {
        Canvas->setPen(ReadableOn(ui->lstMediaNames->palette().color(QPalette::WindowText),
                                  Index % 2 ? OddRowColour : EvenRowColour));
    }
    const TMediaInfo* Entry = FMediaList->GetItem(Index);
    if (!Entry)
        return;
    const int Baseline = Rect.top() + 1 + Canvas->fontMetrics().ascent();
    const QString Name = NameToDisplay(Entry->DisplayName());
    if (FPreview.Active()) {
        DrawPreviewRow(Canvas, Index, Rect, Baseline, Name, Selected);
        return;
    }
    const QIcon* Picture = &FIconNoTag;
    if (Entry->Status() == msComplete)
        Picture = &FIconComplete;
    else if (Entry->Status() == msIncomplete)
        Picture = &FIconIncomplete;
    Canvas->drawText(QPoint(TMediaListDelegate::TextLeft, Baseline), Name);
    Picture->paint(Canvas, QRect(1, Rect.top(), 16, 16));
}

void TMainForm::DrawPreviewRow(QPainter* Canvas, int Index, const QRect& Rect, int Baseline,
                               const QString& Name, bool Selected) {
    // The picture's shape tells the verdict; the colour only repeats it.
    const QIcon* Picture = &FIconUnchanged;
    QColor Outcome(96, 96, 96);
    switch (FPreview.VerdictOf(Index)) {
    case TVerdict::Change:
        Picture = &FIconWillChange;
        Outcome = QColor(0, 110, 40);
        break;
    case TVerdict::Fail:
        Picture = &FIconWillFail;
        Outcome = QColor(176, 20, 20);
        break;
    case TVerdict::Unchanged:
        break;
    }
    const QString Lead = Name + QString::fromUtf8(" \u2192 ");
    Canvas->drawText(QPoint(TMediaListDelegate::TextLeft, Baseline), Lead);
    if (!Selected)
        Canvas->setPen(Outcome);
    Canvas->drawText(
        QPoint(TMediaListDelegate::TextLeft + Canvas->fontMetrics().horizontalAdvance(Lead),
               Baseline),
        FPreview.DetailOf(Index));
    Picture->paint(Canvas, QRect(1, Rect.top(), 16, 16));
}

void TMainForm::lstMediaNamesSelectionChange() {
    // The preview's summary stands in the log in place of the row's status.
    if (FPreview.Active())
        return;
    const TMediaInfo* Entry = FMediaList->GetItem(SelectedRow());
    if (!Entry)
        return;
    SetLogText(Entry->StatusText());
}

int TMainForm::SelectedRow() const {
    const QModelIndexList Rows = ui->lstMediaNames->selectionModel()->selectedIndexes();
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

void TMainForm::SetLogText(std::string_view Text) {
    SetLogLines(SplitLines(Text));
}

void TMainForm::SetLogLines(const QStringList& Lines) {
    FUnannounced.clear();
    ui->lstLog->setUpdatesEnabled(false);
    ui->lstLog->clear();
    ui->lstLog->addItems(Lines);
    ui->lstLog->setUpdatesEnabled(true);
}

void TMainForm::AddLogLine(const QString& Line) {
    ui->lstLog->addItem(Line);
    FUnannounced << Line;
    FAnnounceTimer->start();
}

void TMainForm::AnnounceLog() {
    if (!FUnannounced.isEmpty())
        FAnnouncer->Announce(FUnannounced.join(". "));
    FUnannounced.clear();
}
