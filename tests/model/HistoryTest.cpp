// The history of changes on real files: several levels taken back and made
// again, each window's own journals kept from the other's, journals taken
// over from a window that is gone, and the limits of what is kept.

#include "journal/History.h"
#include "MediaInfoList.h"
#include "TestFiles.h"
#include "journal/JournalFile.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Strings = std::vector<std::string>;

const std::string Audio(700, '\x33');

class HistoryTest : public testing::Test {
protected:
    TTempDir Dir;
    std::string State = Dir / "state";
    std::string Music = Dir / "music";

    void SetUp() override { ASSERT_EQ(::mkdir(Music.c_str(), 0755), 0); }

    std::string Song(const std::string& Name, const std::string& Tag) {
        WriteBytes(Music + "/" + Name, Audio + Tag);
        return Music + "/" + Name;
    }
    Strings OnDisk() { return FolderNames(Music); }

    // One batch of the window: "Rename Files" (Method 0) or "Autoset ID3"
    // (1) by Pattern over the files in Music, entered in History.
    static int Batch(THistory& History, int Method, int Pattern, const std::string& Folder) {
        TMediaInfoList List;
        Strings Paths;
        for (const std::string& Name : FolderNames(Folder))
            Paths.push_back(Folder + "/" + Name);
        List.AddFiles(Paths);
        TBatchJournal Journal;
        History.BeginChange(Journal);
        Journal.Begin(Method == 0 ? TBatchKind::Rename : TBatchKind::Autoset, Paths);
        int Changed = 0;
        if (Method == 0)
            Changed = ApplyRenamePlan(List, PlanRenames(List, Pattern), Journal, [] {
                          return true;
                      }).Renamed;
        else
            Changed = ApplyTagPlan(List, PlanTags(List, Pattern, TDiskCheck::Skip), Journal, [] {
                          return true;
                      }).Processed;
        Journal.Finish();
        History.EndChange(Journal);
        return Changed;
    }
    static int UndoNext(THistory& History) {
        Strings After;
        const int Index = History.NextUndo();
        return Index < 0 ? -1 : History.Undo(Index, After).Undone;
    }
    static int RedoNext(THistory& History) {
        Strings After;
        const int Index = History.NextRedo();
        return Index < 0 ? -1 : History.Redo(Index, After).Undone;
    }
};

} // namespace

TEST_F(HistoryTest, ChangesAreTakenBackNewestFirstAndMadeAgainAcrossRestarts) {
    const std::string Start = Audio + TagBytes("Song", "Band", "Disc", "1999");
    Song("Band-Song.mp3", TagBytes("Song", "Band", "Disc", "1999"));
    const TFolderSnapshot Before = SnapshotFolder(Music);
    {
        THistory History;
        History.Open(State);
        // A tag written from the name, then the file renamed by its new tag:
        // the older change checks the file as the newer one found it.
        ASSERT_EQ(Batch(History, 1, 1, Music), 1); // title "Band", artist "Song"
        ASSERT_EQ(Batch(History, 0, 0, Music), 1); // "Song-Band.mp3"
        ASSERT_EQ(OnDisk(), Strings{"Song-Band.mp3"});
        ASSERT_EQ(History.Changes().size(), 2u);
    }
    // A restart: the next window takes the history over.
    THistory History;
    History.Open(State);
    ASSERT_EQ(History.Changes().size(), 2u);
    EXPECT_EQ(History.Changes()[0].Kind, TBatchKind::Autoset);
    EXPECT_EQ(History.Changes()[1].Kind, TBatchKind::Rename);
    EXPECT_EQ(UndoNext(History), 1);
    EXPECT_EQ(OnDisk(), Strings{"Band-Song.mp3"});
    EXPECT_EQ(UndoNext(History), 1);
    EXPECT_EQ(SnapshotFolder(Music), Before) << "names, bytes and times as they were";
    EXPECT_EQ(UndoNext(History), -1) << "nothing more to take back";

    // Made again, the change taken back last first, with the same checks.
    EXPECT_EQ(RedoNext(History), 1);
    EXPECT_EQ(ReadBytes(Music + "/Band-Song.mp3"), Audio + TagBytes("Band", "Song", "", "1999"));
    EXPECT_EQ(RedoNext(History), 1);
    EXPECT_EQ(OnDisk(), Strings{"Song-Band.mp3"});
    EXPECT_EQ(RedoNext(History), -1);
    // And taken back again.
    EXPECT_EQ(UndoNext(History), 1);
    EXPECT_EQ(UndoNext(History), 1);
    EXPECT_EQ(ReadBytes(Music + "/Band-Song.mp3"), Start);
}

