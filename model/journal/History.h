#pragma once

// The history of changes of one window: every batch and every Save of the
// tag editor, each in a journal of its own in the state folder, kept until
// it is taken back or grows old. A window holds a lock of its own (flock on
// a lock file made for it) while it lives; it never replaces, removes or
// acts on a journal of a window that still holds its lock, and when it is
// made it takes over the journals of windows that are gone (closed or
// crashed), and the journal of the last batch that earlier versions kept.
//
// A journal's name tells its window, its place in the history and its
// state: "<window>-<place>.journal" (in effect), ".stuck" (taken back but
// for files that could not be: Ctrl+Z goes on past it) or ".undone" (taken
// back, to be made again by Redo). Nothing but these few facts of each
// change is kept in memory; a journal is read when it is acted on.

#include "journal/BatchJournal.h"

#include <cstdint>
#include <string>
#include <vector>

class THistory {
public:
    enum class TState : std::uint8_t { InEffect, Stuck, TakenBack };
    struct TChange {
        std::string Name; // of its journal, without the state's suffix
        TBatchKind Kind = TBatchKind::Rename;
        std::int64_t StartedMs = 0;
        std::size_t Files = 0;  // the files it changed (taken back: that it can make again)
        std::int64_t Bytes = 0; // of its journal
        TState State = TState::InEffect;
    };
    // What a journal taken over at start told, for the log.
    struct TNote {
        TBatchJournal::TRecovery Recovery;
        TBatchKind Kind = TBatchKind::Rename;
        std::int64_t StartedMs = 0;
        std::size_t Listed = 0;
    };

    // The most a window keeps; the oldest changes go first.
    static constexpr std::size_t MostChanges = 50;
    static constexpr std::int64_t MostBytes = std::int64_t{64} << 20;

    THistory();
    ~THistory();
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // Keeps the history in Folder: takes the window's lock and takes over
    // the journals of windows that are gone. Gives what their journals told
    // that the log should say. A folder that cannot be used leaves the
    // history empty; each batch then says why it cannot start.
    std::vector<TNote> Open(const std::string& Folder);
    const std::string& Folder() const { return FFolder; }

    // The journal of a new change is kept at its place in the history.
    void BeginChange(TBatchJournal& Journal);
    // The change in Journal has ended: it is kept when it changed a file
    // (what could have been made again is then dropped), else forgotten.
    void EndChange(const TBatchJournal& Journal);

    // Oldest first.
    const std::vector<TChange>& Changes() const { return FChanges; }
    // The change Ctrl+Z takes back: the newest in effect; -1 for none.
    int NextUndo() const;
    // The change Redo makes again: the one taken back last; -1 for none.
    int NextRedo() const;

    // Takes back change Index (in effect, or stuck); ListAfter gets the
    // paths its list held before it, where they are now.
    TBatchJournal::TUndoCount Undo(int Index, std::vector<std::string>& ListAfter,
                                   const TGoOn& GoOn = {}, const TProgress& Progress = {});
    // Makes change Index (taken back) again.
    TBatchJournal::TUndoCount Redo(int Index, std::vector<std::string>& ListAfter,
                                   const TGoOn& GoOn = {}, const TProgress& Progress = {});

private:
    std::string FileName(const TChange& Change) const;
    // Reads change Index's journal into Journal; false, with why in Count,
    // when it cannot be read (one gone or set aside leaves the history).
    bool ReadChange(int Index, TBatchJournal& Journal, TBatchJournal::TUndoCount& Count);
    // What undos of Change took back before they were stopped, kept for
    // Redo beside its journal ("<name>.part").
    std::vector<TJournalEntry> TakenBackPart(const TChange& Change) const;
    // Gives Change the state State, its journal renamed to say so.
    bool SetState(TChange& Change, TState State);
    void Forget(std::size_t Index);
    void KeepWithinLimits();
    void TakeOver(std::vector<TNote>& Notes);

    std::string FFolder;
    std::string FWindow; // this window's name
    int FLock = -1;
    std::uint32_t FNextPlace = 1;
    std::vector<TChange> FChanges;
    std::string FOpenName; // of the change begun and not yet ended
};
