#pragma once

// What the last batch operation changed on disk, kept in memory so that it
// can be taken back exactly: renames, tags written over, tags appended.
// Nothing is undone to a file that is no longer as the batch left it.

#include "TagFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBatchJournal {
public:
    struct TUndoCount {
        int Undone = 0;
        int Failed = 0;
    };

    // Starts a new batch over a list that held these paths, forgetting the last.
    void Begin(std::vector<std::string> ListBefore);
    // Forgets everything.
    void Clear();

    // Records a rename that has just succeeded, with the record the file's
    // tag was last read as (a rename does not change it).
    void AddRename(const std::string& OldPath, const std::string& NewPath, const TID3v1Tag& Tag);
    // Records a save that has just succeeded and the record it wrote.
    void AddTagSave(const std::string& Path, const TTagSave& Save, const TID3v1Tag& Written);

    bool HasChanges() const { return !FChanges.empty(); }
    // The paths the list held before the batch. After an undo, a file whose
    // rename could not be taken back is named where it is, not by the name
    // it had.
    const std::vector<std::string>& ListBefore() const { return FListBefore; }

    // Takes every change back, last first, and forgets them. A file that no
    // longer has the name and tag (or size and last 128 bytes) the batch
    // left, or whose old name is taken, is not touched and counts as failed.
    // Step, when given, is called after each change.
    TUndoCount Undo(const std::function<void()>& Step = {});

    enum class TKind : std::uint8_t { Renamed, Overwritten, Appended };
    struct TChange {
        std::string Path;    // where the batch left the file
        std::string OldPath; // renames only
        TKind Kind;
        std::int64_t Size;      // tag writes: the size the batch left
        std::uint64_t LeftHash; // the tag as the batch left it (renames: as read)
        TID3v1Tag Replaced;     // overwrites: the record to put back
    };

private:
    bool UndoOne(const TChange& Change);

    std::vector<std::string> FListBefore;
    std::vector<TChange> FChanges;
};
