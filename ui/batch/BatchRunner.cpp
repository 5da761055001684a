#include "batch/BatchRunner.h"

#include "MediaInfoUtil.h"
#include "batch/BatchMethod.h"
#include "batch/BatchReport.h"
#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"
#include "log/LogPane.h"
#include "text/DisplayText.h"

#include <QAbstractButton>
#include <QProgressBar>
#include <QScopeGuard>

#include <algorithm>

TBatchRunner::TBatchRunner(TMediaInfoList& List, TWindow Window)
    : FList(List), FWindow(std::move(Window)) {}

void TBatchRunner::KeepJournalIn(const std::string& Folder) {
    // Files given at start are listed after this, and the list's status
    // would take the log's place: these lines stay above it.
    for (const THistory::TNote& Note : FHistory.Open(Folder))
        for (const QString& Line : RecoveryLines(Note))
            FWindow.Log->AddNotice(Line);
    ShowUndoState();
}

void TBatchRunner::EndChange() {
    FJournal.Finish();
    FHistory.EndChange(FJournal);
    // The history keeps no file's record in memory: an undo reads it.
    FJournal.Forget();
    ShowUndoState();
}

void TBatchRunner::Begin(TBatchKind Kind) {
    const char* Name = MethodOf(Kind).Caption;
    FHistory.BeginChange(FJournal);
    std::vector<std::string> Paths;
    Paths.reserve(static_cast<std::size_t>(FList.Count()));
    for (int I = 0; I < FList.Count(); ++I)
        Paths.push_back(FList.GetItem(I)->FileName());
    try {
        FJournal.Begin(Kind, std::move(Paths));
    } catch (const TCorvaneError& Error) {
        // Nothing is changed that could not be taken back.
        FWindow.Log->AddLine(QString(Name) + " was not started");
        throw TCorvaneError(std::string(Name) + " was not started. " + Error.what());
    }
    // What was said of the last batch's record no longer holds.
    FWindow.Log->ForgetNotices();
}

void TBatchRunner::End(int Tried, bool Stopped, const std::string& StoppedAt,
                       const std::string& Error, const std::string& Reason, int Total) {
    if (Total < 0)
        Total = static_cast<int>(FJournal.ListBefore().size());
    if (Stopped)
        FWindow.Log->AddLine("Stopped by the user after " + QString::number(Tried) + " of " +
                             QString::number(Total) + " files");
    if (!Error.empty())
        FWindow.Log->AddLine("Stopped at \"" + NameToDisplay(StoppedAt) +
                             "\": " + BytesToDisplay(Error) +
                             (Reason.empty() ? QString() : ": " + BytesToDisplay(Reason)));
    FWindow.Log->ShowLast();
    if (!Error.empty())
        throw TCorvaneError(Error);
}

void TBatchRunner::StartProgress(int Count) {
    // A range of 0..0 would turn Qt's bar into a busy indicator.
    FWindow.Progress->setRange(0, std::max(Count, 1));
    FWindow.Progress->setValue(0);
    FProgressShown.start();
}

