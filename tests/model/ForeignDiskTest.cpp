// The disks users carry their music on, for real: an exFAT image through
// exfat-fuse and a FAT32 image through fusefat, on which names, times and
// inode numbers do not behave as on a disk of Linux's own. Each test
// skips, saying what is missing, where the machine cannot mount them.

#include "ForeignDisk.h"
#include "MediaInfoList.h"
#include "TestFiles.h"
#include "door/FaultInjection.h"
#include "door/FileSystemKind.h"
#include "door/RenameNoReplace.h"
#include "journal/BatchJournal.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string Audio(300, 'a');

std::set<std::string> Listing(const std::string& Folder) {
    const std::vector<std::string> Names = FolderNames(Folder);
    return {Names.begin(), Names.end()};
}

#define MOUNT_OR_SKIP(Disk)                                                                        \
    if (!(Disk).Mounted()) {                                                                       \
        std::printf("skipped: %s\n", (Disk).Missing().c_str());                                    \
        GTEST_SKIP() << (Disk).Missing();                                                          \
    }

// A batch as the window runs it, with its journal kept in State.
template <class TApply, class TPlan>
auto RunBatch(const std::string& State, TBatchKind Kind, const TMediaInfoList& List,
              const TPlan& Plan, TApply Apply) {
    TBatchJournal Journal;
    Journal.KeepIn(State);
    std::vector<std::string> Paths;
    for (std::int32_t I = 0; I < List.Count(); ++I)
        Paths.push_back(List.GetItem(I)->FileName());
    Journal.Begin(Kind, Paths);
    auto Run = Apply(List, Plan, Journal, TGoOn(), TProgress());
    Journal.Finish();
    return Run;
}

TBatchJournal::TUndoCount UndoFromDisk(const std::string& State) {
    TBatchJournal Journal;
    Journal.KeepIn(State);
    EXPECT_TRUE(Journal.Recover().Found);
    return Journal.Undo();
}

} // namespace

// fusefat's rename to a name FAT refuses deletes the file it was to move:
// its disk must be known as FAT, so that no such name is tried.
TEST(ForeignDisk, FusefatIsKnownAsFatAndNoFileVanishes) {
    TTempDir Dir;
    const TForeignDisk Stick(Dir, TForeignKind::Fat32);
    MOUNT_OR_SKIP(Stick);
    struct stat Info;
    ASSERT_EQ(::stat(Stick.Path().c_str(), &Info), 0);
    EXPECT_EQ(NameRulesOf(Stick.Path(), Info.st_dev), TNameRules::CaseInsensitive);

    WriteBytes(Stick / "a.mp3", Audio + TagBytes("What?", "AC:DC", ""));
    WriteBytes(Stick / "b.mp3", Audio + TagBytes("Star*", "\"Quoted\"", ""));
    TMediaInfoList List;
    List.AddFiles({Stick / "a.mp3", Stick / "b.mp3"});
    const TRenamePlan Plan = PlanRenames(List, 0);
    EXPECT_EQ(Plan[0].NewPath, Stick / "AC_DC-What_.mp3");
    TBatchJournal Journal;
    const TRenameRun Run = ApplyRenamePlan(List, Plan, Journal, [] { return true; });
    EXPECT_EQ(Run.Renamed, 2);
    EXPECT_EQ(Listing(Stick.Path()),
              (std::set<std::string>{"AC_DC-What_.mp3", "_Quoted_-Star_.mp3"}));
}

