// Taking back the last batch: every rename and tag write it made, as long
// as the file is still as the batch left it, also after a restart or a
// crash.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "MediaInfoList.h"
#include "busy/BusyCommand.h"
#include "list/MediaListModel.h"
#include "text/DisplayText.h"

#include <QDateTime>

namespace {

// The files an undo could not take back are named, up to this many.
constexpr std::size_t NamedAtMost = 10;

QString BatchName(TBatchKind Kind) {
    switch (Kind) {
    case TBatchKind::Rename:
        return "Rename Files";
    case TBatchKind::Autoset:
        return "Autoset ID3";
    case TBatchKind::TagsFromV2:
        break;
    }
    return "Copy Tags";
}

// The text is in the local time zone, so the same record reads differently after a change of zone.
QString When(std::int64_t Ms) {
    return QDateTime::fromMSecsSinceEpoch(Ms).toString("yyyy-MM-dd hh:mm:ss");
}

} // namespace

std::vector<std::string> TMainForm::ListedPaths() const {
    std::vector<std::string> Paths;
    Paths.reserve(static_cast<std::size_t>(FMediaList->Count()));
    for (int I = 0; I < FMediaList->Count(); ++I)
        Paths.push_back(FMediaList->GetItem(I)->FileName());
    return Paths;
}

// Button, hint and spoken description are taken from the journal at this moment, so this has to
// run again after the journal changes, as btnUndoClick does once the undo is over.
void TMainForm::ShowUndoState() {
    const bool Undoable = FJournal.HasChanges();
    ui->btnUndo->setEnabled(Undoable);
    QString Hint = "Undo last batch";
    if (Undoable)
        Hint += ": " + BatchName(FJournal.Kind()) + ", " + QString::number(FJournal.ChangeCount()) +
                " files, " + When(FJournal.StartedMs());
    ui->btnUndo->setToolTip(Hint);
    ui->btnUndo->setAccessibleDescription(Undoable ? Hint : QString());
}

// An unreadable record, one set aside and none found each end the report. A found record can give
// two lines: one for an unfinished batch, and one for damage or a cut, where damage goes first if
// both are set.
void TMainForm::ReportRecovery(const TBatchJournal::TRecovery& Recovery) {
    const QString Record = "The record of the last batch";
    if (Recovery.Unreadable) {
        AddLogLine(Record + " could not be read (" + BytesToDisplay(Recovery.Why) +
                   "); it is kept for the next start");
        return;
    }
    if (Recovery.SetAside) {
        AddLogLine(Record + " could not be read (" + BytesToDisplay(Recovery.Why) + ")" +
                   (Recovery.SetAsideAs.empty()
                        ? QString(" and could not be set aside")
                        : " and was set aside as \"" + NameToDisplay(Recovery.SetAsideAs) + "\""));
        return;
    }
    if (!Recovery.Found)
        return;
    // With 3 changed files and a list of 10 before the batch, the line ends in "3 of its 10 files
    // are changed on disk".
    if (Recovery.Unfinished)
        AddLogLine("The last batch did not finish: " + BatchName(FJournal.Kind()) + ", started " +
                   When(FJournal.StartedMs()) + "; " + QString::number(Recovery.ChangedOnDisk) +
                   " of its " + QString::number(FJournal.ListBefore().size()) +
                   " files are changed on disk");
    const QString After = QString::number(Recovery.Records) + " changes";
    if (Recovery.Damaged)
        AddLogLine(Record + " is damaged after " + After +
                   ": what came after cannot be taken back");
    else if (Recovery.CutShort)
        AddLogLine(Record + " is cut short after " + After);
}

void TMainForm::btnUndoClick() {
    if (!FJournal.HasChanges())
        return;
    // The files have to be back first: ListBefore holds the paths from before the batch, and
    // reading them earlier would miss files still under their new names.
    const TBatchJournal::TUndoCount Count = FJournal.Undo([] { TBusyCommand::Breathe(); });
    // The model reads its entries straight from the list, and AddFiles breathes while it fills
    // that list. With no rows the view asks for none in between.
    FMediaModel->ResetRows(0);
    FMediaList->Clear();
    FMediaList->AddFiles(FJournal.ListBefore(), TBusyCommand::BreatheAt);
    ShowUndoState();
    RefreshMediaList();
    // With 13 files not undone, ten are named and the line after them says "and 3 more".
    for (std::size_t I = 0; I < Count.NotUndone.size() && I < NamedAtMost; ++I)
        AddLogLine("Not undone: \"" + NameToDisplay(Count.NotUndone[I].first) +
                   "\": " + BytesToDisplay(Count.NotUndone[I].second));
    if (Count.NotUndone.size() > NamedAtMost)
        AddLogLine("and " + QString::number(Count.NotUndone.size() - NamedAtMost) + " more");
    AddLogLine(QString::number(Count.Undone) + " changes undone");
    if (Count.Failed > 0)
        AddLogLine(QString::number(Count.Failed) + " changes could not be undone");
}
