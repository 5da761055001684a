#pragma once

// Runs the batches of the window and takes them back. A batch is refused
// when its journal cannot be begun; it is worked out and carried through
// while the window breathes, shows its progress, stops when the user asks
// (busy/StopRequests.h), leaves the list true to the disk and ends with its
// lines in the log and its changes in the journal, for Undo, also after a
// restart.

#include "journal/BatchJournal.h"
#include "journal/History.h"
#include "names/NameForm.h"
#include "plans/FieldChanges.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QProgressBar;
class QWidget;
class TLogPane;
class TMediaInfoList;

class TBatchRunner {
public:
    // The parts of the window a batch shows itself in.
    struct TWindow {
        QProgressBar* Progress;
        QWidget* StopButton;
        QAbstractButton* UndoButton;
        QAbstractButton* RedoButton;
        TLogPane* Log;
        // Called before the list's entries are replaced: no row may stand
        // for one of them any more.
        std::function<void()> DetachList;
        // Called once the batch is done with the list: it is read anew from
        // the disk and shown.
        std::function<void()> RefreshList;
        // Called once the list has been read anew by the batch: it is shown.
        std::function<void()> ShowList;
    };

    TBatchRunner(TMediaInfoList& List, TWindow Window);

    // Keeps the history of changes in Folder from now on, taking over the
    // changes of windows that are gone: Undo takes them back after a
    // restart or a crash. The log says what else it found.
    void KeepJournalIn(const std::string& Folder);
    const THistory& History() const { return FHistory; }

    // "Rename Files": each file named from its tag by Form. A custom format
    // that cannot be used is refused with the log's line that says why.
    void RunRenames(const TNameForm& Form);
    // "Autoset ID3" (by Form, refused as RunRenames refuses it) or "ID3Tag
    // from ID3v2".
    void RunTagWrites(TBatchKind Kind, const TNameForm& Form);
    // The tag editor's Save of one file, the row Row of the list: Record
    // written whole, journalled first, while the file is as the list read
    // it. Gives why it was not written; empty when it was.
    std::string SaveOne(int Row, const TID3v1Tag& Record);
    // The tag editor's Save on the rows Rows: the fields Changes names
    // written to each, a file that cannot be written named in the log and
    // the others written, with progress, a stop and a summary.
    void SaveSeveral(const std::vector<int>& Rows, const TFieldChanges& Changes);
    // Takes back the newest change not yet taken back, as far as the files
    // allow; with progress, and stopped between two files when asked.
    void Undo();
    // Takes back change Index of the history and every newer one.
    void UndoTo(int Index);
    // Makes again the change taken back last.
    void Redo();

private:
    // Begins the journal, or refuses the batch with why.
    void Begin(TBatchKind Kind);
    // Works the plan out and carries it through; a stop while planning
    // gives Untouched back, marked stopped.
    template <class TPlan, class TRun, class TApplyFn>
    TRun RunStoppably(TBatchKind Kind, const TNameForm& Form, const TApplyFn& Apply,
                      TRun Untouched);
    // Logs why Form cannot be used, when it cannot: true then.
    bool RefuseForm(const TNameForm& Form);
    // Reason: the system's reason for Error, which the log's line adds and
    // the message box leaves out. Total: the files the batch was to change,
    // when not the whole list.
    void End(int Tried, bool Stopped, const std::string& StoppedAt, const std::string& Error,
             const std::string& Reason = {}, int Total = -1);
    void StartProgress(int Count);
    void StepProgress();
    void ShowUndoState();
    // The batch's change has ended: it joins the history.
    void EndChange();
    // An undo or a redo over Files files, as a batch: progress, a stop
    // between two files, the list as Act left it, and Summary's lines.
    using TTakingBack = std::function<TBatchJournal::TUndoCount(
        std::vector<std::string>& ListAfter, const TGoOn& GoOn, const TProgress& Progress)>;
    using TTakingBackSummary = QStringList (*)(const TBatchJournal::TUndoCount&);
    void TakeBackStoppably(std::size_t Files, TTakingBackSummary Summary, const TTakingBack& Act);
    // The list as the change taken back or made again left it.
    void ShowListAfter(const std::vector<std::string>& Paths);

    TMediaInfoList& FList;
    TWindow FWindow;
    THistory FHistory;
    TBatchJournal FJournal;
    QElapsedTimer FProgressShown;
};