// Another program's same-size change in the same second is invisible to a
// disk with coarse times: the end is read at the moment of writing, and
// its year and comment stay.
TEST(ForeignDisk, AnEditInTheSameSecondIsNotWrittenOver) {
    TTempDir Dir;
    const TForeignDisk Stick(Dir, TForeignKind::ExFat);
    MOUNT_OR_SKIP(Stick);
    const std::string Song = Stick / "Band-Song.mp3";
    WriteBytes(Song, Audio + TagBytes("Old", "Old", "Disc", "1999", "first"));
    TMediaInfoList List;
    List.AddFiles({Song});
    struct stat Listed;
    ASSERT_EQ(::stat(Song.c_str(), &Listed), 0);
    // The other program: a new year and comment, same size, and, as the
    // disk's clock shows it, the same time.
    WriteBytes(Song, Audio + TagBytes("Old", "Old", "Disc", "2024", "second"));
    const struct timespec Times[2] = {Listed.st_atim, Listed.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Song.c_str(), Times, 0), 0);

    const TTagPlan Plan = PlanTags(List, 0, TDiskCheck::Skip);
    const TTagRun Run = RunBatch(Dir / "state", TBatchKind::Autoset, List, Plan, ApplyTagPlan);
    EXPECT_EQ(Run.Processed, 1) << Run.Error;
    std::string Expected = TagBytes("Song", "Band", "", "2024", "second");
    EXPECT_EQ(ReadBytes(Song), Audio + Expected);
    EXPECT_EQ(UndoFromDisk(Dir / "state").Undone, 1);
    EXPECT_EQ(ReadBytes(Song), Audio + TagBytes("Old", "Old", "Disc", "2024", "second"));
}

// The user-space driver numbers every file anew on each mount: after the
// stick was unplugged and plugged in again, Undo still knows its files.
TEST(ForeignDisk, UndoWorksAfterTheDiskWasMountedAgain) {
    TTempDir Dir;
    TForeignDisk Stick(Dir, TForeignKind::ExFat);
    MOUNT_OR_SKIP(Stick);
    const std::vector<std::string> Songs{Stick / "1.mp3", Stick / "2.mp3", Stick / "Band-Song.mp3"};
    WriteBytes(Songs[0], Audio + TagBytes("One", "Band", ""));
    WriteBytes(Songs[1], Audio + TagBytes("Two", "Band", ""));
    WriteBytes(Songs[2], Audio);
    const TFolderSnapshot Before = SnapshotFolder(Stick.Path());
    TMediaInfoList Renamed;
    Renamed.AddFiles({Songs[0], Songs[1]});
    EXPECT_EQ(RunBatch(Dir / "renames", TBatchKind::Rename, Renamed, PlanRenames(Renamed, 0),
                       ApplyRenamePlan)
                  .Renamed,
              2);
    TMediaInfoList Tagged;
    Tagged.AddFiles({Songs[2]});
    EXPECT_EQ(RunBatch(Dir / "tags", TBatchKind::Autoset, Tagged,
                       PlanTags(Tagged, 0, TDiskCheck::Skip), ApplyTagPlan)
                  .Processed,
              1);
    ASSERT_NE(SnapshotFolder(Stick.Path()), Before);

    ASSERT_TRUE(Stick.Remount());
    const auto Tags = UndoFromDisk(Dir / "tags");
    EXPECT_EQ(Tags.Undone, 1);
    EXPECT_EQ(Tags.Failed, 0);
    const auto Renames = UndoFromDisk(Dir / "renames");
    EXPECT_EQ(Renames.Undone, 2);
    EXPECT_EQ(Renames.Failed, 0);
    EXPECT_EQ(SnapshotFolder(Stick.Path()), Before);
}

