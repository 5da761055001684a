// Names made from tags suit every disk and hide nothing: the rules
// themselves, the file systems that count as the FAT family, and a real
// exFAT folder (a user-space driver on a loop device) where the plan must
// name what the run does.

#include "ForeignDisk.h"
#include "MediaInfoList.h"
#include "PlannedNames.h"
#include "TestFiles.h"
#include "door/FileSystemKind.h"
#include "door/RenameNoReplace.h"
#include "journal/BatchJournal.h"
#include "names/NamePatterns.h"
#include "plans/RenamePlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <unistd.h>

namespace {

// Name becomes the last part of the test's name, so it has to be unique in the table and hold only
// letters, digits and underscores.
struct TSafeCase {
    const char* Name;
    std::string Given;
    TNameRules Rules;
    std::string Made;
};

class SafeNameTest : public testing::TestWithParam<TSafeCase> {};

TEST_P(SafeNameTest, ReplacesWhatWouldHideOrBreakANameAndNothingElse) {
    // MakeNameSafe changes its argument in place and the parameter is const, so the test works on
    // a copy.
    std::string Name = GetParam().Given;
    MakeNameSafe(Name, GetParam().Rules);
    EXPECT_EQ(Name, GetParam().Made);
}

constexpr TNameRules Posix = TNameRules::Posix, Fat = TNameRules::CaseInsensitive;

// Each refused character becomes one underscore, however many bytes it has: C2 85 gives one, while
// the three controls after "Line" give three. Only a leading dot is replaced, so "..." turns into
// "_..". The arrow and the dash share their first byte or two with the direction marks, so the
// whole sequence has to be compared. Some literals are split because a hex escape takes in every
// hex digit after it, such as the 3 of "3pm" or the letter a.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeNameTest,
    testing::Values(
        TSafeCase{"Plain", "Artist-Title", Posix, "Artist-Title"},
        TSafeCase{"LeadingDot", "...Baby One More Time", Posix, "_..Baby One More Time"},
        TSafeCase{"InnerDotsStay", "Mr. Brightside", Posix, "Mr. Brightside"},
        TSafeCase{"Separators", "AC/DC-a\\b", Posix, "AC_DC-a_b"},
        TSafeCase{"Controls", "Tab\there-New\nLine\r\x01\x7F", Posix, "Tab_here-New_Line___"},
        TSafeCase{"C1Control", "Next\xC2\x85Line", Posix, "Next_Line"},
        TSafeCase{"DirectionOverride",
                  "x\xE2\x80\xAE"
                  "3pm.exe",
                  Posix, "x_3pm.exe"},
        TSafeCase{"DirectionMarks",
                  "\xE2\x80\x8E"
                  "a\xE2\x80\x8F"
                  "b\xE2\x80\xAA",
                  Posix, "_a_b_"},
        TSafeCase{"Isolates",
                  "a\xE2\x81\xA6"
                  "b\xE2\x81\xA9",
                  Posix, "a_b_"},
        TSafeCase{"OtherMarksStay",
                  "a\xE2\x86\x92"
                  "b\xE2\x80\x94"
                  "c",
                  Posix,
                  "a\xE2\x86\x92"
                  "b\xE2\x80\x94"
                  "c"},
        TSafeCase{"LettersStay", "Bj\xC3\xB6rk-\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE", Fat,
                  "Bj\xC3\xB6rk-\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE"},
        TSafeCase{"PosixKeepsWhatFatRefuses", "AC:DC-What?-Star*-<a>|\"b\"", Posix,
                  "AC:DC-What?-Star*-<a>|\"b\""},
        TSafeCase{"FatRefuses", "AC:DC-What?-Star*-<a>|\"b\"", Fat, "AC_DC-What_-Star_-_a___b_"}),
    [](const testing::TestParamInfo<TSafeCase>& Info) { return Info.param.Name; });

