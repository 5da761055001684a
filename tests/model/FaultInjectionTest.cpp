// Every call through the door to the file system fails in turn, as a sick
// disk would fail it: with EIO, ENOSPC or EACCES, by a short write, or by
// a call that did its work and then reported an error (a close whose data
// went out). For Rename Files, Autoset ID3, the editor's save and Undo,
// over a small list of mixed files, the fault is moved from the first call
// on until the operation completes with no call left to fail. After every
// run no file is lost or renamed outside the plan, every tag is wholly old
// or wholly new, the counts and messages say what the disk holds, and the
// journal on disk takes back every file to its original bytes.

#include "door/FaultInjection.h"
#include "MediaInfoList.h"
#include "TestFiles.h"
#include "journal/BatchJournal.h"
#include "journal/History.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"
#include "tags/TagWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

namespace {

struct TFaultKind {
    const char* Name;
    TFault Kind;
    int Error;
};

const TFaultKind Kinds[] = {
    {"EIO", TFault::Fail, EIO},
    {"ENOSPC", TFault::Fail, ENOSPC},
    {"EACCES", TFault::Fail, EACCES},
    {"short write, then EIO", TFault::ShortWrite, EIO},
    {"EIO after the call did its work", TFault::FailAfterDone, EIO},
};

using TFiles = TFolderSnapshot;

// The names whose bytes differ between two folders, for a message that
// says where without printing every byte.
std::string Differences(const TFiles& A, const TFiles& B) {
    std::string Names;
    for (const auto& [Name, Bytes] : A)
        if (!B.count(Name) || B.at(Name) != Bytes)
            Names += " " + Name;
    for (const auto& [Name, Bytes] : B)
        if (!A.count(Name))
            Names += " +" + Name;
    return Names.empty() ? "none" : Names;
}

// A small list of mixed files: a tagged file, untagged ones (one shorter
// than a tag, one a whole block long), a ".wma", a name that fits no
// pattern, and a file whose name is taken by another.
class TWorld {
public:
    TTempDir Dir;
    std::string Songs = Dir / "songs";
    std::string State = Dir / "state";
    std::vector<std::string> Paths;
    TFiles Before;
    TMediaInfoList List;