// Neither RENAME_NOREPLACE nor hard links here: a name another program
// creates at any moment of the rename is never replaced.
TEST(ForeignDisk, ANameTakenDuringTheLastResortRenameIsNeverReplaced) {
    TTempDir Dir;
    const TForeignDisk Stick(Dir, TForeignKind::Fat32);
    MOUNT_OR_SKIP(Stick);
    const std::string From = Stick / "a.mp3", To = Stick / "b.mp3";
    int Tried = 0;
    for (std::uint64_t At = 1;; ++At) {
        ::unlink(To.c_str());
        WriteBytes(From, "ours");
        bool Took = false, Renamed = false, Hit = false;
        auto Take = [&] {
            const int Fd = ::open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if ((Took = Fd >= 0)) {
                (void)!::write(Fd, "theirs", 6);
                ::close(Fd);
            }
        };
        {
            const TFaultScope Scope({At, Take});
            Renamed = RenameNoReplace(From, To, TNameRules::CaseInsensitive);
            Hit = Scope.Hit();
        }
        if (!Hit)
            break;
        SCOPED_TRACE("the name taken before call " + std::to_string(At));
        ++Tried;
        if (Took) {
            EXPECT_FALSE(Renamed);
            EXPECT_EQ(SnapshotFolder(Stick.Path()),
                      (TFolderSnapshot{{"a.mp3", "ours"}, {"b.mp3", "theirs"}}));
        } else {
            EXPECT_TRUE(Renamed);
            EXPECT_EQ(SnapshotFolder(Stick.Path()), (TFolderSnapshot{{"b.mp3", "ours"}}));
        }
    }
    EXPECT_GE(Tried, 4);
}

// The preview promises what the run does there: each file is its own
// though the listing numbers every entry alike, names that differ in the
// case of any letter are one name, and a name is as long as its UTF-16
// units.
TEST(ForeignDisk, ThePreviewOnExFatPromisesWhatTheRunDoes) {
    TTempDir Dir;
    const TForeignDisk Stick(Dir, TForeignKind::ExFat);
    MOUNT_OR_SKIP(Stick);
    std::vector<std::string> Untagged;
    for (const char* Name : {"A-One.mp3", "B-Two.mp3", "C-Three.mp3"}) {
        WriteBytes(Stick / Name, Audio);
        Untagged.push_back(Stick / Name);
    }
    TMediaInfoList Tags;
    Tags.AddFiles(Untagged);
    for (const TTagStep& Step : PlanTags(Tags, 0, TDiskCheck::Ask)) {
        EXPECT_EQ(Step.Action, TTagAction::Write);
        EXPECT_NE(Step.Placing, TTagPlacing::Overwrite) << "not written by this batch before";
    }

    // "ёлка-x.mp3" is the name "Ёлка-x.mp3" there.
    WriteBytes(Stick / "Ёлка-x.mp3", Audio);
    WriteBytes(Stick / "tagged.mp3", Audio + TagBytes("ёлка", "x", ""));
    // Thai in Windows-874: 90 letters, 276 bytes of UTF-8, 94 UTF-16 units.
    const std::string Thai(30, '\xA1');
    WriteBytes(Stick / "thai.mp3", Audio + TagBytes(Thai, Thai, Thai));
    TMediaInfoList Cased;
    Cased.AddFiles({Stick / "tagged.mp3"});
    const TRenamePlan Taken = PlanRenames(Cased, 1); // SongTitle-Artist
    EXPECT_EQ(Taken[0].Action, TRenameAction::Fail);
    EXPECT_EQ(Taken[0].Reason, TRenameReason::TakenOnDisk);
    TMediaInfoList Long;
    Long.ChooseCodePage(TCodePage::Windows874);
    Long.AddFiles({Stick / "thai.mp3"});
    const TRenamePlan Plan = PlanRenames(Long, 4); // Artist-Album-SongTitle
    ASSERT_EQ(Plan[0].Action, TRenameAction::Rename) << static_cast<int>(Plan[0].Reason);
    EXPECT_EQ(Plan[0].NewPath.size() - Stick.Path().size() - 1, 276u);
    TBatchJournal Journal;
    EXPECT_EQ(ApplyRenamePlan(Long, Plan, Journal, [] { return true; }).Renamed, 1);
    EXPECT_TRUE(FileExists(Plan[0].NewPath));
    EXPECT_EQ(ReadBytes(Stick / "Ёлка-x.mp3"), Audio);
}
