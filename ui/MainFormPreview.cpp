// The preview of a batch: while it is on, every row tells what the chosen
// operation will do to its file and the log sums it up, following every
// change of method, pattern and list.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "MediaInfoList.h"
#include "list/MediaListModel.h"

#include <algorithm>

void TMainForm::btnPreviewClick() {
    UpdatePreview();
}

void TMainForm::TogglePreview() {
    ui->btnPreview->toggle();
}

void TMainForm::btnRemoveFailingClick() {
    if (!FPreview.Active())
        return;
    // Every row that would fail goes at once, not only those the preview
    // marks before the file where the run would stop. The files themselves
    // are not touched, nor is the undo of the last batch.
    const std::vector<bool> Failing = FPreview.FailingRows(*FMediaList);
    const auto Removed = std::count(Failing.begin(), Failing.end(), true);
    FMediaModel->ResetRows(0);
    FMediaList->DeleteMarked(Failing);
    RefreshMediaList();
    AddLogLine("Removed " + QString::number(Removed) + " files that would fail");
}

void TMainForm::UpdatePreview() {
    ui->btnRemoveFailing->setEnabled(ui->btnPreview->isChecked());
    if (!ui->btnPreview->isChecked()) {
        if (!FPreview.Active())
            return;
        FPreview.Clear();
        FMediaModel->RowsChanged();
        ui->lstLog->clear();
        lstMediaNamesSelectionChange();
        return;
    }
    FPreview.Plan(*FMediaList, RenameMethodIndex(), RenameOptionIndex());
    FMediaModel->RowsChanged();
    SetLogLines(FPreview.Summary());
}
