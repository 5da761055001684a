// Another program acts on the listed files in the gap between a check of
// Corvane's and its change: just before each call through the door in
// turn, it appends to every file, cuts every file short, or puts another
// file in every file's place. Whatever the moment, that program's work is
// never written over, cut back or moved, no file is filled with zeros
// unless the run says the file changed while it was written, no rename of
// its file is counted, and Undo takes back only what Corvane wrote.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "door/FaultInjection.h"
#include "door/RenameNoReplace.h"
#include "journal/BatchJournal.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Raw calls, outside the door: the other program's.
void AppendRaw(const std::string& Path, const std::string& Bytes) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_APPEND);
    if (Fd >= 0) {
        (void)!::write(Fd, Bytes.data(), Bytes.size());
        ::close(Fd);
    }
}

const std::string Theirs(100, 'z');
constexpr std::size_t CutTo = 100;

std::string Replacement(const std::string& Name) {
    return "another program's " + Name;
}

enum class TMeddle : std::uint8_t { Appends, CutsShort, Replaces };

const char* NameOf(TMeddle Meddle) {
    switch (Meddle) {
    case TMeddle::Appends:
        return "appends";
    case TMeddle::CutsShort:
        return "cuts short";
    case TMeddle::Replaces:
        break;
    }
    return "replaces";
}

// Files that end in a tag (written over) and files that do not (appended
// to); every name fits the first pattern.
class TWorld {
public:
    TTempDir Dir;
    std::string Songs = Dir / "songs";
    std::string State = Dir / "state";
    std::vector<std::string> Paths, Names;
    std::map<std::string, std::string> Before;
    TMediaInfoList List;

    TWorld() {
        ::mkdir(Songs.c_str(), 0755);
        Add("Band-Song.mp3", std::string(300, 'a') + TagBytes("Old", "Old", "Disc", "1999"));
        Add("Solo-Tune.mp3", std::string(4096, 'b'));
        Add("Duo-Air.mp3", std::string(330, 'c') + TagBytes("X", "Y", "Z"));
        Add("Trio-Hymn.mp3", std::string(260, 'd'));
        List.AddFiles(Paths);
        Plan = PlanTags(List, 0, TDiskCheck::Skip);
        Renames = PlanRenames(List, 1);
    }
    TTagPlan Plan;
    TRenamePlan Renames;
    std::string Now(std::size_t I) const {
        return FileExists(Paths[I]) ? ReadBytes(Paths[I]) : std::string();
    }
    // What the other program does, to every file at its listed path.
    void Meddle(TMeddle Meddle) const {
        for (std::size_t I = 0; I < Paths.size(); ++I) {
            if (!FileExists(Paths[I]))
                continue;
            if (Meddle == TMeddle::Appends) {
                AppendRaw(Paths[I], Theirs);
            } else if (Meddle == TMeddle::CutsShort) {
                (void)!::truncate(Paths[I].c_str(), CutTo);
            } else {
                WriteBytes(Paths[I] + ".new", Replacement(Names[I]));
                std::rename((Paths[I] + ".new").c_str(), Paths[I].c_str());
            }
        }
    }
    TBatchJournal::TUndoCount UndoFromDisk() const {
        TBatchJournal Journal;
        Journal.KeepIn(State);
        const auto Recovery = Journal.Recover();
        EXPECT_FALSE(Recovery.SetAside) << Recovery.Why;
        return Journal.Undo();
    }

private:
    void Add(const std::string& Name, const std::string& Bytes) {
        Paths.push_back(Songs + "/" + Name);
        Names.push_back(Name);
        Before[Name] = Bytes;
        WriteBytes(Paths.back(), Bytes);
    }
};

template <class TRun> struct TBatch {
    bool Started = false;
    TRun Run;
};

TBatch<TTagRun> Autoset(TWorld& World) {
    TBatch<TTagRun> Batch;
    TBatchJournal Journal;
    Journal.KeepIn(World.State);
    const TTagPlan& Plan = World.Plan;
    try {
        Journal.Begin(TBatchKind::Autoset, World.Paths);
    } catch (const std::exception&) {
        return Batch;
    }
    Batch.Started = true;
    Batch.Run = ApplyTagPlan(World.List, Plan, Journal, TGoOn());
    Journal.Finish();
    return Batch;
}

