#include "journal/BatchJournal.h"
#include "TestFiles.h"
#include "door/FileHandle.h"
#include "door/RenameNoReplace.h"
#include "tags/TagFile.h"
#include "tags/TagWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TID3v1Tag Tag(const char* Title) {
    TID3v1Tag T = EmptyID3v1Tag();
    StrToTagField(Title, T.Title);
    return T;
}

// A rename as a batch makes it: entered before it is made.
void Rename(TBatchJournal& Journal, const std::string& From, const std::string& To) {
    const std::size_t Entered =
        Journal.Enter(TJournalEntry::Rename(From, To, IdentityAt(From), TNameRules::Posix));
    Journal.MakeDurable();
    const bool Made = RenameNoReplace(From, To);
    ASSERT_TRUE(Made) << From;
    Journal.Settle(Entered, Made);
}

// A tag write as a batch makes it.
void Save(TBatchJournal& Journal, const std::string& Path, const TID3v1Tag& Tag) {
    TTagWriter Writer;
    ASSERT_TRUE(Writer.Open(Path)) << Writer.Error();
    const std::size_t Entered = Journal.Enter(TJournalEntry::TagWrite(
        Path, Writer.Identity(), !Writer.EndsInTag(), Writer.End(), StampedID3v1Tag(Tag)));
    Journal.MakeDurable();
    const bool Made = Writer.Write(Tag) == TTagWriter::TOutcome::Written;
    ASSERT_TRUE(Made) << Writer.Error();
    Journal.Settle(Entered, Made);
}

} // namespace

TEST(BatchJournal, UndoesAChainOfRenamesLastFirst) {
    TTempDir Dir;
    const std::string X = std::string(200, 'x') + "TAG" + std::string(125, 'x');
    const std::string Z = std::string(200, 'z') + "TAG" + std::string(125, 'z');
    WriteBytes(Dir / "x.mp3", X);
    WriteBytes(Dir / "z.mp3", Z);
    TBatchJournal Journal;
    Journal.Begin(TBatchKind::Rename, {Dir / "x.mp3", Dir / "z.mp3"});
    // z takes the name that x has just given up.
    Rename(Journal, Dir / "x.mp3", Dir / "y.mp3");
    Rename(Journal, Dir / "z.mp3", Dir / "x.mp3");

    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Undone, 2);
    EXPECT_EQ(Count.Failed, 0);
    EXPECT_EQ(ReadBytes(Dir / "x.mp3"), X);
    EXPECT_EQ(ReadBytes(Dir / "z.mp3"), Z);
    EXPECT_FALSE(FileExists(Dir / "y.mp3"));
    EXPECT_FALSE(Journal.HasChanges());
    EXPECT_EQ(Journal.ListBefore().size(), 2u);
}

TEST(BatchJournal, AListAfterAPartialUndoNamesEachFileWhereItIs) {
    TTempDir Dir;
    for (const char* Name : {"x.mp3", "z.mp3", "kept.mp3"})
        WriteBytes(Dir / Name, std::string(200, 'a') + TagBytes(Name, "", "", "", "", 1));
    TBatchJournal Journal;
    Journal.Begin(TBatchKind::Rename, {Dir / "x.mp3", Dir / "kept.mp3", Dir / "z.mp3"});
    Rename(Journal, Dir / "x.mp3", Dir / "y.mp3");
    Rename(Journal, Dir / "z.mp3", Dir / "x.mp3");
    // Another program retags the file now at x.mp3: it stays there, and so
    // x.mp3 is not free for the file now at y.mp3 either.
    WriteID3v1Tag(Dir / "x.mp3", Tag("edited later"));

    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Failed, 2);
    EXPECT_EQ(Journal.ListNow(),
              (std::vector<std::string>{Dir / "y.mp3", Dir / "kept.mp3", Dir / "x.mp3"}));
    ASSERT_EQ(Count.NotUndone.size(), 2u);
    EXPECT_EQ(Count.NotUndone[0], std::pair(Dir / "x.mp3", std::string("changed since the batch")));
    EXPECT_EQ(Count.NotUndone[1], std::pair(Dir / "y.mp3", std::string("its old name is taken")));
    // What could not be taken back stays, for another try.
    EXPECT_TRUE(Journal.HasChanges());
    EXPECT_EQ(Journal.ChangeCount(), 2u);
}

