// The batch operations over the whole media list, started by the rename
// button: file names from tags, and tags from file names.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "CorvaneError.h"
#include "MediaInfoList.h"
#include "RenamePlan.h"
#include "TagPlan.h"
#include "TagsFromV2Plan.h"
#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"
#include "list/MediaListModel.h"
#include "text/DisplayText.h"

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
    case 2:
        CopyTagsFromID3v2();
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

void TMainForm::RequestStop() {
    FStopAsked = true;
}

bool TMainForm::StepBatch() {
    StepProgress();
    return !FStopAsked;
}

void TMainForm::BeginBatch(TBatchKind Kind, const char* Name) {
    try {
        FJournal.Begin(Kind, ListedPaths());
    } catch (const TCorvaneError& Error) {
        // Nothing is changed that could not be taken back.
        AddLogLine(QString(Name) + " was not started");
        throw TCorvaneError(std::string(Name) + " was not started. " + Error.what());
    }
    FStopAsked = false;
}

void TMainForm::EndBatch(int Tried, bool Stopped, const std::string& StoppedAt,
                         const std::string& Error) {
    if (Stopped)
        AddLogLine("Stopped by the user after " + QString::number(Tried) + " of " +
                   QString::number(FJournal.ListBefore().size()) + " files");
    if (!Error.empty())
        AddLogLine("Stopped at \"" + NameToDisplay(StoppedAt) + "\": " + BytesToDisplay(Error));
    // The outcome is the log's last line: it is shown, not left below the
    // selected file's status.
    ui->lstLog->scrollToBottom();
    if (!Error.empty())
        throw TCorvaneError(Error);
}

template <class TRun, class TPlanFn, class TApplyFn>
TRun TMainForm::RunStoppably(const TPlanFn& Plan, const TApplyFn& Apply, TRun Untouched) {
    const TStopRequests Stoppable(ui->btnCancel, [this] { RequestStop(); });
    // Over a hundred thousand files the plan takes a while: the window
    // breathes meanwhile, and a stop ends the plan and leaves every file as
    // it is.
    const auto Planned = Plan([this] {
        TBusyCommand::Breathe();
        return !FStopAsked;
    });
    if (FStopAsked) {
        Untouched.Stopped = true;
        return Untouched;
    }
    return Apply(*FMediaList, Planned, FJournal, [this] { return StepBatch(); });
}

void TMainForm::RenameFilesFromTags() {
    ui->lstLog->clear();
    if (FMediaList->Count() == 0) {
        AddLogLine("There are no files to rename");
        return;
    }
    BeginBatch(TBatchKind::Rename, "Rename Files");
    AddLogLine("Rename process started...");
    // Whatever happens below, Undo offers exactly what reached the disk.
    const TAtScopeEnd ShowUndo{[this] {
        FJournal.Finish();
        ShowUndoState();
    }};
    StartProgress(FMediaList->Count());
    ui->pbRenameProgress->setValue(0);
    TRenameRun Untouched;
    Untouched.ListAfter = FJournal.ListBefore();
    const TRenameRun Run = RunStoppably(
        [this](const auto& Step) { return PlanRenames(*FMediaList, RenameOptionIndex(), Step); },
        ApplyRenamePlan, std::move(Untouched));
    ui->pbRenameProgress->setValue(0);
    FMediaModel->ResetRows(0);
    FMediaList->Clear();
    FMediaList->AddFiles(Run.ListAfter, TBusyCommand::BreatheAt);
    RefreshMediaList();
    AddLogLine(QString::number(Run.Renamed) + " files renamed");
    if (Run.Failed > 0)
        AddLogLine(QString::number(Run.Failed) + " files could not be renamed");
    EndBatch(Run.Tried, Run.Stopped, Run.StoppedAt, Run.Error);
}

void TMainForm::RunTagBatch(TBatchKind Kind, const char* Name, const TTagPlanner& Plan,
                            const std::function<void(const TTagRun&)>& Summary) {
    BeginBatch(Kind, Name);
    const TAtScopeEnd ShowUndo{[this] {
        FJournal.Finish();
        ShowUndoState();
    }};
    StartProgress(FMediaList->Count());
    const TTagRun Run = RunStoppably(Plan, ApplyTagPlan, TTagRun{});
    // A run stopped by an error or by the user still leaves the window true
    // to the disk before the error is reported.
    ui->pbRenameProgress->setValue(0);
    RefreshMediaList();
    Summary(Run);
    EndBatch(Run.Tried, Run.Stopped, Run.StoppedAt, Run.Error);
}

void TMainForm::SetTagsFromFileNames() {
    RunTagBatch(
        TBatchKind::Autoset, "Autoset ID3",
        [this](const std::function<bool()>& Step) {
            return PlanTags(*FMediaList, RenameOptionIndex(), TDiskCheck::Skip,
                            TPlanReach::ToTheStop, Step);
        },
        [this](const TTagRun& Run) {
            AddLogLine("ID3 tag set to " + QString::number(Run.Processed) + " files");
            if (Run.Failed > 0)
                AddLogLine(QString::number(Run.Failed) + " files could not be processed");
        });
}

void TMainForm::CopyTagsFromID3v2() {
    RunTagBatch(
        TBatchKind::TagsFromV2, "Copy Tags",
        // Each ID3v2 tag is read before the first write; a tag may hold a
        // large picture.
        [this](const std::function<bool()>& Step) {
            return PlanTagsFromV2(*FMediaList, TDiskCheck::Skip, TPlanReach::ToTheStop, Step);
        },
        [this](const TTagRun& Run) {
            AddLogLine("ID3v1 written from ID3v2 for " + QString::number(Run.Processed) + " files");
            if (Run.NoSource > 0)
                AddLogLine(QString::number(Run.NoSource) + " files have no ID3v2 tag");
            if (Run.Failed > Run.NoSource)
                AddLogLine(QString::number(Run.Failed - Run.NoSource) +
                           " files could not be processed");
        });
}