TBatch<TRenameRun> RenameFiles(TWorld& World) {
    TBatch<TRenameRun> Batch;
    TBatchJournal Journal;
    Journal.KeepIn(World.State);
    const TRenamePlan& Plan = World.Renames;
    try {
        Journal.Begin(TBatchKind::Rename, World.Paths);
    } catch (const std::exception&) {
        return Batch;
    }
    Batch.Started = true;
    Batch.Run = ApplyRenamePlan(World.List, Plan, Journal, TGoOn());
    Journal.Finish();
    return Batch;
}

// The record Autoset ID3 gives file I when it ends as Old does, as 128
// bytes, and the whole file so tagged.
std::string OurTag(const TWorld& World, std::size_t I, const std::string& Old) {
    TID3v1Tag End = EmptyID3v1Tag();
    const std::size_t Kept = std::min<std::size_t>(Old.size(), 128);
    std::memcpy(&End, Old.data() + Old.size() - Kept, Kept);
    const bool EndsInTag = EndsInID3v1Tag(static_cast<std::int64_t>(Old.size()), End);
    const TID3v1Tag New =
        StampedID3v1Tag(TagForFile(End, EndsInTag, World.Plan[I].Tag, World.Plan[I].Whole));
    return std::string(reinterpret_cast<const char*>(&New), 128);
}

std::string Tagged(const TWorld& World, std::size_t I, const std::string& Old) {
    const bool EndsInTag = Old.size() >= 128 && Old.compare(Old.size() - 128, 3, "TAG") == 0;
    return (EndsInTag ? Old.substr(0, Old.size() - 128) : Old) + OurTag(World, I, Old);
}

// Runs Operation with the other program acting just before call At, for
// every At until the operation makes no call At; with a Second fault at
// each of the few calls after it (the paths that read back and put back),
// when one is given. Check judges each run.
template <class F, class C>
void AtEveryGap(TMeddle Meddle, F&& Operation, C&& Check, const TFaultPlan* Second = nullptr) {
    int Tried = 0;
    for (std::uint64_t At = 1;; ++At) {
        bool Reached = false;
        for (std::uint64_t Then = At + 1; Then <= At + (Second ? 4 : 1); ++Then) {
            TWorld World;
            TFaultPlan Other{At, [&World, Meddle] { World.Meddle(Meddle); }};
            TFaultPlan Fault = Second ? *Second : TFaultPlan{};
            Fault.At = Then;
            bool Hit = false;
            std::uint64_t Calls = 0;
            auto Outcome = [&] {
                const auto Scope = Second ? std::make_unique<TFaultScope>(Other, Fault)
                                          : std::make_unique<TFaultScope>(Other);
                auto Result = Operation(World);
                Hit = Scope->Hit();
                Calls = Scope->Calls();
                return Result;
            }();
            Reached = Calls >= At;
            if (!Hit)
                continue;
            SCOPED_TRACE(std::string("another program ") + NameOf(Meddle) + " before call " +
                         std::to_string(At) +
                         (Second ? ", EIO at call " + std::to_string(Then) : ""));
            ++Tried;
            Check(World, Outcome);
            if (testing::Test::HasFailure())
                return;
        }
        if (!Reached)
            break;
    }
    EXPECT_GT(Tried, 10) << NameOf(Meddle);
}