    TWorld() {
        ::mkdir(Songs.c_str(), 0755);
        Add("Band - Song.mp3",
            std::string(300, 'a') + TagBytes("Song", "Band", "Disc", "1999", "c", 5));
        Add("Solo-Tune.mp3", std::string(4096, 'b'));
        Add("Misfit.mp3", std::string(200, 'c') + TagBytes("X", "Y", "Z"));
        Add("Other-Name.wma", std::string(250, 'd'));
        Add("Short-One.mp3", std::string(50, 'e'));
        Add("Taken-Here.mp3", std::string(280, 'f') + TagBytes("Song", "Band", ""));
        Add("Last-Song.mp3", std::string(310, 'g') + TagBytes("New", "Name", ""));
        Before = Files();
        List.AddFiles(Paths);
    }
    std::string operator/(const std::string& Name) const { return Songs + "/" + Name; }
    TFiles Files() const { return SnapshotFolder(Songs); }
    // Takes back the last batch as the program would after a restart:
    // from the journal on disk.
    TBatchJournal::TUndoCount UndoFromDisk(bool* Read = nullptr, bool* Offered = nullptr) const {
        TBatchJournal Journal;
        Journal.KeepIn(State);
        const auto Recovery = Journal.Recover();
        if (Read)
            *Read = !Recovery.Unreadable;
        if (Offered)
            *Offered = Journal.HasChanges();
        EXPECT_FALSE(Recovery.SetAside) << Recovery.Why;
        return Journal.Undo();
    }

private:
    void Add(const std::string& Name, const std::string& Bytes) {
        WriteBytes(*this / Name, Bytes);
        Paths.push_back(*this / Name);
    }
};

std::string NameOf(const std::string& Path) {
    return Path.substr(Path.rfind('/') + 1);
}

std::string ExpectedTagged(const std::string& Old, const TID3v1Tag& Planned) {
    TID3v1Tag End = EmptyID3v1Tag();
    const std::size_t Kept = std::min<std::size_t>(Old.size(), 128);
    std::memcpy(&End, Old.data() + Old.size() - Kept, Kept);
    const bool EndsInTag = EndsInID3v1Tag(static_cast<std::int64_t>(Old.size()), End);
    const TID3v1Tag New = StampedID3v1Tag(TagForFile(End, EndsInTag, Planned));
    const std::string Tag(reinterpret_cast<const char*>(&New), 128);
    return EndsInTag ? Old.substr(0, Old.size() - 128) + Tag : Old + Tag;
}

// Runs Operation with the fault of Kind at every call in turn, until one
// run ends before that call; Prepare readies each world without a fault,
// Check judges each run. The number of fault points tried.
template <class P, class F, class C>
int EveryCall(const TFaultKind& Kind, P&& Prepare, F&& Operation, C&& Check) {
    int Tried = 0;
    for (std::uint64_t At = 1;; ++At) {
        TWorld World;
        Prepare(World);
        bool Hit = false;
        auto Outcome = [&] {
            const TFaultScope Fault({At, Kind.Kind, Kind.Error});
            auto Result = Operation(World);
            Hit = Fault.Hit();
            return Result;
        }();
        if (!Hit && Kind.Kind != TFault::ShortWrite)
            break;
        if (!Hit && At > 400)
            break;
        SCOPED_TRACE(std::string(Kind.Name) + " at call " + std::to_string(At));
        Tried += Hit;
        const auto* Result = testing::UnitTest::GetInstance()->current_test_info()->result();
        const int Before = Result->total_part_count();
        Check(World, Outcome);
        if (Result->total_part_count() > Before)
            break; // one failing call tells enough
    }
    return Tried;
}

int FaultPoints = 0;

// The count is told once the whole suite has run.
class TFaultReport : public testing::Environment {
public:
    void TearDown() override {
        if (FaultPoints > 0)
            std::printf("fault points tried: %d\n", FaultPoints);
    }
};
[[maybe_unused]] testing::Environment* const Report =
    testing::AddGlobalTestEnvironment(new TFaultReport);

void NoPreparation(TWorld&) {}

// Tries every kind of fault at every call of Operation; each kind must
// find calls to fail.
template <class P, class F, class C> void AtEveryCall(P&& Prepare, F&& Operation, C&& Check) {
    for (const TFaultKind& Kind : Kinds) {
        const int Tried = EveryCall(Kind, Prepare, Operation, Check);
        // An operation may make no write of its own for a short one to cut.
        EXPECT_TRUE(Tried > 0 || Kind.Kind == TFault::ShortWrite) << Kind.Name;
        FaultPoints += Tried;
    }
}

// A second fault at each of the few calls after the first, the calls that
// mend what the first one did: a rename's way around a file system that
// cannot refuse to replace, a tag's old end put back.
template <class F, class C>
void FirstThenSecond(const TFaultKind& First, std::initializer_list<TFaultKind> Seconds,
                     F&& Operation, C&& Check) {
    constexpr std::uint64_t Following = 4;
    int Tried = 0;
    for (std::uint64_t At = 1;; ++At) {
        for (std::uint64_t Then = At + 1; Then <= At + Following; ++Then)
            for (const TFaultKind& Second : Seconds) {
                TWorld World;
                bool Hit = false;
                std::uint64_t Calls = 0;
                auto Outcome = [&] {
                    const TFaultScope Fault({At, First.Kind, First.Error},
                                            {Then, Second.Kind, Second.Error});
                    auto Result = Operation(World);
                    Hit = Fault.Hit();
                    Calls = Fault.Calls();
                    return Result;
                }();
                if (Calls < At) { // done before the first fault's call
                    EXPECT_GT(Tried, 0) << First.Name << ": no second fault was ever made";
                    FaultPoints += Tried;
                    return;
                }
                if (!Hit)
                    continue;
                SCOPED_TRACE(std::string(First.Name) + " at call " + std::to_string(At) + ", " +
                             Second.Name + " at call " + std::to_string(Then));
                ++Tried;
                Check(World, Outcome);
                if (testing::Test::HasFailure())
                    return;
            }
    }
}

// A batch as the window runs it: planned, journaled, carried out.
template <class TPlan, class TRun> struct TBatchOutcome {
    bool Started = false;
    bool UndoOffered = false;
    TPlan Plan;
    TRun Run;
};
using TRenameOutcome = TBatchOutcome<TRenamePlan, TRenameRun>;
using TTagOutcome = TBatchOutcome<TTagPlan, TTagRun>;

template <class TOutcome, class TApply>
TOutcome RunBatch(TWorld& World, TBatchKind Kind, decltype(TOutcome::Plan) Plan, TApply Apply) {
    TOutcome Outcome;
    TBatchJournal Journal;
    Journal.KeepIn(World.State);
    Outcome.Plan = std::move(Plan);
    try {
        Journal.Begin(Kind, World.Paths);
    } catch (const std::exception&) {
        return Outcome;
    }
    Outcome.Started = true;
    Outcome.Run = Apply(World.List, Outcome.Plan, Journal, TGoOn(), TProgress());
    Journal.Finish();
    Outcome.UndoOffered = Journal.HasChanges();
    return Outcome;
}

TRenameOutcome RenameFiles(TWorld& World) {
    return RunBatch<TRenameOutcome>(World, TBatchKind::Rename, PlanRenames(World.List, 0),
                                    ApplyRenamePlan);
}

TTagOutcome Autoset(TWorld& World) {
    return RunBatch<TTagOutcome>(World, TBatchKind::Autoset,
                                 PlanTags(World.List, 0, TDiskCheck::Skip), ApplyTagPlan);
}

void CheckRenames(const TWorld& World, const TRenameOutcome& Outcome) {
    const TFiles After = World.Files();
    // Every file is where it was or where the plan sends it, and nowhere
    // else; no file is made or lost.
    int Moved = 0;
    ASSERT_EQ(After.size(), World.Before.size());
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string Old = NameOf(World.Paths[I]);
        const TRenameStep& Step = Outcome.Plan[I];
        const bool There = After.count(Old) && After.at(Old) == World.Before.at(Old);
        const std::string New = Step.NewPath.empty() ? "" : NameOf(Step.NewPath);
        const bool Gone = Step.Action == TRenameAction::Rename && !There && After.count(New) &&
                          After.at(New) == World.Before.at(Old);
        EXPECT_TRUE(There || Gone) << Old;
        Moved += Gone;
    }
    if (!Outcome.Started) {
        EXPECT_EQ(Moved, 0) << "a batch that did not start changed nothing";
        return;
    }
    EXPECT_EQ(Outcome.Run.Renamed, Moved) << "the count is the disk's";
    for (const std::string& Path : Outcome.Run.ListAfter)
        EXPECT_TRUE(After.count(NameOf(Path))) << Path;
    EXPECT_EQ(Outcome.UndoOffered, Moved > 0);
    bool Offered = false;
    const auto Undone = World.UndoFromDisk(nullptr, &Offered);
    EXPECT_EQ(Offered, Moved > 0) << "after a restart";
    EXPECT_EQ(Undone.Failed, 0);
    EXPECT_EQ(Undone.Undone, Moved);
    EXPECT_EQ(Differences(World.Files(), World.Before), "none") << "undo takes every file back";
}

