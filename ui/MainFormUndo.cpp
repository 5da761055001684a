// Taking back the last batch: every rename and tag write it made, as long
// as the file is still as the batch left it.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "BusyCommand.h"
#include "MediaInfoList.h"
#include "MediaListModel.h"

std::vector<std::string> TMainForm::ListedPaths() const {
    std::vector<std::string> Paths;
    Paths.reserve(static_cast<std::size_t>(FMediaList->Count()));
    for (int I = 0; I < FMediaList->Count(); ++I)
        Paths.push_back(FMediaList->GetItem(I)->FileName());
    return Paths;
}

void TMainForm::ShowUndoState() {
    ui->btnUndo->setEnabled(FJournal.HasChanges());
}

void TMainForm::btnUndoClick() {
    if (!FJournal.HasChanges())
        return;
    const TBatchJournal::TUndoCount Count = FJournal.Undo([] { TBusyCommand::Breathe(); });
    FMediaModel->ResetRows(0);
    FMediaList->Clear();
    FMediaList->AddFiles(FJournal.ListBefore(), TBusyCommand::BreatheAt);
    FJournal.Clear();
    ShowUndoState();
    RefreshMediaList();
    AddLogLine(QString::number(Count.Undone) + " changes undone");
    if (Count.Failed > 0)
        AddLogLine(QString::number(Count.Failed) + " changes could not be undone");
}