TEST(BatchJournal, AnUndoSaysWhenItsJournalCouldNotBeRewritten) {
    TTempDir Dir, State;
    for (const char* Name : {"x.mp3", "z.mp3"})
        WriteBytes(Dir / Name, std::string(200, 'a') + TagBytes(Name, "", "", "", "", 1));
    for (const bool Blocked : {false, true}) {
        SCOPED_TRACE(Blocked ? "rewrite blocked" : "rewrite free");
        TBatchJournal Journal;
        Journal.KeepIn(State.Path());
        Journal.Begin(TBatchKind::Rename, {Dir / "x.mp3", Dir / "z.mp3"});
        Rename(Journal, Dir / "x.mp3", Dir / "y.mp3");
        Rename(Journal, Dir / "z.mp3", Dir / "w.mp3");
        Journal.Finish();
        // Another program retags w.mp3: that change stays for another try,
        // and the journal must be written anew without the one taken back.
        WriteID3v1Tag(Dir / "w.mp3", Tag("edited later"));
        // A folder where the new journal would be written refuses it, even
        // to root.
        if (Blocked) {
            ASSERT_EQ(::mkdir((State / "last-batch.journal.new").c_str(), 0700), 0);
        }
        const auto Count = Journal.Undo();
        EXPECT_EQ(Count.Undone, 1);
        EXPECT_EQ(Count.Failed, 1);
        EXPECT_EQ(Count.Unrecorded.empty(), !Blocked) << Count.Unrecorded;
        // Set the files back for the second round.
        ASSERT_TRUE(RenameNoReplace(Dir / "w.mp3", Dir / "z.mp3"));
        ::rmdir((State / "last-batch.journal.new").c_str());
    }
}

TEST(BatchJournal, AStoppedUndoLeavesWhatItDidNotReachForTheNextUndo) {
    TTempDir Dir, State;
    const std::vector<std::string> Names{"a.mp3", "b.mp3", "c.mp3"};
    for (const std::string& Name : Names)
        WriteBytes(Dir / Name, std::string(200, 'a') + TagBytes(Name, "", "", "", "", 1));
    TBatchJournal Journal;
    Journal.KeepIn(State.Path());
    Journal.Begin(TBatchKind::Rename, {Dir / "a.mp3", Dir / "b.mp3", Dir / "c.mp3"});
    for (const std::string& Name : Names)
        Rename(Journal, Dir / Name, Dir / ("new-" + Name));
    Journal.Finish();

    int Told = 0;
    const auto First = Journal.Undo([] { return false; }, [&Told] { ++Told; });
    EXPECT_EQ(First.Undone, 1);
    EXPECT_EQ(Told, 1);
    // The last rename is taken back first.
    EXPECT_TRUE(FileExists(Dir / "c.mp3"));
    EXPECT_TRUE(FileExists(Dir / "new-a.mp3"));
    EXPECT_EQ(Journal.ChangeCount(), 2u);
    EXPECT_EQ(Journal.ListNow(),
              (std::vector<std::string>{Dir / "new-a.mp3", Dir / "new-b.mp3", Dir / "c.mp3"}));

    // What is left is on disk too: a restart takes it back.
    TBatchJournal Again;
    Again.KeepIn(State.Path());
    ASSERT_TRUE(Again.Recover().Found);
    EXPECT_EQ(Again.Undo().Undone, 2);
    for (const std::string& Name : Names)
        EXPECT_TRUE(FileExists(Dir / Name)) << Name;
    // Every file is listed where it is again.
    EXPECT_EQ(Again.ListNow(),
              (std::vector<std::string>{Dir / "a.mp3", Dir / "b.mp3", Dir / "c.mp3"}));
    EXPECT_FALSE(Again.HasChanges());
}

