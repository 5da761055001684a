// The journal on disk: what is written reads back, a journal cut or
// damaged anywhere is never read as something it does not say, and one
// that makes no sense is set aside, not deleted.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "door/FaultInjection.h"
#include "door/FileHandle.h"
#include "door/RenameNoReplace.h"
#include "door/SystemCalls.h"
#include "journal/BatchJournal.h"
#include "journal/JournalFormat.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"
#include "tags/TagFile.h"
#include "tags/TagWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TJournalEntry Rename(int I) {
    TFileIdentity Id;
    Id.Device = 7;
    Id.Inode = 1000 + static_cast<std::uint64_t>(I);
    Id.Size = 300 + I;
    Id.ModifiedSec = 1700000000 + I;
    Id.Type = 0100000;
    return TJournalEntry::Rename("/m/old" + std::to_string(I) + ".mp3",
                                 "/m/new" + std::to_string(I) + ".mp3", Id,
                                 I % 2 ? TNameRules::CaseInsensitive : TNameRules::Posix);
}

// The tag write that goes with Rename(I), sharing its identity. The sizes start at 300, which
// leaves room for a 128-byte tag: a journal that writes over a tag in a file too small for one is
// set aside on loading.
TJournalEntry Write(int I) {
    TID3v1Tag Old = EmptyID3v1Tag(), New = EmptyID3v1Tag();
    StrToTagField("old " + std::to_string(I), Old.Title);
    StrToTagField("new " + std::to_string(I), New.Title);
    TJournalEntry Entry = TJournalEntry::TagWrite("/m/w" + std::to_string(I) + ".mp3",
                                                  Rename(I).Identity, I % 2 == 0, Old, New);
    return Entry;
}

// Compares every part the tests set. The file type is compared besides Unchanged(), and the tags
// as raw bytes, so that a difference after a field's text counts too.
bool Same(const TJournalEntry& A, const TJournalEntry& B) {
    return A.Kind == B.Kind && A.Path == B.Path && A.NewPath == B.NewPath &&
           A.Identity.Unchanged(B.Identity) && A.Identity.Type == B.Identity.Type &&
           A.Rules == B.Rules && A.Appended == B.Appended &&
           std::memcmp(&A.OldEnd, &B.OldEnd, 128) == 0 &&
           std::memcmp(&A.NewTag, &B.NewTag, 128) == 0;
}

// Every test gets a fresh folder. WriteJournal records in Entries what it wrote, and ExpectPrefix
// holds a loaded journal against that record.
class JournalFileTest : public testing::Test {
protected:
    TTempDir Dir;
    // Grows by eight with each call of WriteJournal, so a test calls it once; a second call would
    // write the first eight entries again.
    std::vector<TJournalEntry> Entries;

    // A finished batch of four renames and four tag writes.
    std::string WriteJournal() {
        TJournalFile File(Dir.Path());
        File.Create({TBatchKind::Autoset, 1765620000000, {"/m/a.mp3", "/m/b.mp3"}});
        // Renames and tag writes alternate, so a cut or a flipped byte meets both kinds of record
        // with others before and after.
        for (int I = 0; I < 4; ++I) {
            Entries.push_back(Rename(I));
            Entries.push_back(Write(I));
        }
        for (const TJournalEntry& Entry : Entries)
            File.Add(Entry);
        File.MakeDurable();
        // Five is not the number of entries, which is eight: a Changed of 5 after loading can come
        // only from the end mark, not from counting entries.
        File.Finish(5);
        return ReadBytes(File.Path());
    }
    std::string JournalPath() const { return Dir / "last-batch.journal"; }
    std::vector<std::string> Names() const { return FolderNames(Dir.Path()); }
    // What was read is the start of what was written, unchanged.
    void ExpectPrefix(const TJournalLoad& Load) {
        // A fatal failure here leaves this helper before the loop would index Entries past its
        // end. It does not end the calling test, which goes on to its next line.
        ASSERT_LE(Load.Entries.size(), Entries.size());
        for (std::size_t I = 0; I < Load.Entries.size(); ++I)
            EXPECT_TRUE(Same(Load.Entries[I], Entries[I])) << "entry " << I;
    }
};

} // namespace

