// The rights a list's load tells from its look at each file are the
// kernel's own answer, and a change of them after the load is never
// missed by a plan.

#include "door/AccessByMode.h"
#include "MediaInfoList.h"
#include "TestFiles.h"
#include "door/FaultInjection.h"
#include "plans/FolderView.h"
#include "plans/TagPlan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string Audio(300, '\x11');
constexpr int ByTitle = 2;

// What access(2) says of Path: 0, or its errno.
int KernelSays(const std::string& Path) {
    return ::faccessat(AT_FDCWD, Path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

TModeAccess LoadSays(const std::string& Path) {
    struct statx Info;
    if (::statx(AT_FDCWD, Path.c_str(), 0, ModeAccessMask(), &Info) != 0)
        return TModeAccess::Unknown;
    return ModeAccessOf(Info, RightsNow());
}

// Whether the answers may be given at all in Folder; else why not.
std::string WhyNotAnswered(const std::string& Folder) {
    struct statfs Info;
    if (!ProcessRightsByMode())
        return "a security module judges each access here";
    if (::statfs(Folder.c_str(), &Info) != 0 || !ModeAccessHoldsOn(Info))
        return "the temporary folder's file system has rights of its own";
    return {};
}

struct TModeCase {
    const char* Name;
    mode_t Mode;
    bool Immutable;
    bool WithoutOverride; // root as anybody, its override taken away
};

class ModeAccessTest : public ::testing::TestWithParam<TModeCase> {};

TEST_P(ModeAccessTest, TheLoadTellsWhatTheKernelSaysOrNothing) {
    const TModeCase& C = GetParam();
    TTempDir Dir;
    const std::string File = Dir / "a.mp3";
    WriteBytes(File, Audio);
    ASSERT_EQ(::chmod(File.c_str(), C.Mode), 0);
    std::optional<TWriteProtect> Protect;
    if (C.Immutable)
        Protect.emplace(File);
    std::optional<TModesHoldForRoot> AsAnybody;
    if (C.WithoutOverride)
        AsAnybody.emplace();
    const TModeAccess Said = LoadSays(File);
    const std::string Why = WhyNotAnswered(Dir.Path());
    if (!Why.empty()) {
        EXPECT_EQ(Said, TModeAccess::Unknown);
        GTEST_SKIP() << Why;
    }
    // The owner (and root) is always answered, and as the kernel answers.
    ASSERT_NE(Said, TModeAccess::Unknown);
    EXPECT_EQ(AccessErrorOf(Said), KernelSays(File)) << std::oct << C.Mode;
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeAccessTest,
                         ::testing::Values(TModeCase{"ReadWrite", 0644, false, false},
                                           TModeCase{"OwnerOnly", 0600, false, false},
                                           TModeCase{"ReadOnly", 0444, false, false},
                                           TModeCase{"WriteOnly", 0200, false, false},
                                           TModeCase{"None", 0000, false, false},
                                           TModeCase{"Immutable", 0644, true, false},
                                           TModeCase{"ReadOnlyNoOverride", 0444, false, true},
                                           TModeCase{"WriteOnlyNoOverride", 0200, false, true},
                                           TModeCase{"ReadWriteNoOverride", 0644, false, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Anybody but the owner is judged by group bits and ACLs, which the look
// does not show: a user who is not root is told only of its own files.
TEST(ModeAccess, AUserIsToldOfItsOwnFilesOnly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    TTempDir Dir;
    if (const std::string Why = WhyNotAnswered(Dir.Path()); !Why.empty())
        GTEST_SKIP() << Why;
    constexpr uid_t User = 54321;
    const std::string Theirs = Dir / "theirs.mp3", Own = Dir / "own.mp3", Kept = Dir / "kept.mp3";
    for (const std::string& F : {Theirs, Own, Kept})
        WriteBytes(F, Audio);
    ASSERT_EQ(::chmod(Theirs.c_str(), 0666), 0);
    ASSERT_EQ(::chown(Own.c_str(), User, User), 0);
    ASSERT_EQ(::chown(Kept.c_str(), User, User), 0);
    ASSERT_EQ(::chmod(Kept.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(Dir.Path().c_str(), 0755), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        if (::setresgid(User, User, User) != 0 || ::setresuid(User, User, User) != 0)
            ::_exit(10);
        // Bit 0: a file of another's was answered; bits 1, 2: an own file
        // answered otherwise than the kernel, or not at all.
        int Wrong = LoadSays(Theirs) != TModeAccess::Unknown ? 1 : 0;
        for (const auto& [File, Bit] : {std::pair{Own, 2}, std::pair{Kept, 4}})
            if (AccessErrorOf(LoadSays(File)) != KernelSays(File))
                Wrong |= Bit;
        ::_exit(Wrong);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0);
}

TEST(ModeAccess, AFolderMountedReadOnlyOrOfRightsOfItsOwnIsNotAnswered) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount";
    TTempDir Dir;
    const std::string Point = Dir / "disk";
    ::mkdir(Point.c_str(), 0755);
    if (::mount("corvane-test", Point.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    struct statfs Info;
    ASSERT_EQ(::statfs(Point.c_str(), &Info), 0);
    EXPECT_TRUE(ModeAccessHoldsOn(Info)) << "tmpfs mounted for writing";
    ASSERT_EQ(::mount(nullptr, Point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    ASSERT_EQ(::statfs(Point.c_str(), &Info), 0);
    EXPECT_FALSE(ModeAccessHoldsOn(Info)) << "mounted read-only";
    ASSERT_EQ(::umount(Point.c_str()), 0);
    ASSERT_EQ(::statfs("/proc", &Info), 0);
    EXPECT_FALSE(ModeAccessHoldsOn(Info)) << "a file system of its own rules";
}

// A list of two folders of five files each, read in flight or one by one.
class LoadRightsTest : public ::testing::TestWithParam<TTagReads> {
protected:
    void SetUp() override {
        if (const std::string Why = WhyNotAnswered(Dir.Path()); !Why.empty())
            GTEST_SKIP() << Why;
        if (GetParam() == TTagReads::Together && !TagReadsCanGoTogether())
            GTEST_SKIP() << "io_uring is not available here";
        UseTagReads(GetParam());
        for (const char* Folder : {"one", "two"}) {
            ::mkdir((Dir / Folder).c_str(), 0755);
            for (const char* Name : {"a", "b", "c", "d", "e"}) {
                const std::string Path = Dir / Folder + "/" + Name + ".mp3";
                WriteBytes(Path, Audio + TagBytes(std::string("T") + Name, "", ""));
                Paths.push_back(Path);
            }
        }
        List.AddFiles(Paths);
    }
    void TearDown() override { UseTagReads(TTagReads::Fastest); }
    // The calls a first tag plan makes through the door.
    std::uint64_t CallsOfATagPlan(const TMediaInfoList& Of) {
        TDiskFacts Facts;
        const TFaultScope Count(TFaultPlan(UINT64_MAX));
        (void)PlanTags(Of, ByTitle, {}, {}, {}, &Facts);
        return Count.Calls();
    }

    TTempDir Dir;
    std::vector<std::string> Paths;
    TMediaInfoList List;
};

TEST_P(LoadRightsTest, AFolderChangedSinceTheLoadHasEachOfItsFilesAskedAnew) {
    const std::uint64_t Trusted = CallsOfATagPlan(List);
    // Another program sets the rights of a file of folder "two" as they
    // were: only its five files are asked, once each, within the folder
    // opened once for them.
    ASSERT_EQ(::chmod(Paths[7].c_str(), 0644), 0);
    EXPECT_EQ(CallsOfATagPlan(List), Trusted + 5 + 2);
    // A list read anew trusts its looks again.
    List.RefreshAll();
    EXPECT_EQ(CallsOfATagPlan(List), Trusted);
}

TEST_P(LoadRightsTest, RightsTakenAfterTheLoadAreSeenByThePlan) {
    const TModesHoldForRoot AsAnybody;
    TMediaInfoList Loaded;
    Loaded.AddFiles(Paths);
    const TWriteProtect Protect(Paths[2]);
    ::chmod(Paths[6].c_str(), 0444);
    const TTagPlan Plan = PlanTags(Loaded, ByTitle, TDiskCheck::Ask, TPlanReach::EveryFile);
    for (std::size_t I = 0; I < Paths.size(); ++I) {
        const int Kernel = KernelSays(Paths[I]);
        EXPECT_EQ(Plan[I].Action, Kernel == 0 ? TTagAction::Write : TTagAction::Unwritable)
            << Paths[I];
        EXPECT_EQ(Plan[I].Error, Kernel) << Paths[I];
    }
    EXPECT_EQ(Plan[2].Action, TTagAction::Unwritable) << Protect.Why();
}

// Root loses its override after the load: a file whose mode never let
// anybody write is no longer writable, though nothing on disk changed.
TEST_P(LoadRightsTest, RightsOfThisThreadTakenAfterTheLoadAreSeenByThePlan) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root has an override to lose";
    ::chmod(Paths[1].c_str(), 0444);
    TMediaInfoList Loaded;
    Loaded.AddFiles(Paths);
    const TModesHoldForRoot AsAnybody;
    const TTagPlan Plan = PlanTags(Loaded, ByTitle, TDiskCheck::Ask, TPlanReach::EveryFile);
    EXPECT_EQ(Plan[1].Action, TTagAction::Unwritable);
    EXPECT_EQ(Plan[1].Error, EACCES);
    EXPECT_EQ(Plan[0].Action, TTagAction::Write);
}

// A refresh stopped after its first file leaves the others as the load
// told them: a change of rights since the load still counts for them.
TEST_P(LoadRightsTest, ARefreshStoppedMidwayLeavesNoChangeSinceTheLoadUnseen) {
    // The same rights at the load and at the plan, so that only the watch
    // can tell.
    const TModesHoldForRoot AsAnybody;
    TMediaInfoList Loaded;
    Loaded.AddFiles(Paths);
    ASSERT_EQ(::chmod(Paths[8].c_str(), 0444), 0);
    struct TStopped {};
    EXPECT_THROW(Loaded.RefreshAll([](std::int32_t Done, std::int32_t) {
        if (Done > 0)
            throw TStopped();
    }),
                 TStopped);
    const TTagPlan Plan = PlanTags(Loaded, ByTitle, TDiskCheck::Ask, TPlanReach::EveryFile);
    EXPECT_EQ(Plan[8].Action, TTagAction::Unwritable);
    EXPECT_EQ(Plan[8].Error, KernelSays(Paths[8]));
}

// Rights changed through another name of the file, in a folder nobody
// watches, are the file's all the same.
TEST_P(LoadRightsTest, RightsChangedThroughAnotherLinkAreSeenByThePlan) {
    ::mkdir((Dir / "elsewhere").c_str(), 0755);
    const std::string Link = Dir / "elsewhere/same.mp3";
    ASSERT_EQ(::link(Paths[0].c_str(), Link.c_str()), 0);
    const TModesHoldForRoot AsAnybody;
    TMediaInfoList Linked;
    Linked.AddFiles(Paths);
    ASSERT_EQ(::chmod(Link.c_str(), 0444), 0);
    const TTagPlan Plan = PlanTags(Linked, ByTitle, TDiskCheck::Ask, TPlanReach::EveryFile);
    EXPECT_EQ(Plan[0].Action, TTagAction::Unwritable);
    EXPECT_EQ(Plan[0].Error, KernelSays(Paths[0]));
}

// A folder whose watch failed, at whichever call, is not trusted by a
// later load that watches it: the looks of the first load are older.
TEST_P(LoadRightsTest, AFolderWhoseWatchFailedIsNeverTrustedForTheLooksBefore) {
    const TModesHoldForRoot AsAnybody;
    std::uint64_t Calls = 0;
    {
        const TFaultScope Count(TFaultPlan(UINT64_MAX));
        TMediaInfoList Again;
        Again.AddFiles({Paths[0], Paths[1]});
        Calls = Count.Calls();
    }
    for (std::uint64_t Call = 1; Call <= Calls; ++Call) {
        TMediaInfoList Again;
        {
            const TFaultScope Fault(TFaultPlan(Call, TFault::Fail, EIO));
            Again.AddFiles({Paths[0], Paths[1]});
        }
        ASSERT_EQ(::chmod(Paths[1].c_str(), 0444), 0);
        Again.AddFiles({Paths[2], Paths[3], Paths[4]});
        const TTagAction Said =
            PlanTags(Again, ByTitle, TDiskCheck::Ask, TPlanReach::EveryFile)[1].Action;
        ASSERT_EQ(::chmod(Paths[1].c_str(), 0644), 0);
        EXPECT_NE(Said, TTagAction::Write) << "fault at call " << Call << " of " << Calls;
    }
}

TEST_P(LoadRightsTest, AListSwappedInTakesItsWatchAlong) {
    TMediaInfoList Shown;
    Shown.Swap(List);
    const TWriteProtect Protect(Paths[0]);
    EXPECT_EQ(PlanTags(Shown, ByTitle)[0].Action, TTagAction::Unwritable) << Protect.Why();
}

// A folder that could not be watched, at whichever call of the load that
// fails, never has its files trusted.
TEST_P(LoadRightsTest, AFaultAtAnyCallOfTheLoadLeavesNoChangeOfRightsUnseen) {
    std::uint64_t Calls = 0;
    {
        const TFaultScope Count(TFaultPlan(UINT64_MAX));
        TMediaInfoList Again;
        Again.AddFiles(Paths);
        Calls = Count.Calls();
    }
    for (std::uint64_t Call = 1; Call <= Calls; ++Call) {
        TMediaInfoList Again;
        {
            const TFaultScope Fault(TFaultPlan(Call, TFault::Fail, EIO));
            Again.AddFiles(Paths);
        }
        std::vector<TTagAction> Actions;
        {
            const TWriteProtect Protect(Paths[3]);
            const TTagPlan Plan = PlanTags(Again, ByTitle);
            for (const TTagStep& Step : Plan)
                Actions.push_back(Step.Action);
        }
        EXPECT_NE(Actions[3], TTagAction::Write) << "fault at call " << Call << " of " << Calls;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LoadRightsTest,
                         ::testing::Values(TTagReads::Together, TTagReads::OneByOne),
                         [](const auto& Info) {
                             return Info.param == TTagReads::Together ? "Together" : "OneByOne";
                         });

} // namespace