// An undo that dies part way leaves the journal as the batch ended it; the
// next start counts what is still in effect from the disk, so that the
// undo's tool tip does not offer changes already taken back.
TEST(BatchJournal, AnUndoCutShortByACrashIsCountedFromTheDisk) {
    TTempDir Dir, State;
    const std::vector<std::string> Names{"a.mp3", "b.mp3", "c.mp3"};
    std::vector<std::string> Paths;
    for (const std::string& Name : Names) {
        WriteBytes(Dir / Name, std::string(200, 'a'));
        Paths.push_back(Dir / Name);
    }
    {
        TBatchJournal Journal;
        Journal.KeepIn(State.Path());
        Journal.Begin(TBatchKind::Rename, Paths);
        for (const std::string& Name : Names)
            Rename(Journal, Dir / Name, Dir / ("new-" + Name));
        Journal.Finish();
        // The program dies once the first change is taken back.
        const pid_t Child = ::fork();
        if (Child == 0) {
            Journal.Undo({}, [] { ::_exit(0); });
            ::_exit(1);
        }
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    ASSERT_TRUE(FileExists(Dir / "c.mp3"));
    TBatchJournal Again;
    Again.KeepIn(State.Path());
    const auto Recovery = Again.Recover();
    ASSERT_TRUE(Recovery.Found);
    EXPECT_FALSE(Recovery.Unfinished) << "the batch itself ended";
    EXPECT_EQ(Again.ChangeCount(), 2u);
    EXPECT_EQ(Again.Undo().Undone, 2);
    for (const std::string& Path : Paths)
        EXPECT_TRUE(FileExists(Path)) << Path;
}

TEST(BatchJournal, UndoesTagWritesOnlyWhileTheFileIsAsTheBatchLeftIt) {
    TTempDir Dir;
    const std::string Audio(300, 'a');
    const std::string Old = std::string("TAG") + std::string(125, 'o');
    WriteBytes(Dir / "over.mp3", Audio + Old);
    WriteBytes(Dir / "app.mp3", Audio);
    WriteBytes(Dir / "touched.mp3", Audio);
    TBatchJournal Journal;
    Journal.Begin(TBatchKind::Autoset, {});
    for (const char* Name : {"over.mp3", "app.mp3", "touched.mp3"})
        Save(Journal, Dir / Name, Tag(Name));
    WriteID3v1Tag(Dir / "touched.mp3", Tag("edited later"));

    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Undone, 2);
    EXPECT_EQ(Count.Failed, 1);
    EXPECT_EQ(ReadBytes(Dir / "over.mp3"), Audio + Old);
    EXPECT_EQ(ReadBytes(Dir / "app.mp3"), Audio);
    EXPECT_EQ(FileSize(Dir / "touched.mp3"), static_cast<std::int64_t>(Audio.size() + 128));
}

TEST(BatchJournal, AChangeEnteredButNeverMadeIsLeftAloneSilently) {
    TTempDir Dir;
    WriteBytes(Dir / "a.mp3", std::string(300, 'a'));
    TBatchJournal Journal;
    Journal.Begin(TBatchKind::Rename, {Dir / "a.mp3"});
    // Entered a chunk ahead, then the batch stopped before this file.
    Journal.Enter(TJournalEntry::Rename(Dir / "a.mp3", Dir / "b.mp3", IdentityAt(Dir / "a.mp3"),
                                        TNameRules::Posix));
    Journal.MakeDurable();
    EXPECT_FALSE(Journal.HasChanges());
    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Undone + Count.Failed, 0);
    EXPECT_TRUE(FileExists(Dir / "a.mp3"));
}
