/*
 * Keeps a list widget's rows in two parts: the notices in FNotices first, then ordinary lines.
 * Replacing or clearing the lines puts the notices back at the head. Added rows also queue in
 * FUnannounced, and a zero timer, restarted by each addition, hands the queue to the announcer as
 * one text.
 */
#include "log/LogPane.h"

#include "log/Announcer.h"
#include "text/DisplayText.h"

#include <QListWidget>
#include <QTimer>

namespace {

QStringList SplitLines(std::string_view Text) {
    QStringList Lines;
    std::size_t Start = 0;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '\r' && Text[I] != '\n')
            continue;
        Lines << BytesToDisplay(Text.substr(Start, I - Start));
        // CR LF counts as one break: "a", CR LF, "b" gives two lines, with no empty one between.
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
            ++I;
        Start = I + 1;
    }
    // A break at the very end adds no empty line.
    if (Start < Text.size())
        Lines << BytesToDisplay(Text.substr(Start));
    return Lines;
}

} // namespace

TLogPane::TLogPane(QListWidget* View, QObject* parent)
    : QObject(parent), FView(View), FAnnounceTimer(new QTimer(this)),
      FAnnouncer(new TAnnouncer(View->window())) {
    // Zero: the timer fires once the command's own events are done.
    FAnnounceTimer->setSingleShot(true);
    FAnnounceTimer->setInterval(0);
    connect(FAnnounceTimer, &QTimer::timeout, this, &TLogPane::Announce);
}

void TLogPane::SetText(std::string_view Text) {
    SetLines(SplitLines(Text));
}

void TLogPane::SetLines(const QStringList& Lines) {
    // Drops texts still waiting to be spoken; a timer already running then finds nothing to
    // announce.
    FUnannounced.clear();
    FView->setUpdatesEnabled(false);
    FView->clear();
    FView->addItems(FNotices);
    FView->addItems(Lines);
    FView->setUpdatesEnabled(true);
}

void TLogPane::AddLine(const QString& Line) {
    // A line wider than the log can still be read whole.
    auto* Item = new QListWidgetItem(Line);
    Item->setToolTip(Line);
    FView->addItem(Item);
    FUnannounced << Line;
    FAnnounceTimer->start();
}

void TLogPane::AddNotice(const QString& Line) {
    // The count before this notice is its row: with two held, it goes to row 2, ahead of the
    // ordinary lines.
    FView->insertItem(static_cast<int>(FNotices.size()), Line);
    FNotices << Line;
    FUnannounced << Line;
    FAnnounceTimer->start();
}

void TLogPane::ForgetNotices() {
    for (qsizetype I = 0; I < FNotices.size() && FView->count() > 0; ++I)
        delete FView->takeItem(0);
    FNotices.clear();
}

void TLogPane::Clear() {
    // Unlike SetLines(), this leaves FUnannounced alone, so waiting lines are still spoken.
    FView->clear();
    FView->addItems(FNotices);
}

QStringList TLogPane::Lines() const {
    QStringList Lines;
    for (int I = static_cast<int>(FNotices.size()); I < FView->count(); ++I)
        Lines << FView->item(I)->text();
    return Lines;
}

void TLogPane::ShowLast() {
    FView->scrollToBottom();
}

void TLogPane::Announce() {
    if (!FUnannounced.isEmpty())
        FAnnouncer->Announce(FUnannounced.join(". "));
    FUnannounced.clear();
}