// What each file may hold once the other program has appended to it: its
// bytes stay, wherever Corvane's record went: before them (written first),
// or after them (the file read anew, or the record put after them by the
// append).
void CheckAppended(const TWorld& World, const TBatch<TTagRun>& Batch) {
    int Ours = 0;
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string& Name = World.Names[I];
        const std::string& Old = World.Before.at(Name);
        const std::string Now = World.Now(I);
        const bool OursFirst = Now == Tagged(World, I, Old) + Theirs;
        const bool TheirsFirst = Now == Tagged(World, I, Old + Theirs);
        EXPECT_TRUE(Now == Old + Theirs || OursFirst || TheirsFirst)
            << Name << ": " << Batch.Run.Error;
        Ours += OursFirst || TheirsFirst;
    }
    EXPECT_LE(Batch.Run.Processed, Ours) << "counted only where the disk holds it";
    World.UndoFromDisk();
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string& Name = World.Names[I];
        const std::string& Old = World.Before.at(Name);
        const std::string Now = World.Now(I);
        // Undo takes back Corvane's 128 bytes only, never the others'.
        EXPECT_TRUE(Now == Old + Theirs || Now == Tagged(World, I, Old) + Theirs)
            << Name << " after undo";
    }
}

void CheckCutShort(const TWorld& World, const TBatch<TTagRun>& Batch) {
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string& Name = World.Names[I];
        const std::string& Old = World.Before.at(Name);
        const std::string Now = World.Now(I);
        const std::string Cut = Old.substr(0, CutTo);
        const bool Said = Batch.Run.StoppedAt == World.Paths[I] &&
                          Batch.Run.Error.find("changed while it was written") != std::string::npos;
        // Filled back with zeros to where the tag was: only as the run says.
        const std::string Filled = Cut + std::string(Old.size() - 128 - CutTo, '\0') +
                                   Tagged(World, I, Old).substr(Old.size() - 128);
        EXPECT_TRUE(Now == Cut || Now == Tagged(World, I, Cut) || (Said && Now == Filled))
            << Name << ": " << Batch.Run.Error;
    }
    World.UndoFromDisk();
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string& Old = World.Before.at(World.Names[I]);
        const std::string Now = World.Now(I);
        EXPECT_EQ(Now.substr(0, CutTo), Old.substr(0, CutTo)) << World.Names[I];
        EXPECT_TRUE(Now.size() == CutTo || Now.size() == Old.size()) << World.Names[I];
    }
}

// Another program's file in a listed file's place is never written to,
// renamed or taken back.
void CheckReplacedUntouched(const TWorld& World) {
    for (std::size_t I = 0; I < World.Paths.size(); ++I)
        EXPECT_EQ(World.Now(I), Replacement(World.Names[I])) << World.Names[I];
}

void CheckReplacedTags(const TWorld& World, const TBatch<TTagRun>&) {
    CheckReplacedUntouched(World);
    World.UndoFromDisk();
    CheckReplacedUntouched(World);
}

void CheckReplacedRenames(const TWorld& World, const TBatch<TRenameRun>& Batch) {
    int Moved = 0;
    std::vector<bool> Replaced(World.Paths.size());
    for (std::size_t I = 0; I < World.Paths.size(); ++I) {
        const std::string& Name = World.Names[I];
        const std::string& New = World.Renames[I].NewPath;
        const bool Renamed = World.Renames[I].Action == TRenameAction::Rename && FileExists(New);
        if (Renamed) {
            EXPECT_EQ(ReadBytes(New), World.Before.at(Name)) << New;
            ++Moved;
        }
        // The other program's file stays under the name it gave it; only a
        // file renamed before it came leaves the name free.
        Replaced[I] = FileExists(World.Paths[I]);
        if (Replaced[I] || !Renamed) {
            EXPECT_EQ(World.Now(I), Replacement(Name)) << Name;
        }
    }
    EXPECT_EQ(Batch.Run.Renamed, Moved) << "the count is the disk's";
    for (const std::string& Notice : Batch.Run.Notices)
        EXPECT_NE(Notice.find("that file was put back"), std::string::npos) << Notice;
    World.UndoFromDisk();
    for (std::size_t I = 0; I < World.Paths.size(); ++I)
        EXPECT_EQ(World.Now(I),
                  Replaced[I] ? Replacement(World.Names[I]) : World.Before.at(World.Names[I]))
            << World.Names[I] << " after undo";
}