// Torn: a tag may be left neither old nor new when a second fault kept the
// first one's mending from being done, or its outcome from being read
// back; the run then says so.
enum class TTorn : std::uint8_t { Never, WhenSaid };

void CheckTagsThat(TTorn Torn, const TWorld& World, const TTagOutcome& Outcome) {
    const TFiles After = World.Files();
    ASSERT_EQ(After.size(), World.Before.size());
    int Written = 0;
    bool Stopped = false;
    const bool Unsure = Outcome.Run.Error.find("could not be put back") != std::string::npos ||
                        Outcome.Run.Error.find("not sure") != std::string::npos ||
                        Outcome.Run.Error.find("could not be read") != std::string::npos;
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string Name = NameOf(World.Paths[I]);
        const std::string& Old = World.Before.at(Name);
        const bool Fits = Outcome.Plan[I].Fits;
        const bool New = Fits && After.at(Name) == ExpectedTagged(Old, Outcome.Plan[I].Tag);
        const bool SaidUnsure =
            Torn == TTorn::WhenSaid && Unsure && Outcome.Run.StoppedAt == World.Paths[I];
        EXPECT_TRUE(New || After.at(Name) == Old || SaidUnsure)
            << Name << ": neither wholly old nor wholly new; " << Outcome.Run.Error;
        // The files written are those before the stop, in list order.
        EXPECT_FALSE(New && Stopped) << Name << " written after the run stopped";
        if ((Fits && !New) || SaidUnsure)
            Stopped = true;
        // A file the run could not read back is not counted, whatever it
        // holds: the run says it does not know.
        Written += New && !SaidUnsure;
    }
    if (!Outcome.Started) {
        EXPECT_EQ(Written, 0);
        return;
    }
    EXPECT_EQ(Outcome.Run.Processed, Written) << "the count is the disk's";
    EXPECT_EQ(!Outcome.Run.Error.empty(), Stopped) << Outcome.Run.Error;
    const bool Changed = Differences(After, World.Before) != "none";
    EXPECT_EQ(Outcome.UndoOffered, Changed);
    bool Offered = false;
    const auto Undone = World.UndoFromDisk(nullptr, &Offered);
    EXPECT_EQ(Offered, Changed) << "after a restart";
    EXPECT_EQ(Undone.Failed, 0);
    EXPECT_EQ(Differences(World.Files(), World.Before), "none") << "undo takes every file back";
}

