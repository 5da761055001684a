// The batch methods over the whole media list, started by the rename
// button, and Undo, which takes the last batch back. The batch runner
// (batch/BatchRunner.h) does the work; here the window hands it the method
// and the pattern chosen.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "batch/BatchRunner.h"

void TMainForm::btnRenameClick() {
    // The run shows its own result; a preview of it would be stale at once.
    ui->btnPreview->setChecked(false);
    switch (RenameMethod()) {
    case TBatchKind::Rename:
        RenameFilesFromTags();
        break;
    case TBatchKind::Autoset:
        SetTagsFromFileNames();
        break;
    case TBatchKind::TagsFromV2:
        CopyTagsFromID3v2();
        break;
    case TBatchKind::SaveTag:
        break;
    }
}

void TMainForm::RenameFilesFromTags() {
    FBatch->RunRenames(NameForm());
}

void TMainForm::SetTagsFromFileNames() {
    FBatch->RunTagWrites(TBatchKind::Autoset, NameForm());
}

void TMainForm::CopyTagsFromID3v2() {
    FBatch->RunTagWrites(TBatchKind::TagsFromV2, NameForm());
}

void TMainForm::btnUndoClick() {
    FBatch->Undo();
}
