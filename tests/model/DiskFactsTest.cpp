// What one plan learnt of the disk serves the next, and never outlives a
// change of the folder it was learnt from.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "door/FaultInjection.h"
#include "plans/FolderView.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const std::string Audio(300, '\x11');
constexpr int ByTitle = 2;

class DiskFactsTest : public ::testing::Test {
protected:
    // Two folders of three tagged files each, titled by their names' letter,
    // last changed a minute ago.
    void SetUp() override {
        for (const char* Folder : {"one", "two"}) {
            ::mkdir((Dir / Folder).c_str(), 0755);
            for (const char* Name : {"a", "b", "c"}) {
                const std::string Path = Dir / Folder + "/" + Name + ".mp3";
                WriteBytes(Path, Audio + TagBytes(std::string("T") + Name, "", ""));
                Paths.push_back(Path);
            }
            ChangedAt(Dir / Folder, ::time(nullptr) - 60);
        }
        List.AddFiles(Paths);
    }
    static void ChangedAt(const std::string& Folder, std::time_t When) {
        const timespec Times[2] = {{0, UTIME_OMIT}, {When, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, Folder.c_str(), Times, 0), 0);
    }

    // The calls a plan makes through the door.
    template <typename TPlan> std::uint64_t CallsOf(TPlan Plan) {
        const TFaultScope Count(TFaultPlan(UINT64_MAX));
        Plan();
        return Count.Calls();
    }

    TTempDir Dir;
    std::vector<std::string> Paths;
    TMediaInfoList List;
    TDiskFacts Facts;
};

TEST_F(DiskFactsTest, AFolderKeptAsksTheDiskOneLookAtTheFolder) {
    const auto Fresh = CallsOf([&] { (void)PlanRenames(List, ByTitle, {}, &Facts); });
    const auto Kept = CallsOf([&] { (void)PlanRenames(List, 1, {}, &Facts); });
    EXPECT_EQ(Kept, 2u) << "one look at each of the two folders; a first plan made " << Fresh;
    // Autoset asks each file whether it may be written, once, unless the
    // list's load told already; where it told, each plan asks once more,
    // whether the file system the folders share is still mounted for
    // writing.
    const auto FirstTags = CallsOf([&] { (void)PlanTags(List, ByTitle, {}, {}, {}, &Facts); });
    if (List.GetItem(0)->Access() == TModeAccess::Unknown)
        EXPECT_GE(FirstTags, 2u + Paths.size());
    else
        EXPECT_EQ(FirstTags, 3u);
    EXPECT_LE(CallsOf([&] { (void)PlanTags(List, ByTitle, {}, {}, {}, &Facts); }), 3u);
    Facts.Forget();
    EXPECT_EQ(CallsOf([&] { (void)PlanRenames(List, ByTitle, {}, &Facts); }), Fresh);
}

// A file system's clock may not tick between a change seen and the next.
TEST_F(DiskFactsTest, AFolderChangedJustBeforeItWasReadIsReadAgain) {
    ChangedAt(Dir / "two", ::time(nullptr));
    (void)PlanRenames(List, ByTitle, {}, &Facts);
    EXPECT_GT(CallsOf([&] { (void)PlanRenames(List, 1, {}, &Facts); }), 2u);
    ChangedAt(Dir / "two", ::time(nullptr) - 60);
    (void)PlanRenames(List, ByTitle, {}, &Facts);
    EXPECT_EQ(CallsOf([&] { (void)PlanRenames(List, 1, {}, &Facts); }), 2u);
}

TEST_F(DiskFactsTest, AFolderChangedSinceIsReadAnew) {
    ASSERT_EQ(PlanRenames(List, ByTitle, {}, &Facts)[0].Action, TRenameAction::Rename);
    // Another program takes the name the first file would get, and removes
    // the second file.
    WriteBytes(Dir / "one/Ta.mp3", "theirs");
    ::unlink(Paths[1].c_str());
    const TRenamePlan Plan = PlanRenames(List, ByTitle, {}, &Facts);
    EXPECT_EQ(Plan[0].Reason, TRenameReason::TakenOnDisk);
    EXPECT_EQ(Plan[1].Reason, TRenameReason::Vanished);
    EXPECT_EQ(Plan[3].Action, TRenameAction::Rename) << "the other folder is as it was";
}

TEST_F(DiskFactsTest, AFolderWhoseRightsChangedIsReadAnew) {
    ASSERT_EQ(PlanRenames(List, ByTitle, {}, &Facts)[3].Action, TRenameAction::Rename);
    const TWriteProtect Protect(Dir / "two");
    const TRenamePlan Plan = PlanRenames(List, ByTitle, {}, &Facts);
    EXPECT_EQ(Plan[3].Reason, TRenameReason::NotAllowed);
    EXPECT_EQ(Plan[0].Action, TRenameAction::Rename);
}

TEST_F(DiskFactsTest, ForgottenFactsAskEachFileAnew) {
    ASSERT_EQ(PlanTags(List, 0, {}, {}, {}, &Facts)[4].Action, TTagAction::Misfit);
    ASSERT_EQ(PlanTags(List, ByTitle, {}, {}, {}, &Facts)[4].Action, TTagAction::Write);
    const TWriteProtect Protect(Paths[4]);
    Facts.Forget();
    const TTagPlan Plan = PlanTags(List, ByTitle, {}, {}, {}, &Facts);
    EXPECT_EQ(Plan[4].Action, TTagAction::Unwritable);
    EXPECT_NE(Plan[4].Error, 0) << Protect.Why();
}

} // namespace