void CheckTags(const TWorld& World, const TTagOutcome& Outcome) {
    CheckTagsThat(TTorn::Never, World, Outcome);
}

} // namespace

TEST(FaultInjection, RenameFilesKeepsEveryFileAndTellsTheTruth) {
    AtEveryCall(NoPreparation, RenameFiles, CheckRenames);
}

TEST(FaultInjection, AutosetLeavesEveryTagWhollyOldOrWhollyNew) {
    AtEveryCall(NoPreparation, Autoset, CheckTags);
}

// The way around a file system that cannot refuse to replace (link, then
// unlink) meets a second fault in each of its calls: no file is lost, and
// no file taken by another name is replaced.
TEST(FaultInjection, RenamesAroundAFileSystemWithoutNoReplaceKeepEveryFile) {
    FirstThenSecond({"EINVAL", TFault::Fail, EINVAL},
                    {{"EIO", TFault::Fail, EIO},
                     {"EIO after the call did its work", TFault::FailAfterDone, EIO},
                     {"EPERM", TFault::Fail, EPERM}},
                    RenameFiles, CheckRenames);
}

// A tag write that fails part way, and then fails again as its old end is
// put back, says so; Undo is offered for it, also after a restart, and
// takes the file back to its bytes.
TEST(FaultInjection, ATagLeftTornByTwoFaultsIsSaidAndTakenBack) {
    auto Check = [](const TWorld& World, const TTagOutcome& Outcome) {
        CheckTagsThat(TTorn::WhenSaid, World, Outcome);
    };
    for (const TFaultKind& First : {Kinds[3], Kinds[4]})
        FirstThenSecond(First, {{"EIO", TFault::Fail, EIO}}, Autoset, Check);
}

TEST(FaultInjection, TheEditorsSaveIsWhollyDoneOrWhollyNotAndSaysWhich) {
    struct TSave {
        bool Written;
        std::string Error;
    };
    auto Save = [](TWorld& World) {
        const TMediaInfo& Entry = *World.List.GetItem(0);
        TID3v1Tag Tag = Entry.Tag();
        // Both ends of the record change, so that half a write shows.
        StrToTagField("Edited", Tag.Title);
        Tag.Genre = 77;
        TTagWriter Writer;
        const bool Written =
            Writer.Open(Entry.FileName(), Entry.Identity(), TIdentityCheck::Unchanged) &&
            Writer.Write(Tag) == TTagWriter::TOutcome::Written;
        return TSave{Written, Writer.Error()};
    };
    auto Check = [](const TWorld& World, const TSave& Outcome) {
        const std::string Name = NameOf(World.Paths[0]);
        const std::string Now = ReadBytes(World.Paths[0]);
        const std::string& Old = World.Before.at(Name);
        std::string New = Old;
        New.replace(Old.size() - 125, 6, "Edited");
        New.back() = 77;
        EXPECT_TRUE(Now == Old || Now == New);
        EXPECT_EQ(Outcome.Written, Now == New);
        EXPECT_EQ(Outcome.Error.empty(), Outcome.Written) << Outcome.Error;
        if (!Outcome.Written) {
            EXPECT_EQ(Outcome.Error.rfind("Error writing to file: ", 0), 0u) << Outcome.Error;
        }
    };
    AtEveryCall(NoPreparation, Save, Check);
}

