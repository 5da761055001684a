// The two batch operations over the whole media list, started by the
// rename button: file names from tags, and tags from file names.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "BusyCommand.h"
#include "CorvaneError.h"
#include "DisplayText.h"
#include "MediaInfoList.h"
#include "MediaListModel.h"
#include "RenamePlan.h"
#include "TagPlan.h"

#include <algorithm>

namespace {

// Runs Work when the scope ends, also when an error leaves it.
template <class F> struct TAtScopeEnd {
    F Work;
    ~TAtScopeEnd() { Work(); }
};
template <class F> TAtScopeEnd(F) -> TAtScopeEnd<F>;

} // namespace

void TMainForm::btnRenameClick() {
    // The run shows its own result; a preview of it would be stale at once.
    ui->btnPreview->setChecked(false);
    switch (RenameMethodIndex()) {
    case 0:
        RenameFilesFromTags();
        break;
    case 1:
        SetTagsFromFileNames();
        break;
    default:
        break;
    }
}

void TMainForm::StartProgress(int Count) {
    // A range of 0..0 would turn Qt's bar into a busy indicator.
    ui->pbRenameProgress->setRange(0, std::max(Count, 1));
    FProgressShown.start();
}

void TMainForm::StepProgress() {
    // QProgressBar paints at once on every visible change; over ten thousand
    // files that costs more than the renames. The value steps every time,
    // the picture a few dozen times a second.
    QProgressBar* Bar = ui->pbRenameProgress;
    const bool Paint = FProgressShown.hasExpired(40);
    if (!Paint)
        Bar->setUpdatesEnabled(false);
    Bar->setValue(std::min(Bar->value() + 1, Bar->maximum()));
    if (Paint)
        FProgressShown.restart();
    else
        Bar->setUpdatesEnabled(true);
    TBusyCommand::Breathe();
}

void TMainForm::RenameFilesFromTags() {
    ui->lstLog->clear();
    if (FMediaList->Count() == 0) {
        AddLogLine("There are no files to rename");
        return;
    }
    AddLogLine("Rename process started...");
    FJournal.Begin(ListedPaths());
    // Whatever happens below, Undo offers exactly what reached the disk.
    const TAtScopeEnd ShowUndo{[this] { ShowUndoState(); }};
    StartProgress(FMediaList->Count());
    ui->pbRenameProgress->setValue(0);
    const TRenamePlan Plan = PlanRenames(*FMediaList, RenameOptionIndex());
    const TRenameRun Run = ApplyRenamePlan(*FMediaList, Plan, FJournal, [this] { StepProgress(); });
    ui->pbRenameProgress->setValue(0);
    FMediaModel->ResetRows(0);
    FMediaList->Clear();
    FMediaList->AddFiles(Run.NewPaths, TBusyCommand::BreatheAt);
    RefreshMediaList();
    AddLogLine(QString::number(Run.Renamed) + " files renamed");
    if (Run.Failed > 0)
        AddLogLine(QString::number(Run.Failed) + " files could not be renamed");
}

void TMainForm::SetTagsFromFileNames() {
    FJournal.Begin(ListedPaths());
    const TAtScopeEnd ShowUndo{[this] { ShowUndoState(); }};
    StartProgress(FMediaList->Count());
    const int Pattern = RenameOptionIndex();
    const TTagPlan Plan = PlanTags(*FMediaList, Pattern, TDiskCheck::Skip);
    const TTagRun Run = ApplyTagPlan(*FMediaList, Plan, FJournal, [this] { StepProgress(); });
    // A run stopped by an error still leaves the window true to the disk
    // before the error is reported.
    ui->pbRenameProgress->setValue(0);
    RefreshMediaList();
    AddLogLine("ID3 tag set to " + QString::number(Run.Processed) + " files");
    if (Run.Failed > 0)
        AddLogLine(QString::number(Run.Failed) + " files could not be processed");
    if (!Run.Error.empty()) {
        AddLogLine("Stopped at \"" + NameToDisplay(Run.StoppedAt) + "\": " +
                   BytesToDisplay(Run.Error));
        throw TCorvaneError(Run.Error);
    }
}
