#pragma once

// What the writes of a batch will meet on disk, asked file by file as its
// plan goes: each folder read once (FolderView), one access check per
// file, and the free space of each file system, as far as the batch has
// used it.

#include "MediaInfo.h"
#include "MediaInfoList.h"
#include "plans/FolderView.h"
#include "plans/TagPlan.h"

#include <memory_resource>
#include <unordered_set>

class TWriteCheck {
public:
    // Facts, when given, answers what an earlier plan asked already.
    explicit TWriteCheck(TDiskFacts* Facts = nullptr) : FFacts(Facts), FFolders(Facts) {}

    // Marks Step, a write, unwritable with the reason when its file's write
    // would fail: a name that is gone, no longer a regular file or another
    // file now, a file that may not be written, or a disk without the block
    // an appended tag needs. A file this batch has written already (listed
    // twice, or under two links) is written over by its second turn.
    void Ask(TTagStep& Step, const TMediaInfo& Entry);
    // Made ready for the files of List: room for them all, not a set grown
    // again and again; with facts kept, only the files the list holds
    // twice, found once for all the plans of the list.
    void Expect(const TMediaInfoList& List);

private:
    using TFileId = TDiskFacts::TFileKey;
    struct TFileIdHash {
        std::size_t operator()(const TFileId& Id) const noexcept {
            return std::hash<std::uint64_t>{}(Id.second * 1000003u ^ Id.first);
        }
    };

    TDiskFacts* FFacts;
    // The only files a turn can find written by this batch, sorted; all
    // when nullptr.
    const std::vector<TFileId>* FTwice = nullptr;
    TFolderView FFolders;
    // A plan asks about every file of a list: its set lives in an arena
    // that goes at once.
    std::pmr::monotonic_buffer_resource FArena;
    std::pmr::unordered_set<TFileId, TFileIdHash> FWritten{&FArena};
};