TEST_F(JournalFileTest, ReadsBackWhatWasWritten) {
    WriteJournal();
    // A new object does the loading, so what it returns comes from the file and not from what the
    // writer still holds in memory.
    const TJournalLoad Load = TJournalFile(Dir.Path()).Load();
    ASSERT_EQ(Load.Status, TJournalLoad::TStatus::Read);
    EXPECT_EQ(Load.Batch.Kind, TBatchKind::Autoset);
    EXPECT_EQ(Load.Batch.StartedMs, 1765620000000);
    EXPECT_EQ(Load.Batch.ListBefore, (std::vector<std::string>{"/m/a.mp3", "/m/b.mp3"}));
    EXPECT_TRUE(Load.Finished);
    EXPECT_EQ(Load.Changed, 5u);
    // Both flags must be clear for a whole journal, or the damage tests below could pass with
    // flags that are set at all times.
    EXPECT_FALSE(Load.CutShort || Load.Damaged);
    ASSERT_EQ(Load.Entries.size(), Entries.size());
    ExpectPrefix(Load);
}

// The first two sums are fixed values, which tie the function to the standard; the loops then hold
// it against a plain reference over many inputs.
TEST_F(JournalFileTest, TheChecksumIsTheStandardCrc32) {
    EXPECT_EQ(JournalFormat::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(JournalFormat::Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // The eight-bytes-a-step sum agrees with the sum a bit at a time, at
    // every length and alignment.
    std::string Text;
    // The pattern gives bytes with the high bit set as well as low ones, so a mistake in handling
    // signs would show in the sum.
    for (int I = 0; I < 100; ++I)
        Text += static_cast<char>(I * 37 + 11);
    // Starting at 0 to 7 covers each offset within a step of eight bytes, and the sizes run from
    // 0, so the leftover bytes at the end of a sum take every count. For size 0 the expected sum
    // is ~0xFFFFFFFF, which is 0.
    for (std::size_t From = 0; From < 8; ++From)
        for (std::size_t Size = 0; From + Size <= Text.size(); ++Size) {
            std::uint32_t Crc = 0xFFFFFFFFu;
            for (std::size_t I = From; I < From + Size; ++I) {
                // Without the cast a byte of 0x80 or more would be sign-extended where char is
                // signed, and would disturb the upper 24 bits of the sum.
                Crc ^= static_cast<unsigned char>(Text[I]);
                for (int K = 0; K < 8; ++K)
                    Crc = (Crc & 1) ? 0xEDB88320u ^ (Crc >> 1) : Crc >> 1;
            }
            // The reference is inverted only here, as the last step of CRC-32.
            ASSERT_EQ(JournalFormat::Crc32(std::string_view(Text).substr(From, Size)), ~Crc)
                << From << "+" << Size;
        }
}

TEST_F(JournalFileTest, AJournalCutAnywhereGivesWhatCameBeforeTheCut) {
    const std::string Whole = WriteJournal();
    // The full size is left out: each round loses at least the last byte, so the end mark is never
    // whole.
    for (std::size_t Size = 0; Size < Whole.size(); ++Size) {
        SCOPED_TRACE("cut at byte " + std::to_string(Size));
        WriteBytes(JournalPath(), Whole.substr(0, Size));
        const TJournalLoad Load = TJournalFile(Dir.Path()).Load();
        if (Load.Status == TJournalLoad::TStatus::SetAside) {
            // Only a cut before the batch's own record leaves nothing to read.
            EXPECT_LT(Size, JournalFormat::StartSize + 60);
            // The limit of 60 bytes past the start allows for a batch record with two short paths.
            // Longer paths in WriteJournal would need a higher one.
            EXPECT_FALSE(Load.Why.empty());
            // Setting aside moves the file away. The moved copy is then removed, so that every cut
            // starts from a folder without one.
            EXPECT_FALSE(FileExists(JournalPath()));
            ::unlink(Load.SetAsideAs.c_str());
            continue;
        }
        ASSERT_EQ(Load.Status, TJournalLoad::TStatus::Read);
        // Entries may all have survived the cut, yet without its end mark the batch must count as
        // unfinished.
        EXPECT_FALSE(Load.Finished);
        ExpectPrefix(Load);
        // One failure is enough: the trace names the cut, and going on could repeat the same
        // message for every later byte.
        if (testing::Test::HasFailure())
            break;
    }
}

TEST_F(JournalFileTest, AFlippedByteAnywhereIsNeverReadAsAnotherChange) {
    const std::string Whole = WriteJournal();
    for (std::size_t At = 0; At < Whole.size(); ++At) {
        SCOPED_TRACE("byte " + std::to_string(At) + " flipped");
        std::string Bytes = Whole;
        // An exclusive or with a value other than zero always changes the byte: 'm', 0x6D, becomes
        // 0x49. Starting again from Whole keeps the damage to one byte a round.
        Bytes[At] = static_cast<char>(Bytes[At] ^ 0x24);
        WriteBytes(JournalPath(), Bytes);
        const TJournalLoad Load = TJournalFile(Dir.Path()).Load();
        if (Load.Status == TJournalLoad::TStatus::SetAside) {
            EXPECT_FALSE(Load.Why.empty());
            ::unlink(Load.SetAsideAs.c_str());
            continue;
        }
        ASSERT_EQ(Load.Status, TJournalLoad::TStatus::Read);
        // Reading on past a damaged entry would leave a gap, and the entries after it would no
        // longer match by their place. So this also checks that nothing is skipped silently.
        ExpectPrefix(Load);
        // Whatever was not read whole is said to be so.
        if (Load.Entries.size() < Entries.size()) {
            // Asked only when entries are missing, since a flip in the end mark can leave all
            // eight of them readable.
            EXPECT_TRUE(Load.Damaged || Load.CutShort);
        }
        if (testing::Test::HasFailure())
            break;
    }
}

TEST_F(JournalFileTest, AJournalThatMakesNoSenseIsSetAsideNotDeleted) {
    // Each case gets further into the file than the one before: no bytes, a wrong start, a right
    // start with another version, and a right start with nothing after it. The version stands
    // after the first 16 bytes with its lowest byte first, so 02 00 00 00 is reported as 2. Its
    // length of four is given because the zeros would end a plain string.
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Why;
    } Cases[] = {
        {"empty", "", "it is empty"},
        {"another program's file", "not a journal at all, but long enough",
         "it is not a journal of this program"},
        {"another version", JournalFormat::Start().substr(0, 16) + std::string("\x02\0\0\0", 4),
         "it was written by another version (2)"},
        {"only its start", JournalFormat::Start(), "it holds no batch"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        WriteBytes(JournalPath(), Case.Bytes);
        const TJournalLoad Load = TJournalFile(Dir.Path()).Load();
        EXPECT_EQ(Load.Status, TJournalLoad::TStatus::SetAside);
        EXPECT_EQ(Load.Why, Case.Why);
        EXPECT_EQ(Load.SetAsideAs, JournalPath() + ".unreadable");
        // The bytes are moved as they were, so nothing is lost by a wrong verdict.
        EXPECT_EQ(ReadBytes(Load.SetAsideAs), Case.Bytes);
        ::unlink(Load.SetAsideAs.c_str());
    }
    // One set aside before is not overwritten by the next.
    WriteBytes(JournalPath(), "first");
    // Called only for its effect: it takes the name ".unreadable", which makes the next one go to
    // ".unreadable.1".
    TJournalFile(Dir.Path()).Load();
    WriteBytes(JournalPath(), "second");
    EXPECT_EQ(TJournalFile(Dir.Path()).Load().SetAsideAs, JournalPath() + ".unreadable.1");
    EXPECT_EQ(Names(), (std::vector<std::string>{"last-batch.journal.unreadable",
                                                 "last-batch.journal.unreadable.1"}));
}

// A journal that names files that are no longer as the batch left them:
// those are left alone and named; the others are taken back.
TEST_F(JournalFileTest, FilesThatNoLongerMatchAreLeftAloneAndNamed) {
    const std::string Songs = Dir / "songs", State = Dir / "state";
    ::mkdir(Songs.c_str(), 0755);
    const std::string Audio(300, 'a');
    for (const char* Name : {"a.mp3", "b.mp3", "c.mp3"})
        WriteBytes(Songs + "/" + Name, Audio + TagBytes(Name, "x", "y"));
    {
        TBatchJournal Journal;
        Journal.KeepIn(State);
        Journal.Begin(TBatchKind::Rename, {});
        // Each round keeps the order a batch needs: enter the change, make it durable, then
        // rename. Were the rename first, a death between the two would leave a moved file of which
        // the journal says nothing. The identity is taken before the rename, while the file is
        // still at its old path.
        for (const char* Name : {"a", "b", "c"}) {
            const std::string From = Songs + "/" + Name + ".mp3", To = Songs + "/" + Name + "2.mp3";
            const auto Index =
                Journal.Enter(TJournalEntry::Rename(From, To, IdentityAt(From), TNameRules::Posix));
            Journal.MakeDurable();
            // Settle is told whether the rename worked, so the entry's outcome follows what
            // happened on disk.
            Journal.Settle(Index, RenameNoReplace(From, To));
        }
        // The program dies here: no end mark.
    }
    // Meanwhile b2 is replaced by another file, and c2 retagged.
    WriteBytes(Songs + "/b2.mp3.new", "another file");
    // A rename puts a different file under the name b2.mp3, so the path in the journal still
    // exists but leads to something the batch never touched.
    ASSERT_EQ(::rename((Songs + "/b2.mp3.new").c_str(), (Songs + "/b2.mp3").c_str()), 0);
    WriteID3v1Tag(Songs + "/c2.mp3", StampedID3v1Tag(EmptyID3v1Tag()));

    // A second journal object stands for the program's next start: it knows only the folder, and
    // must Recover before it can Undo.
    TBatchJournal Journal;
    Journal.KeepIn(State);
    const auto Recovery = Journal.Recover();
    EXPECT_TRUE(Recovery.Found);
    EXPECT_TRUE(Recovery.Unfinished);
    EXPECT_EQ(Recovery.ChangedOnDisk, 1u) << "only a2 is as the batch left it";
    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Undone, 1);
    EXPECT_EQ(Count.Failed, 2);
    ASSERT_EQ(Count.NotUndone.size(), 2u);
    // Undo works from the last entry to the first, so c2 is named before b2 although b was renamed
    // earlier.
    EXPECT_EQ(Count.NotUndone[0],
              std::pair(Songs + "/c2.mp3", std::string("changed since the batch")));
    EXPECT_EQ(Count.NotUndone[1],
              std::pair(Songs + "/b2.mp3", std::string("changed since the batch")));
    EXPECT_TRUE(FileExists(Songs + "/a.mp3"));
    // The stranger's file must keep both its name and its bytes; moving it back to b.mp3 would be
    // a change nobody asked for.
    EXPECT_EQ(ReadBytes(Songs + "/b2.mp3"), "another file");
}

// A write entered ahead, then entered anew because the file had changed,
// is taken back by the later entry only.
TEST_F(JournalFileTest, AWithdrawnEntryIsNotReadBack) {
    TJournalFile File(Dir.Path());
    File.Create({TBatchKind::Autoset, 1, {}});
    File.Add(Write(0));
    File.Add(Write(1));
    // Entries are numbered from 0 in the order they were added, so this withdraws Write(0). The
    // load must then give Write(1) and Write(2), in that order.
    File.Withdraw(0);
    File.Add(Write(2));
    File.MakeDurable();
    const TJournalLoad Load = File.Load();
    // Fatal, because the next two lines index into the entries.
    ASSERT_EQ(Load.Entries.size(), 2u);
    EXPECT_TRUE(Same(Load.Entries[0], Write(1)));
    EXPECT_TRUE(Same(Load.Entries[1], Write(2)));
}

// A batch stopped after its first file: the files whose changes were
// entered ahead but never tried are nothing to Undo, now or after a
// restart, even once another program has changed them.
TEST_F(JournalFileTest, FilesAStopNeverReachedAreNothingToUndo) {
    // Four rounds: both kinds of batch, each undone by the same journal object and by one that
    // read the journal back. The two ways take their entries from different places, memory and
    // disk, and must agree.
    for (const bool Renames : {true, false})
        for (const bool Restart : {false, true}) {
            SCOPED_TRACE(std::string(Renames ? "Rename Files" : "Autoset ID3") +
                         (Restart ? ", after a restart" : ""));
            // New folders for each round, so no journal or renamed file is left over from the one
            // before.
            TTempDir Songs, State;
            std::vector<std::string> Paths;
            for (const char* Name : {"a", "b", "c"}) {
                Paths.push_back(Songs / (std::string(Name) + ".mp3"));
                WriteBytes(Paths.back(),
                           std::string(300, 'a') + TagBytes("new " + std::string(Name), "", ""));
            }
            TMediaInfoList List;
            List.AddFiles(Paths);
            // Held in an optional so that emplace can destroy it and build a new one in its place,
            // as a restart would.
            std::optional<TBatchJournal> Journal(std::in_place);
            Journal->KeepIn(State.Path());
            Journal->Begin(Renames ? TBatchKind::Rename : TBatchKind::Autoset, Paths);
            // The answer false does not prevent the first file: one is tried, as the count below
            // shows, and the other two are left.
            const auto StopAtOnce = [] { return false; };
            const int Tried =
                Renames
                    ? ApplyRenamePlan(List, PlanRenames(List, 2), *Journal, StopAtOnce).Tried
                    : ApplyTagPlan(List, PlanTags(List, 2, TDiskCheck::Skip), *Journal, StopAtOnce)
                          .Tried;
            ASSERT_EQ(Tried, 1);
            // A stopped batch still ends in order, with its end mark. This is not the case of a
            // program that died.
            Journal->Finish();
            // The third file was never reached, so it is still at its old path. If its entry were
            // still in force, Undo would find the file changed and count it as failed, and the
            // zero below would not hold.
            WriteID3v1Tag(Paths[2], StampedID3v1Tag(EmptyID3v1Tag()));
            if (Restart) {
                Journal.emplace();
                Journal->KeepIn(State.Path());
                ASSERT_TRUE(Journal->Recover().Found);
            }
            const auto Count = Journal->Undo();
            EXPECT_EQ(Count.Undone, 1);
            EXPECT_EQ(Count.Failed, 0);
            EXPECT_TRUE(Count.NotUndone.empty());
            // For the renames this shows the first file back under its old name; a tag write
            // leaves the name as it is.
            EXPECT_TRUE(FileExists(Paths[0]));
        }
}

// The journal's folder and files are Corvane's own: nothing is written or
// read through a link, nor in a folder that others may change.
class JournalStateFolderTest : public testing::Test {
protected:
    TTempDir Dir;
    std::string Song() const { return Dir / "song.mp3"; }
    // The song plays the user's file: one test makes a link lead to it, and another borrows its
    // identity.
    void SetUp() override { WriteBytes(Song(), std::string(300, 'a') + TagBytes("T", "A", "B")); }
    // A small batch that passes the checks on loading: its one listed path is absolute and plain.
    // Tests that need a bad list replace ListBefore.
    static TJournalBatch Batch() {
        TJournalBatch B;
        B.Kind = TBatchKind::Rename;
        B.ListBefore = {"/music/a.mp3"};
        return B;
    }
};

TEST_F(JournalStateFolderTest, ANewJournalNeverWritesThroughALinkInItsPlace) {
    const std::string State = Dir / "state";
    ASSERT_EQ(::mkdir(State.c_str(), 0700), 0);
    const std::string Before = ReadBytes(Song());
    // The link waits at the name a new journal would use while it is made. Opened through it, that
    // name would put journal bytes into the song.
    ASSERT_EQ(::symlink(Song().c_str(), (State + "/last-batch.journal.new").c_str()), 0);
    TJournalFile File(State);
    File.Create(Batch());
    File.Finish(0);
    EXPECT_EQ(ReadBytes(Song()), Before) << "the file the link named is untouched";
    // Leaving the song alone is not enough: the journal must also have been made in spite of the
    // link, and read back.
    EXPECT_EQ(TJournalFile(State).Load().Status, TJournalLoad::TStatus::Read);
}

TEST_F(JournalStateFolderTest, AFolderThatIsNotOurOwnIsRefusedAndNothingIsWrittenInIt) {
    const std::string Elsewhere = Dir / "elsewhere";
    ASSERT_EQ(::mkdir(Elsewhere.c_str(), 0700), 0);
    // Make builds one kind of bad folder at the path it is given, and Why is a part of the reason
    // expected in the error.
    struct TCase {
        const char* Name;
        // False where this system cannot make it.
        std::function<bool(const std::string& State)> Make;
        const char* Why;
    };
    const TCase Cases[] = {
        {"a link to a folder",
         [&](const std::string& State) { return ::symlink(Elsewhere.c_str(), State.c_str()) == 0; },
         "it is a link"},
        {"a folder others may write in",
         [](const std::string& State) {
             // The mode is set by chmod because the process's umask can take the write bits for
             // others out of what mkdir is given.
             return ::mkdir(State.c_str(), 0700) == 0 && ::chmod(State.c_str(), 0777) == 0;
         },
         "others may write in it"},
        {"another user's folder",
         [](const std::string& State) {
             // Giving a folder to another user needs privileges that an ordinary account lacks, so
             // there this case is skipped. A group of -1 leaves the group as it was.
             return ::mkdir(State.c_str(), 0700) == 0 &&
                    ::chown(State.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;
         },
         "it belongs to another user"},
    };
    int N = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The number gives each case a path of its own, since the folder or link of the case
        // before is still there.
        const std::string State = Dir / ("state" + std::to_string(N++));
        if (!Case.Make(State)) {
            std::printf("skipped: %s cannot be made here\n", Case.Name);
            continue;
        }
        TJournalFile File(State);
        try {
            File.Create(Batch());
            // Reached only when Create did not throw, which would mean the folder was accepted.
            ADD_FAILURE() << "the journal was kept";
        } catch (const TCorvaneError& Error) {
            // Only a part is looked for, so the message may say more around the reason.
            EXPECT_NE(std::string(Error.what()).find(Case.Why), std::string::npos) << Error.what();
        }
        // This matters for the link case: a journal made through the link would appear in
        // Elsewhere.
        EXPECT_TRUE(FolderNames(Elsewhere).empty());
        // Nor is a journal read from it.
        EXPECT_EQ(TJournalFile(State).Load().Status, TJournalLoad::TStatus::Unreadable);
    }
}

TEST_F(JournalStateFolderTest, AJournalThatIsALinkIsSetAsideNotFollowed) {
    const std::string Real = Dir / "real", State = Dir / "state";
    ASSERT_EQ(::mkdir(Real.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(State.c_str(), 0700), 0);
    TJournalFile Made(Real);
    // The journal behind the link is a sound one, so following the link would give Read; only the
    // link can be the reason for setting it aside.
    Made.Create(Batch());
    Made.Finish(0);
    ASSERT_EQ(
        ::symlink((Real + "/last-batch.journal").c_str(), (State + "/last-batch.journal").c_str()),
        0);
    const TJournalLoad Load = TJournalFile(State).Load();
    EXPECT_EQ(Load.Status, TJournalLoad::TStatus::SetAside);
    EXPECT_EQ(Load.Why, "it is a link");
    EXPECT_TRUE(FileExists(Real + "/last-batch.journal")) << "what the link named stays";
}

TEST_F(JournalStateFolderTest, AStateFolderThatCannotBeMadeIsRefusedWithTheFirstCause) {
    // Each call in turn fails as a read-only disk would: whichever folder
    // could not be made, the reason given is that one's, not the "no such
    // file" of the folders below it.
    const std::string State = Dir / "a/b/c";
    // Counts the rounds that ended in an error, so that the test cannot pass without having seen a
    // single refusal.
    int Refused = 0;
    // Round by round the failure moves one call further. When At is greater than the number of
    // calls Create makes, nothing is hit and the loop ends, so it needs no fixed count of calls.
    for (std::uint64_t At = 1;; ++At) {
        SCOPED_TRACE("call " + std::to_string(At));
        std::string Message;
        bool Hit = false;
        {
            const TFaultScope Fault({At, TFault::Fail, EROFS});
            try {
                TJournalFile(State).Create(Batch());
            } catch (const TCorvaneError& Error) {
                Message = Error.what();
            }
            // Read while the scope still lives. The scope closes before the clean-up, so the fault
            // cannot fall on the next round's preparations.
            Hit = Fault.Hit();
        }
        if (!Hit)
            break;
        // An empty message means that Create managed without the call that failed, which is
        // allowed; only when it gives up must it name the cause.
        if (!Message.empty()) {
            ++Refused;
            EXPECT_NE(Message.find(SystemErrorText(EROFS)), std::string::npos) << Message;
        }
        // What was made goes again, for the next call's try.
        ::unlink((Dir / "a/b/c/last-batch.journal").c_str());
        // Deepest first, because rmdir removes only empty folders. Those that were never made
        // simply fail here, and the results are not looked at.
        for (const char* Made : {"a/b/c", "a/b", "a"})
            ::rmdir((Dir / Made).c_str());
    }
    EXPECT_GT(Refused, 0);
}

TEST_F(JournalStateFolderTest, AJournalLargerThanAnyBatchWritesIsSetAsideUnread) {
    const std::string State = Dir / "state";
    ASSERT_EQ(::mkdir(State.c_str(), 0700), 0);
    // A hundred gigabytes that take no room: a hole.
    const std::string Journal = State + "/last-batch.journal";
    WriteBytes(Journal, "");
    // Growing a file by truncate writes no data. The number is 64 bits wide because 100 << 30,
    // about 107 billion, does not fit in an int.
    ASSERT_EQ(::truncate(Journal.c_str(), std::int64_t{100} << 30), 0);
    const TJournalLoad Load = TJournalFile(State).Load();
    EXPECT_EQ(Load.Status, TJournalLoad::TStatus::SetAside);
    // This reason shows that the size was judged: the hole reads as zeros, and a look at its first
    // bytes would have given a different one.
    EXPECT_EQ(Load.Why, "it is larger than any batch writes");
    EXPECT_FALSE(FileExists(Journal));
}

// A journal that reads whole but that no batch could have written is set
// aside, never acted on: Undo would otherwise move or cut files that no
// batch touched.
TEST_F(JournalStateFolderTest, AJournalNoBatchCouldHaveWrittenIsSetAside) {
    // A real identity, borrowed for entries whose paths lead elsewhere. The song's 300 bytes of
    // audio alone exceed a tag's 128, so its size is no ground for refusal.
    const TFileIdentity File = IdentityAt(Song());
    const TID3v1Tag Tag = EmptyID3v1Tag();
    struct TCase {
        const char* Name;
        std::vector<std::string> ListBefore;
        TJournalEntry Entry;
        const char* Why;
    };
    TFileIdentity Small = File;
    // Less than the 128 bytes of a tag, so no file of this size can have one to write over.
    Small.Size = 100;
    // Each case breaks one rule and keeps the others, so the reason can be matched exactly. The
    // rename from /m/../etc/a to /m/../etc/b stays within one folder: a check for moves between
    // folders would let it through, and only the check of the path itself catches it.
    const TCase Cases[] = {
        {"a relative path listed",
         {"music/a.mp3"},
         TJournalEntry::Rename("/m/a.mp3", "/m/b.mp3", File, TNameRules::Posix),
         "it lists a path that is not absolute and plain"},
        {"a relative file",
         {"/m/a.mp3"},
         TJournalEntry::Rename("m/a.mp3", "m/b.mp3", File, TNameRules::Posix),
         "it names a file by a path that is not absolute and plain"},
        {"a move to another folder",
         {"/m/a.mp3"},
         TJournalEntry::Rename("/m/a.mp3", "/etc/a.mp3", File, TNameRules::Posix),
         "it moves a file to another folder"},
        {"a move by a path that climbs",
         {"/m/a.mp3"},
         TJournalEntry::Rename("/m/a.mp3", "/m/../etc/a.mp3", File, TNameRules::Posix),
         "it names a file by a path that is not absolute and plain"},
        {"a rename within a folder reached by climbing",
         {"/m/a.mp3"},
         TJournalEntry::Rename("/m/../etc/a", "/m/../etc/b", File, TNameRules::Posix),
         "it names a file by a path that is not absolute and plain"},
        {"a tag written to a file named with an empty part",
         {"/m/a.mp3"},
         TJournalEntry::TagWrite("/m//a.mp3", File, false, Tag, Tag),
         "it names a file by a path that is not absolute and plain"},
        {"a tag written over the end of a short file",
         {"/m/a.mp3"},
         TJournalEntry::TagWrite("/m/a.mp3", Small, false, Tag, Tag),
         "it writes over a tag a file of its size cannot hold"},
    };
    int N = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string State = Dir / ("state" + std::to_string(N++));
        ASSERT_EQ(::mkdir(State.c_str(), 0700), 0);
        // The class name is needed because the variable being declared hides the function of the
        // same name.
        TJournalBatch Batch = JournalStateFolderTest::Batch();
        Batch.ListBefore = Case.ListBefore;
        TJournalFile Made(State);
        // Create takes the entry without complaint, so the file is well formed and its sums are
        // right. It is the check on loading that must refuse it.
        Made.Create(Batch, {Case.Entry});
        Made.Finish(1);
        const TJournalLoad Load = TJournalFile(State).Load();
        EXPECT_EQ(Load.Status, TJournalLoad::TStatus::SetAside);
        EXPECT_EQ(Load.Why, Case.Why);
    }
    // What a batch writes is read.
    const std::string State = Dir / "sound";
    // The counterpart to the cases above: a check that refused everything would pass them all and
    // fail here. The tag write names /m/b.mp3, the name the rename before it gives, so a file
    // changed twice in one batch is accepted.
    ASSERT_EQ(::mkdir(State.c_str(), 0700), 0);
    TJournalFile Made(State);
    Made.Create(Batch(), {TJournalEntry::Rename("/m/a.mp3", "/m/b.mp3", File, TNameRules::Posix),
                          TJournalEntry::TagWrite("/m/b.mp3", File, false, Tag, Tag)});
    Made.Finish(2);
    EXPECT_EQ(TJournalFile(State).Load().Status, TJournalLoad::TStatus::Read);
}