// Undo under faults takes back what it can, names what it cannot, leaves
// no file half taken back, and a later undo takes back the rest.
TEST(FaultInjection, UndoTakesBackWhatItCanAndNamesTheRest) {
    for (const bool Renames : {true, false}) {
        SCOPED_TRACE(Renames ? "after Rename Files" : "after Autoset ID3");
        TFiles Left;
        // The batch itself runs without a fault: only the undo meets them.
        auto Batch = [Renames, &Left](TWorld& World) {
            if (Renames)
                RenameFiles(World);
            else
                Autoset(World);
            Left = World.Files();
        };
        auto Undo = [](TWorld& World) {
            bool Read = false;
            auto Count = World.UndoFromDisk(&Read);
            return std::pair(Read, Count);
        };
        auto Check = [&Left](const TWorld& World,
                             const std::pair<bool, TBatchJournal::TUndoCount>& Outcome) {
            const auto& [Read, Count] = Outcome;
            const TFiles After = World.Files();
            ASSERT_EQ(After.size(), World.Before.size());
            // Each file as it was, or as the batch left it: never half way.
            for (const auto& [Name, Bytes] : After) {
                const bool Restored = World.Before.count(Name) && World.Before.at(Name) == Bytes;
                EXPECT_TRUE(Restored || (Left.count(Name) && Left.at(Name) == Bytes)) << Name;
            }
            int Changed = 0;
            for (const auto& [Name, Bytes] : Left)
                Changed += !World.Before.count(Name) || World.Before.at(Name) != Bytes;
            // A journal the disk would not give is left for the next start.
            EXPECT_EQ(Count.Undone + Count.Failed, Read ? Changed : 0);
            // The files named are exactly those still as the batch left them.
            EXPECT_EQ(static_cast<int>(Count.NotUndone.size()), Count.Failed);
            for (const auto& [Path, Why] : Count.NotUndone) {
                const std::string Name = NameOf(Path);
                EXPECT_TRUE(After.count(Name) && Left.count(Name) &&
                            After.at(Name) == Left.at(Name) &&
                            (!World.Before.count(Name) || World.Before.at(Name) != After.at(Name)))
                    << Path << ": " << Why;
            }
            // What was left is taken back by the next undo.
            EXPECT_EQ(World.UndoFromDisk().Failed, 0);
            EXPECT_EQ(Differences(World.Files(), World.Before), "none");
        };
        AtEveryCall(Batch, Undo, Check);
    }
}

// The history's undo and redo under a fault at every call: each file stays
// wholly as it was or wholly as the change left it, and whatever the fault
// left in effect is taken back after a restart.
TEST(FaultInjection, TheHistoryTakesBackAndMakesAgainWhollyOrNotAtAll) {
    for (const bool Renames : {true, false}) {
        for (const bool Redo : {false, true}) {
            SCOPED_TRACE(std::string(Renames ? "Rename Files" : "Autoset ID3") +
                         (Redo ? ", made again" : ", taken back"));
            std::unique_ptr<THistory> History;
            TFiles Left;
            // Without a fault: the batch in a history, and, for a redo, its undo.
            auto Prepare = [&](TWorld& World) {
                History = std::make_unique<THistory>();
                History->Open(World.State);
                TBatchJournal Journal;
                History->BeginChange(Journal);
                Journal.Begin(Renames ? TBatchKind::Rename : TBatchKind::Autoset, World.Paths);
                if (Renames)
                    ApplyRenamePlan(World.List, PlanRenames(World.List, 0), Journal, TGoOn());
                else
                    ApplyTagPlan(World.List, PlanTags(World.List, 0, TDiskCheck::Skip), Journal,
                                 TGoOn());
                Journal.Finish();
                History->EndChange(Journal);
                Left = World.Files();
                if (Redo) {
                    std::vector<std::string> After;
                    History->Undo(History->NextUndo(), After);
                }
            };
            auto Act = [&](TWorld&) {
                std::vector<std::string> After;
                const int Index = Redo ? History->NextRedo() : History->NextUndo();
                return Index < 0 ? TBatchJournal::TUndoCount{}
                       : Redo    ? History->Redo(Index, After)
                                 : History->Undo(Index, After);
            };
            auto Check = [&](const TWorld& World, const TBatchJournal::TUndoCount& Count) {
                const TFiles After = World.Files();
                ASSERT_EQ(After.size(), World.Before.size());
                for (const auto& [Name, Bytes] : After) {
                    const bool AsBefore =
                        World.Before.count(Name) && World.Before.at(Name) == Bytes;
                    const bool AsLeft = Left.count(Name) && Left.at(Name) == Bytes;
                    EXPECT_TRUE(AsBefore || AsLeft) << Name << " is half way";
                }
                EXPECT_EQ(static_cast<int>(Count.NotUndone.size()), Count.Failed);
                // A restart, and every change still in effect taken back.
                History.reset();
                THistory Again;
                Again.Open(World.State);
                for (int I = static_cast<int>(Again.Changes().size()) - 1; I >= 0; --I) {
                    if (Again.Changes()[static_cast<std::size_t>(I)].State ==
                        THistory::TState::TakenBack)
                        continue;
                    std::vector<std::string> Paths;
                    EXPECT_EQ(Again.Undo(I, Paths).Failed, 0);
                }
                EXPECT_EQ(Differences(World.Files(), World.Before), "none");
            };
            AtEveryCall(Prepare, Act, Check);
        }
    }
}
