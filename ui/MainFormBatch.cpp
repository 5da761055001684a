// The batch methods over the whole media list, started by the rename
// button, and Undo, which takes the last batch back. The batch runner
// (batch/BatchRunner.h) does the work; here the window hands it the method
// and the pattern chosen.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "batch/BatchReport.h"
#include "batch/BatchRunner.h"

#include <QMenu>

void TMainForm::btnRenameClick() {
    // The run shows its own result; a preview of it would be stale at once.
    // A format refused changes nothing, and the preview, which says why,
    // stays.
    const bool Refused =
        MethodOf(RenameMethod()).UsesPattern && !NameForm().RefusalOver(*FMediaList).empty();
    if (!Refused)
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

void TMainForm::btnRedoClick() {
    FBatch->Redo();
}

void TMainForm::FillUndoMenu() {
    QMenu* Kept = ui->btnUndo->menu();
    Kept->clear();
    const auto& Changes = FBatch->History().Changes();
    for (int I = static_cast<int>(Changes.size()) - 1; I >= 0; --I) {
        const THistory::TChange& Change = Changes[static_cast<std::size_t>(I)];
        if (Change.State == THistory::TState::TakenBack)
            continue;
        QString Text = ChangeText(Change);
        if (Change.State == THistory::TState::Stuck)
            Text += " (some files could not be taken back)";
        connect(Kept->addAction(Text), &QAction::triggered, this,
                [this, I] { RunCommand([this, I] { FBatch->UndoTo(I); }); });
    }
}
