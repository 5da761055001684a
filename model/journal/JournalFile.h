#pragma once

// The undo record of the last batch on disk, so that it outlives the
// program: written ahead of the changes it covers and made durable before
// any of them is made, read back when the program starts.
//
// The file is a magic line and a version, then records, each with its
// length and a CRC-32: the batch (its kind, when it started, the paths
// listed before it), one record per change, and an end mark once the batch
// has ended. A crash leaves the end mark out and may cut the last record;
// what reads whole is used, and nothing after a record that does not.

#include "journal/JournalEntry.h"

#include <cstdint>
#include <string>
#include <vector>

struct TJournalBatch {
    TBatchKind Kind = TBatchKind::Rename;
    std::int64_t StartedMs = 0; // milliseconds since the epoch
    std::vector<std::string> ListBefore;
};

struct TJournalLoad {
    enum class TStatus : std::uint8_t {
        None,       // there is no journal
        Read,       // read, wholly or up to a record that does not read whole
        SetAside,   // makes no sense at all, and was renamed out of the way
        Unreadable, // the disk would not give it (Why says why): left in place
    };
    TStatus Status = TStatus::None;
    TJournalBatch Batch;
    std::vector<TJournalEntry> Entries;
    bool Finished = false;     // the end mark was read
    std::uint32_t Changed = 0; // of a finished batch: the changes it made
    // An undo of the finished batch began and did not rewrite the journal:
    // what is still in effect is to be read from the disk.
    bool UndoBegun = false;
    // Why the records stop before the end of the file: a record cut short
    // (Damaged false) or one that does not read right (Damaged true).
    bool CutShort = false;
    bool Damaged = false;
    std::string SetAsideAs; // SetAside: the journal's new path ("" when
                            // even the rename failed)
    std::string Why;        // SetAside: what is wrong with it
};

class TJournalFile {
public:
    // The journal Name kept in Folder (created when needed).
    explicit TJournalFile(std::string Folder, std::string Name = "last-batch.journal");
    ~TJournalFile();
    TJournalFile(const TJournalFile&) = delete;
    TJournalFile& operator=(const TJournalFile&) = delete;

    const std::string& Folder() const { return FFolder; }
    std::string Path() const;

    // Starts the journal of a batch: a new file holding the batch and any
    // Entries already known, made durable and then put in place of the
    // last journal. Throws TCorvaneError, naming the folder and the cause,
    // when it cannot be; the last journal then stays as it was.
    void Create(const TJournalBatch& Batch, const std::vector<TJournalEntry>& Entries = {});
    // Adds a change, to be written by the next MakeDurable().
    void Add(const TJournalEntry& Entry);
    // Withdraws the change added as the Index-th of this journal.
    void Withdraw(std::size_t Index);
    // Writes what was added and waits until it is on the disk. Throws
    // TCorvaneError when it cannot be.
    void MakeDurable();
    // Marks the batch as ended, with the number of changes it made. Not
    // waited for: a journal without its end mark is read from the disk.
    void Finish(std::uint32_t Changed);
    // Marks on the disk that an undo begins, so that an undo cut short by a
    // crash is told from the batch as it ended. False when it cannot be.
    bool MarkUndoBegun();
    // Takes the journal away, once there is nothing left to take back;
    // false with errno set when it stays.
    bool Remove();

    // Reads the journal in Folder. One that cannot be read at all is set
    // aside (renamed, not deleted).
    TJournalLoad Load() const;

private:
    void Close();
    [[noreturn]] void Throw(int Error) const;
    [[noreturn]] void Refuse(const std::string& Why) const;
    // Renames a journal that must not be acted on out of the way.
    void SetAside(TJournalLoad& Load) const;

    std::string FFolder;
    std::string FName;
    int FFd = -1;
    std::string FPending;
};

// $XDG_STATE_HOME/corvane, or ~/.local/state/corvane.
std::string DefaultJournalFolder();

// Makes Folder (mode 0700) where it is missing, and tells why it may not
// hold Corvane's state ("" when it may): a link, not a folder, another
// user's, or one others may write in. MadeAny is set when a folder was
// made, whose name must then be made durable.
std::string PrepareStateFolder(const std::string& Folder, bool* MadeAny = nullptr);

// Makes the names in Folder durable (an fsync of the folder).
bool SyncFolder(const std::string& Folder);
