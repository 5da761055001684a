// The preview of a batch: while it is on, every row tells what the chosen
// operation will do to its file and the log sums it up, following every
// change of method, pattern and list.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "MediaInfoList.h"
#include "MediaListModel.h"

void TMainForm::btnPreviewClick() {
    UpdatePreview();
}

void TMainForm::TogglePreview() {
    ui->btnPreview->toggle();
}

void TMainForm::UpdatePreview() {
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