// Under a second fault, what is asked is that nothing of the other
// program's is lost: its bytes stay in every file, its files exist.
void CheckTheirsKept(const TWorld& World, const TBatch<TTagRun>&) {
    for (std::size_t I = 0; I < World.Paths.size(); ++I)
        EXPECT_NE(World.Now(I).find(Theirs), std::string::npos) << World.Names[I];
    World.UndoFromDisk();
    for (std::size_t I = 0; I < World.Paths.size(); ++I)
        EXPECT_NE(World.Now(I).find(Theirs), std::string::npos) << World.Names[I] << " after undo";
}

void CheckNothingLost(const TWorld& World, const TBatch<TRenameRun>&) {
    auto Check = [&World](const char* When) {
        std::multiset<std::string> Held;
        for (const auto& [Name, Bytes] : SnapshotFolder(World.Songs))
            Held.insert(Bytes);
        std::size_t Known = 0;
        for (const std::string& Name : World.Names) {
            // The other program's file, where it made one, and the listed
            // file, unless that program's rename replaced it; nothing twice.
            const std::size_t Other = Held.count(Replacement(Name));
            const std::size_t Ours = Held.count(World.Before.at(Name));
            EXPECT_TRUE(Other <= 1 && Ours <= 1 && Other + Ours >= 1) << Name << When;
            Known += Other + Ours;
        }
        EXPECT_EQ(Held.size(), Known) << "no file made" << When;
    };
    Check("");
    World.UndoFromDisk();
    Check(" after undo");
}

const TFaultPlan SecondEIO{0, TFault::Fail, EIO};

} // namespace

TEST(AnotherProgram, AppendingMeanwhileKeepsItsBytesAndUndoTakesOnlyOurs) {
    AtEveryGap(TMeddle::Appends, Autoset, CheckAppended);
    AtEveryGap(TMeddle::Appends, Autoset, CheckTheirsKept, &SecondEIO);
}

TEST(AnotherProgram, CuttingAFileShortMeanwhileIsNeverFilledBackUnsaid) {
    AtEveryGap(TMeddle::CutsShort, Autoset, CheckCutShort);
}

TEST(AnotherProgram, AFileReplacedMeanwhileIsNeitherWrittenNorRenamed) {
    AtEveryGap(TMeddle::Replaces, Autoset, CheckReplacedTags);
    AtEveryGap(TMeddle::Replaces, RenameFiles, CheckReplacedRenames);
    AtEveryGap(TMeddle::Replaces, RenameFiles, CheckNothingLost, &SecondEIO);
}

// Where the file system can neither refuse to replace nor link, the new
// name is claimed before the rename: a name another program takes at any
// moment is never replaced, and no claim is left behind.
TEST(AnotherProgram, TheLastResortRenameNeverReplacesANameTakenMeanwhile) {
    int Tried = 0;
    for (std::uint64_t At = 3;; ++At) {
        TTempDir Dir;
        const std::string From = Dir / "a.mp3", To = Dir / "b.mp3";
        WriteBytes(From, "ours");
        bool Took = false;
        auto Take = [&] {
            const int Fd = ::open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if ((Took = Fd >= 0)) {
                (void)!::write(Fd, "theirs", 6);
                ::close(Fd);
            }
        };
        bool Renamed = false, Hit = false;
        {
            const TFaultScope Scope(
                {{1, TFault::Fail, EINVAL}, {2, TFault::Fail, EPERM}, {At, Take}});
            Renamed = RenameNoReplace(From, To, TNameRules::Posix);
            Hit = Scope.Hit();
        }
        if (!Hit)
            break;
        SCOPED_TRACE("the name taken before call " + std::to_string(At));
        ++Tried;
        const TFolderSnapshot After = SnapshotFolder(Dir.Path());
        if (Took) {
            EXPECT_FALSE(Renamed);
            EXPECT_EQ(After, (TFolderSnapshot{{"a.mp3", "ours"}, {"b.mp3", "theirs"}}));
        } else {
            // Ours, or the claim, was there first: the other program's
            // create found the name taken.
            EXPECT_TRUE(Renamed);
            EXPECT_EQ(After, (TFolderSnapshot{{"b.mp3", "ours"}}));
        }
    }
    EXPECT_GE(Tried, 4);
}
