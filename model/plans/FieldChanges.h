#pragma once

// The tag editor's Save on several files: only the fields the user changed
// are written, each in the bytes it is stored as, and every other byte of
// each file's record stays as the file holds it.

#include "ID3v1Tag.h"
#include "plans/TagPlan.h"

#include <optional>
#include <string>

struct TFieldChanges {
    // The bytes each changed text field is stored as (already cut to fit).
    std::optional<std::string> Title, Artist, Album, Year, Comment;
    std::optional<int> Track; // 1 to 255, or 0 for none
    std::optional<unsigned char> Genre;
};

// Record with Changes put in. A track makes it ID3v1.1: the comment keeps
// its first 28 bytes, a zero and the track follow; a track taken away
// leaves the comment's last byte zero.
TID3v1Tag WithChanges(TID3v1Tag Record, const TFieldChanges& Changes);

// The step that writes Record whole to Entry's file.
TTagStep WholeRecordStep(const TMediaInfo& Entry, const TID3v1Tag& Record);

// For each listed entry, its file's record with Changes (a file without a
// tag gets a new one, with empty fields and no genre besides Changes).
TTagPlan PlanFieldChanges(const TMediaInfoList& List, const TFieldChanges& Changes);

// Carries the plan out as ApplyTagPlan does, journalled; a file changed
// since the list read it is not written, and a file that cannot be
// written is named in the run's failures while the run goes on.
TTagRun ApplyFieldChanges(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                          const TGoOn& GoOn, const TProgress& Progress = {});