TEST_F(HistoryTest, ANewChangeAfterAnUndoDropsWhatCouldHaveBeenMadeAgain) {
    Song("Band-Song.mp3", TagBytes("Song", "Band", ""));
    THistory History;
    History.Open(State);
    ASSERT_EQ(Batch(History, 0, 1, Music), 1);
    ASSERT_EQ(UndoNext(History), 1);
    EXPECT_GE(History.NextRedo(), 0);
    ASSERT_EQ(Batch(History, 0, 2, Music), 1); // "Song.mp3"
    EXPECT_EQ(History.NextRedo(), -1);
    EXPECT_EQ(History.Changes().size(), 1u);
    EXPECT_EQ(FolderNames(State).size(), 2u) << "this change's journal and the lock";
}

TEST_F(HistoryTest, EachWindowKeepsItsOwnAndTakesOverOnlyThoseOfWindowsGone) {
    const std::string Other = Dir / "other";
    ASSERT_EQ(::mkdir(Other.c_str(), 0755), 0);
    WriteBytes(Other + "/x.mp3", Audio + TagBytes("T", "A", ""));
    Song("y.mp3", TagBytes("T2", "A2", ""));
    auto A = std::make_unique<THistory>();
    A->Open(State);
    ASSERT_EQ(Batch(*A, 0, 0, Other), 1);
    auto B = std::make_unique<THistory>();
    B->Open(State);
    EXPECT_TRUE(B->Changes().empty()) << "a live window's journal is not taken";
    ASSERT_EQ(Batch(*B, 0, 0, Music), 1);
    // A's undo takes back A's change only.
    EXPECT_EQ(UndoNext(*A), 1);
    EXPECT_EQ(FolderNames(Other), Strings{"x.mp3"});
    EXPECT_EQ(OnDisk(), Strings{"A2-T2.mp3"});
    // B closes; the next window takes B's over, not A's.
    B.reset();
    THistory C;
    C.Open(State);
    ASSERT_EQ(C.Changes().size(), 1u);
    EXPECT_EQ(UndoNext(C), 1);
    EXPECT_EQ(OnDisk(), Strings{"y.mp3"});
    EXPECT_EQ(A->NextRedo(), 0) << "A still holds what it took back";
}

TEST_F(HistoryTest, TheJournalOfTheLastBatchThatEarlierVersionsKeptIsTakenOver) {
    const std::string Path = Song("Band-Song.mp3", TagBytes("Song", "Band", ""));
    {
        TMediaInfoList List;
        List.AddFiles({Path});
        TBatchJournal Journal;
        Journal.KeepIn(State);
        Journal.Begin(TBatchKind::Rename, {Path});
        ASSERT_EQ(ApplyRenamePlan(List, PlanRenames(List, 1), Journal, [] { return true; }).Renamed,
                  1);
        Journal.Finish();
    }
    ASSERT_TRUE(FileExists(State + "/last-batch.journal"));
    THistory History;
    History.Open(State);
    ASSERT_EQ(History.Changes().size(), 1u);
    EXPECT_FALSE(FileExists(State + "/last-batch.journal"));
    EXPECT_EQ(UndoNext(History), 1);
    EXPECT_EQ(OnDisk(), Strings{"Band-Song.mp3"});
}

