#pragma once

// "Rename Files" worked out before it runs: for every entry, in list order,
// its new path or why it keeps its name, exactly as the run will find it.
// The disk is only looked at (each folder once), never changed.

#include "MediaInfoList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBatchJournal;

enum class TRenameAction : std::uint8_t {
    Rename,       // to NewPath
    AlreadyNamed, // NewPath is its path: counts as renamed, nothing is done
    Fail,         // keeps its name, counts as could not be renamed
};

enum class TRenameReason : std::uint8_t {
    None,
    NoTag,
    EmptyName,    // every field the pattern names is empty
    Vanished,     // the file is no longer there
    TooLong,      // the file system takes no name that long
    NotAllowed,   // the folder may not be changed
    TakenOnDisk,  // a file of that name is there
    TakenInBatch, // an earlier file of this batch gets that name
};

struct TRenameStep {
    TRenameAction Action = TRenameAction::Fail;
    TRenameReason Reason = TRenameReason::None;
    std::string NewPath; // empty when no name could be built
};

using TRenamePlan = std::vector<TRenameStep>;

TRenamePlan PlanRenames(const TMediaInfoList& List, int Pattern);

struct TRenameRun {
    int Renamed = 0;
    int Failed = 0;
    std::vector<std::string> NewPaths; // of the renamed files, in list order
};

// Carries the plan out entry by entry, calling Step after each. A planned
// rename is still decided by the rename call: a file that another program
// took or moved since the plan was made is refused and counts as failed.
TRenameRun ApplyRenamePlan(const TMediaInfoList& List, const TRenamePlan& Plan,
                           TBatchJournal& Journal, const std::function<void()>& Step);
