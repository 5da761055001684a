#pragma once

// "Rename Files" worked out before it runs: for every entry, in list order,
// its new path or why it keeps its name, exactly as the run will find it.
// The disk is only looked at (each folder once), never changed.

#include "MediaInfoList.h"
#include "door/RenameNoReplace.h"
#include "journal/ChunkedRun.h"
#include "names/NameForm.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBatchJournal;
class TDiskFacts;

enum class TRenameAction : std::uint8_t {
    Rename,       // to NewPath
    AlreadyNamed, // NewPath is its path: counts as renamed, nothing is done
    Fail,         // keeps its name, counts as could not be renamed
};

enum class TRenameReason : std::uint8_t {
    None,
    NoTag,
    Unreadable,   // no tag, because the file could not be read (Error says why)
    EmptyName,    // every field the pattern names is empty
    FieldEmpty,   // a field the format names is empty (Missing says which)
    Vanished,     // the file is no longer there
    ListedTwice,  // an earlier row of this batch renames the same file
    TooLong,      // the file system takes no name that long
    NotAllowed,   // the folder may not be changed
    TakenOnDisk,  // a file of that name is there
    TakenInBatch, // an earlier file of this batch gets that name
    NotRegular,   // the name no longer names a regular file
    Changed,      // another file has the name now, or the file changed since
                  // it was listed (its tag may be stale)
};

struct TRenameStep {
    TRenameAction Action = TRenameAction::Fail;
    TRenameReason Reason = TRenameReason::None;
    TNameRules Rules = TNameRules::Posix;       // how the file's folder compares names
    int Error = 0;                              // Unreadable: errno of the read
    TFormatField Missing = TFormatField::Title; // FieldEmpty: the first empty field
    std::string NewPath;                        // empty when no name could be built
};

using TRenamePlan = std::vector<TRenameStep>;

// GoOn is asked after each file's step is worked out; when it says stop
// the plan ends there, shorter than the list.
// A custom format must be usable (TNameForm::RefusalOver).
// Facts, when given, keeps what the disk told this plan for the next one
// and answers from what it kept (see TDiskFacts).
TRenamePlan PlanRenames(const TMediaInfoList& List, const TNameForm& Form, const TGoOn& GoOn = {},
                        TDiskFacts* Facts = nullptr);
// The same, step by step: Take gets each entry's step in list order and
// nothing is kept here, for a caller that keeps less of each step.
void PlanRenamesInto(const TMediaInfoList& List, const TNameForm& Form,
                     const std::function<void(TRenameStep&&)>& Take, const TGoOn& GoOn = {},
                     TDiskFacts* Facts = nullptr);

// The name (with its extension) Entry gets by Form in a folder of Rules, as
// its plan's step has it; empty where it gets none (no tag, an empty name,
// a field the format names left empty). Reads no file.
std::string PlannedNameOf(const TMediaInfo& Entry, const TNameForm& Form, TNameRules Rules,
                          const TTagCodec& Codec);

struct TRenameRun {
    int Renamed = 0;
    int Failed = 0;
    int Tried = 0;        // entries done, renamed or not
    bool Stopped = false; // GoOn said stop
    // What the list holds after the run, in list order: the renamed files
    // under their new paths, and the files not reached under their old;
    // the files that failed leave it.
    std::vector<std::string> ListAfter;
    std::string StoppedAt; // the file the run could not go past, when an error stopped it
    std::string Error;     // and why (the undo record could not be written)
    // What went wrong that the counts cannot tell: a rename that caught
    // another program's file, and where that file is.
    std::vector<std::string> Notices;
};

// Carries the plan out entry by entry in the journalled frame of
// journal/ChunkedRun.h: Progress is told and GoOn asked after each. A file is renamed only while
// its path still names the regular file the entry was read from, unchanged (else it counts as
// failed), and every rename is entered in the journal and made durable before it is made. The
// rename call still decides: a name another program took since the plan was made is refused.
TRenameRun ApplyRenamePlan(const TMediaInfoList& List, const TRenamePlan& Plan,
                           TBatchJournal& Journal, const TGoOn& GoOn,
                           const TProgress& Progress = {});