TEST_F(HistoryTest, ChangesOfAWindowGoneThatStartedInOneMillisecondKeepTheirOrder) {
    // Journals of a window that died, each telling its place by the number
    // of files it changed; the folder lists them in an order of its own.
    ASSERT_EQ(PrepareStateFolder(State), "");
    const int Count = 12;
    for (int Place = 1; Place <= Count; ++Place) {
        TJournalFile Journal(State, "w00000000deadbeef-" +
                                        std::to_string(1000000 + Place).substr(1) + ".journal");
        Journal.Create({TBatchKind::Rename, 1'700'000'000'000, {}});
        Journal.Finish(static_cast<std::uint32_t>(Place));
    }
    THistory History;
    History.Open(State);
    ASSERT_EQ(History.Changes().size(), static_cast<std::size_t>(Count));
    for (int Place = 1; Place <= Count; ++Place)
        EXPECT_EQ(History.Changes()[Place - 1].Files, static_cast<std::size_t>(Place));
}

TEST_F(HistoryTest, AChangeThatCannotBeTakenBackWholeStaysAndCtrlZGoesOnPastIt) {
    Song("a.mp3", TagBytes("One", "Band", ""));
    THistory History;
    History.Open(State);
    ASSERT_EQ(Batch(History, 0, 0, Music), 1); // "Band-One.mp3"
    ASSERT_EQ(Batch(History, 0, 2, Music), 1); // "One.mp3"
    // Another program takes the old name back meanwhile.
    WriteBytes(Music + "/Band-One.mp3", "theirs");
    Strings After;
    const auto Count = History.Undo(History.NextUndo(), After);
    EXPECT_EQ(Count.Failed, 1);
    ASSERT_EQ(Count.NotUndone.size(), 1u);
    EXPECT_EQ(Count.NotUndone[0].second, "its old name is taken");
    EXPECT_EQ(History.Changes()[1].State, THistory::TState::Stuck);
    EXPECT_EQ(History.NextUndo(), 0) << "the next Ctrl+Z goes to the change before";
    // Freed, the stuck change can be taken back when chosen.
    ASSERT_EQ(::unlink((Music + "/Band-One.mp3").c_str()), 0);
    EXPECT_EQ(History.Undo(1, After).Undone, 1);
    EXPECT_EQ(History.Undo(History.NextUndo(), After).Undone, 1);
    EXPECT_EQ(OnDisk(), Strings{"a.mp3"});
}

TEST_F(HistoryTest, TheOldestChangesGoPastFiftyAndAChangeOfNoFileAddsNone) {
    Song("a.mp3", TagBytes("One", "Band", ""));
    THistory History;
    History.Open(State);
    for (int I = 0; I < 52; ++I)
        ASSERT_EQ(Batch(History, 0, I % 2 == 0 ? 0 : 2, Music), 1);
    EXPECT_EQ(History.Changes().size(), THistory::MostChanges);
    EXPECT_EQ(FolderNames(State).size(), THistory::MostChanges + 1) << "and the lock";
    // Nothing to rename: no change.
    Batch(History, 0, 2, Music);
    EXPECT_EQ(History.Changes().size(), THistory::MostChanges);
}

TEST_F(HistoryTest, AChangeOfAWindowThatDiedAfterAnUndoLeavesNothingToMakeAgain) {
    const std::string Path = Song("Band-Song.mp3", TagBytes("Song", "Band", ""));
    {
        THistory History;
        History.Open(State);
        ASSERT_EQ(Batch(History, 0, 1, Music), 1);
        ASSERT_EQ(UndoNext(History), 1);
        ASSERT_GE(History.NextRedo(), 0);
        // A new batch, and the window dies in it: no end, no EndChange.
        TMediaInfoList List;
        List.AddFiles({Path});
        TBatchJournal Journal;
        History.BeginChange(Journal);
        Journal.Begin(TBatchKind::Rename, {Path});
        ASSERT_EQ(ApplyRenamePlan(List, PlanRenames(List, 2), Journal, [] { return true; }).Renamed,
                  1);
    }
    THistory History;
    History.Open(State);
    ASSERT_EQ(History.Changes().size(), 1u);
    EXPECT_EQ(History.NextRedo(), -1);
    EXPECT_EQ(UndoNext(History), 1);
    EXPECT_EQ(OnDisk(), Strings{"Band-Song.mp3"});
}