TEST(FileSystemKind, TheFatFamilyIsKnownByTheTypeTheMountTableGives) {
    for (const char* Type :
         {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "cifs", "smb3", "fuseblk", "fuse.exfat",
          "fuse.ntfs-3g", "fuse.lowntfs-3g", "fuse.fusefat", "fuse.dosfs",
          // A driver that does not say what it is gets FAT's rules.
          "fuse", ""})
        EXPECT_EQ(NameRulesOfType(Type), TNameRules::CaseInsensitive) << Type;
    // The "fuse" prefix does not decide by itself. The part after the dot does, so "fuse.sshfs"
    // keeps POSIX rules where "fuse.exfat" does not.
    for (const char* Type : {"ext4", "btrfs", "tmpfs", "xfs", "fuse.sshfs", "fuse.rclone", "nfs4"})
        EXPECT_EQ(NameRulesOfType(Type), TNameRules::Posix) << Type;
}

// A set makes the comparison independent of the order in which the folder gives its names.
std::set<std::string> Listing(const std::string& Folder) {
    const std::vector<std::string> Names = FolderNames(Folder);
    return {Names.begin(), Names.end()};
}

} // namespace

TEST(SafeNamesOnExFat, ThePlanNamesWhatTheRunDoesOnARealExFatFolder) {
    TTempDir Dir;
    // Stick is built on Dir and declared after it, so it is destroyed first, while the folder is
    // still there.
    const TForeignDisk Stick(Dir, TForeignKind::ExFat);
    if (!Stick.Mounted()) {
        std::printf("skipped: %s\n", Stick.Missing().c_str());
        GTEST_SKIP() << Stick.Missing();
    }
    const std::string Audio(300, 'a');
    auto Song = [&](const std::string& Name, const std::string& Tag) {
        WriteBytes(Stick.Path() + "/" + Name, Audio + Tag);
        return Stick.Path() + "/" + Name;
    };
    TMediaInfoList List;
    // A braced list is evaluated from left to right, so the files are written in this order, and
    // the plan's entries 0 to 3 below follow it.
    List.AddFiles({
        Song("a.mp3", TagBytes("What?", "AC:DC", "")), // refused characters
        Song("song.mp3", TagBytes("Song", "", "")),    // letter case alone
        Song("other.mp3", TagBytes("SONG", "", "")),   // taken, case aside
        Song("star.mp3", TagBytes("Star*", "", "")),
    });
    const TRenamePlan Plan = PlanRenames(List, 2);
    ASSERT_EQ(Plan.size(), 4u);
    // The name comes from the title alone. The '?' is refused on this disk, so "What?" gives
    // "What_.mp3", and the artist's colon plays no part.
    EXPECT_EQ(Plan[0].NewPath, Stick.Path() + "/What_.mp3");
    EXPECT_EQ(Plan[0].Rules, TNameRules::CaseInsensitive);
    // On this disk "Song.mp3" already exists, as "song.mp3" itself. A plain test for a taken
    // target would refuse the entry.
    EXPECT_EQ(Plan[1].Action, TRenameAction::Rename) << "a change of case is a rename of itself";
    // "SONG.mp3" equals "Song.mp3" once case is ignored, and entry 1 has claimed that name. The
    // first entry in the list keeps it and the later one fails.
    EXPECT_EQ(Plan[2].Action, TRenameAction::Fail);
    EXPECT_EQ(Plan[2].Reason, TRenameReason::TakenInBatch);
    EXPECT_EQ(Plan[3].NewPath, Stick.Path() + "/Star_.mp3");
    EXPECT_TRUE(NamesAsPlanned(List, 2, Plan)) << "a name worked out again keeps the disk's rules";

    TBatchJournal Journal;
    const TRenameRun Run = ApplyRenamePlan(List, Plan, Journal, [] { return true; });
    EXPECT_EQ(Run.Renamed, 3);
    EXPECT_EQ(Run.Failed, 1);
    // The failed entry keeps its old name, "other.mp3". The strings are compared with case, so
    // "Song.mp3" proves that the change of case reached the disk.
    EXPECT_EQ(Listing(Stick.Path()),
              (std::set<std::string>{"What_.mp3", "Song.mp3", "other.mp3", "Star_.mp3"}));
    // And every rename is taken back, the change of case too.
    EXPECT_EQ(Journal.Undo().Undone, 3);
    EXPECT_EQ(Listing(Stick.Path()),
              (std::set<std::string>{"a.mp3", "song.mp3", "other.mp3", "star.mp3"}));
}
