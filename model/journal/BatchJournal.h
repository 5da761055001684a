#pragma once

// The undo record of the last batch: every change is entered before it is
// made, and kept on disk (when a folder is given) so that the batch can be
// taken back after a restart or a crash. Undo takes back exactly what the
// disk shows in effect, and nothing of a file that is no longer as the
// batch left it.

#include "journal/ChunkedRun.h"
#include "journal/JournalFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TBatchJournal {
public:
    struct TUndoCount {
        int Undone = 0;
        int Failed = 0;
        // The files that could not be taken back, and why.
        std::vector<std::pair<std::string, std::string>> NotUndone;
        // Why the journal on disk could not be brought up to date, when it
        // could not: it still names the changes taken back, which the next
        // start tells from the disk as not in effect.
        std::string Unrecorded;
        bool Stopped = false; // GoOn said stop before every change was reached
        // Every change in effect was taken back: nothing is left.
        bool Whole() const { return !Stopped && Failed == 0; }
    };

    // What the journal on disk told when it was read at start.
    struct TRecovery {
        bool Found = false;            // a batch was read
        bool Unfinished = false;       // it never reached its end (the program died)
        std::size_t ChangedOnDisk = 0; // of an unfinished batch, as the disk shows
        bool CutShort = false;         // its records end in a record cut short
        bool Damaged = false;          // its records end in a record that does not read right
        std::size_t Records = 0;       // the changes that could be read
        bool SetAside = false;         // it made no sense, and was set aside
        bool Unreadable = false;       // the disk would not give it; it stays for the next start
        std::string SetAsideAs, Why;
    };

    TBatchJournal();
    ~TBatchJournal();

    // From now on the journal is kept in Folder ("" keeps it in memory).
    void KeepIn(const std::string& Folder);
    // The same, as the file Name of a history of changes: a journal whose
    // changes are all taken back stays on the disk (for the history to
    // mark it taken back, and to make it again).
    void KeepAt(const std::string& Folder, const std::string& Name);
    // Reads the last batch from the folder, as if it had just run.
    TRecovery Recover();

    // Starts a new batch over a list that held these paths, forgetting the
    // last. Throws TCorvaneError when the journal cannot be written; the
    // last batch then stays, on disk and here.
    void Begin(TBatchKind Kind, std::vector<std::string> ListBefore);
    // Enters a change before it is made; it is on the disk once
    // MakeDurable() has returned. The index names it for Settle().
    std::size_t Enter(TJournalEntry Entry);
    // Throws TCorvaneError when the entries cannot be made durable: the
    // changes they cover must not be made then.
    void MakeDurable();
    const TJournalEntry& Entry(std::size_t Index) const { return FChanges.at(Index).Entry; }
    // The outcome of change Index as the disk holds it.
    void Settle(std::size_t Index, bool Made);
    // Change Index failed part way and what it left is not sure: the disk
    // is read. Unless it holds the file as it was, the change counts, so
    // that Undo is offered for it (and reads it again).
    void SettleAsTheDiskHolds(std::size_t Index);
    // Change Index will not be made: it was entered ahead, and is entered
    // anew as the file is now.
    void Withdraw(std::size_t Index);
    // The batch has ended (run through, stopped, or stopped by an error).
    void Finish();
    // Forgets everything, also on disk.
    void Clear();
    // Forgets what it holds in memory and leaves the disk as it is: a
    // history reads a change again when it acts on it.
    void Forget();

    bool HasChanges() const { return FChanged > 0; }
    TBatchKind Kind() const { return FBatch.Kind; }
    std::int64_t StartedMs() const { return FBatch.StartedMs; }
    std::size_t ChangeCount() const { return FChanged; }
    // The paths the list held before the batch.
    const std::vector<std::string>& ListBefore() const { return FBatch.ListBefore; }
    // The same files where they are now: a file whose rename is still in
    // effect (not taken back, or not reached) under its new name.
    std::vector<std::string> ListNow() const;

    // Takes every change in effect back, last first. A file that is no
    // longer as the batch left it, or whose old name is taken, is not
    // touched: it is named, and stays in the journal. Progress is told after
    // each change and GoOn asked after each but the last; the changes a stop
    // does not reach stay for the next undo.
    TUndoCount Undo(const TGoOn& GoOn = {}, const TProgress& Progress = {});
    // In a history: the changes the last Undo took back, in the order they
    // were made; and those that earlier undos of the same change took back
    // before they were stopped (they were made after these), which an undo
    // that ends the change keeps in its record with its own, for Redo.
    const std::vector<TJournalEntry>& TakenBack() const { return FTakenBack; }
    void TakenBackBefore(std::vector<TJournalEntry> Earlier) { FEarlier = std::move(Earlier); }
    std::size_t EntryCount() const { return FChanges.size(); }
    TJournalBatch Batch() const { return FBatch; }
    // Makes every change of a journal taken back again, first first, each
    // only while its file is as the change found it (as any write checks
    // it); Undone counts those made. The journal on disk is marked first to
    // be counted from the disk, should the program die meanwhile.
    TUndoCount Redo(const TGoOn& GoOn = {}, const TProgress& Progress = {});

private:
    enum class TState : std::uint8_t {
        Pending, // entered; made or not is read from the disk at undo
        Made,    // made, as the disk showed when it was made
        NotMade, // refused or failed, and the disk holds it as it was
    };
    struct TChange {
        TJournalEntry Entry;
        TState State = TState::Pending;
    };

    std::unique_ptr<TJournalFile> FFile;
    TJournalBatch FBatch;
    std::vector<TChange> FChanges;
    std::size_t FChanged = 0;
    // The journal on disk has its end mark: an undo marks its beginning
    // after it (one without the mark is read from the disk anyway).
    bool FEndedOnDisk = false;
    bool FKeepTakenBack = false;
    std::vector<TJournalEntry> FTakenBack, FEarlier;
};

// The clock of the batches: milliseconds since the epoch.
std::int64_t NowMs();