void TBatchRunner::StepProgress() {
    // QProgressBar paints at once on every visible change; over ten thousand
    // files that costs more than the renames. The value steps every time,
    // the picture a few dozen times a second.
    QProgressBar* Bar = FWindow.Progress;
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

template <class TPlan, class TRun, class TApplyFn>
TRun TBatchRunner::RunStoppably(TBatchKind Kind, const TNameForm& Form, const TApplyFn& Apply,
                                TRun Untouched) {
    const TStopRequests Stoppable(FWindow.StopButton);
    // Over a hundred thousand files the plan takes a while: the window
    // breathes meanwhile, and a stop ends the plan and leaves every file as
    // it is.
    const TBatchPlan Planned =
        PlanBatch(Kind, FList, Form, TDiskCheck::Skip, TPlanReach::ToTheStop, [&Stoppable] {
            TBusyCommand::Breathe();
            return !Stoppable.Asked();
        });
    if (Stoppable.Asked()) {
        Untouched.Stopped = true;
        return Untouched;
    }
    return Apply(
        FList, std::get<TPlan>(Planned), FJournal, [&Stoppable] { return !Stoppable.Asked(); },
        [this] { StepProgress(); });
}

bool TBatchRunner::RefuseForm(const TNameForm& Form) {
    const std::string Why = Form.RefusalOver(FList);
    if (Why.empty())
        return false;
    FWindow.Log->AddLine("Custom format cannot be used: " + QString::fromStdString(Why));
    FWindow.Log->ShowLast();
    return true;
}

void TBatchRunner::RunRenames(const TNameForm& Form) {
    FWindow.Log->Clear();
    if (FList.Count() == 0) {
        FWindow.Log->AddLine("There are no files to rename");
        return;
    }
    if (RefuseForm(Form))
        return;
    Begin(TBatchKind::Rename);
    FWindow.Log->AddLine("Rename process started...");
    // Whatever happens below, Undo offers exactly what reached the disk.
    const auto ShowUndo = qScopeGuard([this] { EndChange(); });
    StartProgress(FList.Count());
    TRenameRun Untouched;
    Untouched.ListAfter = FJournal.ListBefore();
    const TRenameRun Run =
        RunStoppably<TRenamePlan>(TBatchKind::Rename, Form, ApplyRenamePlan, std::move(Untouched));
    FWindow.Progress->setValue(0);
    FWindow.DetachList();
    FList.Clear();
    FList.AddFiles(Run.ListAfter, TBusyCommand::BreatheAt);
    FWindow.ShowList();
    for (const QString& Line : RenameSummary(Run))
        FWindow.Log->AddLine(Line);
    End(Run.Tried, Run.Stopped, Run.StoppedAt, Run.Error);
}

void TBatchRunner::RunTagWrites(TBatchKind Kind, const TNameForm& Form) {
    if (MethodOf(Kind).UsesPattern && RefuseForm(Form))
        return;
    Begin(Kind);
    const auto ShowUndo = qScopeGuard([this] { EndChange(); });
    StartProgress(FList.Count());
    const TTagRun Run = RunStoppably<TTagPlan>(Kind, Form, ApplyTagPlan, TTagRun{});
    // A run stopped by an error or by the user still leaves the window true
    // to the disk before the error is reported.
    FWindow.Progress->setValue(0);
    FWindow.RefreshList();
    for (const QString& Line : TagSummary(Kind, Run))
        FWindow.Log->AddLine(Line);
    End(Run.Tried, Run.Stopped, Run.StoppedAt, Run.Error, Run.Reason);
}

std::string TBatchRunner::SaveOne(int Row, const TID3v1Tag& Record) {
    const TMediaInfo* Entry = FList.GetItem(Row);
    if (!Entry)
        return {};
    try {
        Begin(TBatchKind::SaveTag);
    } catch (const TCorvaneError& Error) {
        return Error.what();
    }
    const auto ShowUndo = qScopeGuard([this] { EndChange(); });
    TMediaInfoList One;
    One.Add(std::make_unique<TMediaInfo>(*Entry));
    const TTagStep Step = WholeRecordStep(*Entry, Record);
    TTagRunRules Rules;
    Rules.OnlyUnchanged = true;
    return ApplyTagPlanWith(
               One, {Step}, FJournal, [] { return true; }, {}, Rules)
        .Error;
}

void TBatchRunner::SaveSeveral(const std::vector<int>& Rows, const TFieldChanges& Changes) {
    FWindow.Log->Clear();
    Begin(TBatchKind::SaveTag);
    const auto ShowUndo = qScopeGuard([this] { EndChange(); });
    TMediaInfoList Chosen;
    for (const int Row : Rows)
        if (const TMediaInfo* Entry = FList.GetItem(Row))
            Chosen.Add(std::make_unique<TMediaInfo>(*Entry));
    StartProgress(Chosen.Count());
    TTagRun Run;
    {
        const TStopRequests Stoppable(FWindow.StopButton);
        Run = ApplyFieldChanges(
            Chosen, PlanFieldChanges(Chosen, Changes), FJournal,
            [&Stoppable] { return !Stoppable.Asked(); }, [this] { StepProgress(); });
    }
    FWindow.Progress->setValue(0);
    FWindow.RefreshList();
    for (const QString& Line : SaveSummary(Run))
        FWindow.Log->AddLine(Line);
    End(Run.Tried, Run.Stopped, Run.StoppedAt, Run.Error, Run.Reason, Chosen.Count());
}

void TBatchRunner::Undo() {
    if (FHistory.NextUndo() >= 0)
        UndoTo(FHistory.NextUndo());
}

void TBatchRunner::UndoTo(int Index) {
    // The newest first: each change finds its files as the newer ones,
    // taken back, left them.
    std::vector<int> Changes;
    std::size_t Files = 0;
    for (int I = static_cast<int>(FHistory.Changes().size()) - 1; I >= Index && I >= 0; --I) {
        const THistory::TChange& Change = FHistory.Changes()[static_cast<std::size_t>(I)];
        if (Change.State == THistory::TState::TakenBack)
            continue;
        Changes.push_back(I);
        Files += Change.Files;
    }
    if (Changes.empty())
        return;
    TBatchJournal::TUndoCount Total;
    TakeBackStoppably(
        Files, UndoSummary,
        [&](std::vector<std::string>& ListAfter, const TGoOn& GoOn, const TProgress& Progress) {
            for (const int I : Changes) {
                const TBatchJournal::TUndoCount Count = FHistory.Undo(I, ListAfter, GoOn, Progress);
                Total.Undone += Count.Undone;
                Total.Failed += Count.Failed;
                Total.NotUndone.insert(Total.NotUndone.end(), Count.NotUndone.begin(),
                                       Count.NotUndone.end());
                if (!Count.Unrecorded.empty())
                    Total.Unrecorded = Count.Unrecorded;
                Total.Stopped = Count.Stopped;
                if (Count.Stopped)
                    break;
            }
            return Total;
        });
}

void TBatchRunner::Redo() {
    const int Index = FHistory.NextRedo();
    if (Index < 0)
        return;
    TakeBackStoppably(
        FHistory.Changes()[static_cast<std::size_t>(Index)].Files, RedoSummary,
        [&](std::vector<std::string>& ListAfter, const TGoOn& GoOn, const TProgress& Progress) {
            return FHistory.Redo(Index, ListAfter, GoOn, Progress);
        });
}

void TBatchRunner::TakeBackStoppably(std::size_t Files, TTakingBackSummary Summary,
                                     const TTakingBack& Act) {
    FWindow.Log->ForgetNotices();
    FWindow.Log->Clear();
    StartProgress(static_cast<int>(Files));
    std::vector<std::string> ListAfter;
    int Tried = 0;
    TBatchJournal::TUndoCount Count;
    {
        const TStopRequests Stoppable(FWindow.StopButton);
        Count = Act(
            ListAfter, [&Stoppable] { return !Stoppable.Asked(); },
            [this, &Tried] {
                ++Tried;
                StepProgress();
            });
    }
    FWindow.Progress->setValue(0);
    ShowListAfter(ListAfter);
    for (const QString& Line : Summary(Count))
        FWindow.Log->AddLine(Line);
    End(Tried, Count.Stopped, {}, {}, {}, static_cast<int>(Files));
}

void TBatchRunner::ShowListAfter(const std::vector<std::string>& Paths) {
    // A record that could not be read names no list: the one shown stays,
    // read anew.
    if (Paths.empty()) {
        ShowUndoState();
        FWindow.RefreshList();
        return;
    }
    FWindow.DetachList();
    FList.Clear();
    FList.AddFiles(Paths, TBusyCommand::BreatheAt);
    ShowUndoState();
    FWindow.ShowList();
}

void TBatchRunner::ShowUndoState() {
    // Enabled while any change is kept in effect: the menu offers a stuck
    // one even where Ctrl+Z has nothing left.
    const auto& Changes = FHistory.Changes();
    const bool Undoable = std::any_of(Changes.begin(), Changes.end(), [](const auto& Change) {
        return Change.State != THistory::TState::TakenBack;
    });
    const QString Hint = UndoHint(FHistory);
    FWindow.UndoButton->setEnabled(Undoable);
    FWindow.UndoButton->setToolTip(Hint);
    FWindow.UndoButton->setAccessibleDescription(Undoable ? Hint : QString());
    const bool Redoable = FHistory.NextRedo() >= 0;
    const QString RedoText = RedoHint(FHistory);
    FWindow.RedoButton->setEnabled(Redoable);
    FWindow.RedoButton->setToolTip(RedoText);
    FWindow.RedoButton->setAccessibleDescription(Redoable ? RedoText : QString());
}
