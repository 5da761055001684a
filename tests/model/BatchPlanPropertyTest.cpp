// The plan of a batch never lies. Random lists are made twice, in two
// folders alike to the byte: one is planned and carried out, the other run
// file by file as the operations ran before they were planned, each file
// asking the disk in turn. Every row's verdict must be what happened to that
// file, the counts must be the run's, and the two folders must end alike.

#include "MediaInfoList.h"
#include "PlannedNames.h"
#include "TestFiles.h"
#include "door/FileHandle.h"
#include "door/RenameNoReplace.h"
#include "journal/BatchJournal.h"
#include "names/NamePatterns.h"
#include "plans/FolderView.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"
#include "tags/TagFile.h"
#include "tags/TagWriter.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string Audio(300, '\x11');

// What a folder holds: each name with its bytes, and which names are links
// of one file.
struct TTree {
    std::map<std::string, std::string> Files;
    std::set<std::set<std::string>> Links;
    bool operator==(const TTree&) const = default;
};

TTree ReadTree(const std::string& Root) {
    TTree Tree;
    std::map<ino_t, std::set<std::string>> ByInode;
    std::vector<std::string> Folders{""};
    while (!Folders.empty()) {
        const std::string Rel = Folders.back();
        Folders.pop_back();
        DIR* D = ::opendir((Root + "/" + Rel).c_str());
        while (const dirent* E = D ? ::readdir(D) : nullptr) {
            const std::string Name = E->d_name;
            if (Name == "." || Name == "..")
                continue;
            const std::string Path = Rel.empty() ? Name : Rel + "/" + Name;
            struct stat Info;
            ::lstat((Root + "/" + Path).c_str(), &Info);
            if (S_ISDIR(Info.st_mode)) {
                Folders.push_back(Path);
            } else {
                Tree.Files[Path] = ReadBytes(Root + "/" + Path);
                ByInode[Info.st_ino].insert(Path);
            }
        }
        if (D)
            ::closedir(D);
    }
    for (auto& [Inode, Names] : ByInode)
        if (Names.size() > 1)
            Tree.Links.insert(Names);
    return Tree;
}

// One random case, laid out alike below any root.
struct TCase {
    struct TFile {
        std::string Path; // relative
        std::string Bytes;
        std::string LinkOf; // made as a hard link of this path instead
    };
    std::vector<TFile> Files;
    std::vector<std::string> Listed;   // relative paths, in list order
    std::vector<std::string> Vanished; // removed after listing
    std::vector<std::string> Protected;
    int Pattern = 0;
    // The code page the list reads its tags in: chosen, or detected.
    std::optional<TCodePage> CodePage;

    void Lay(const std::string& Root) const {
        for (const char* Folder : {"f", "g", "ro"})
            ::mkdir((Root + "/" + Folder).c_str(), 0755);
        for (const TFile& F : Files)
            if (F.LinkOf.empty())
                WriteBytes(Root + "/" + F.Path, F.Bytes);
            else
                ASSERT_EQ(::link((Root + "/" + F.LinkOf).c_str(), (Root + "/" + F.Path).c_str()),
                          0);
    }
};

TCase RandomCase(std::mt19937& Random) {
    auto Pick = [&Random](const std::vector<std::string>& From) {
        return From[Random() % From.size()];
    };
    // "Kino" and "Zvezda" in Windows-1251, and a Cyrillic name in UTF-8.
    const std::vector<std::string> Words{
        "A", "B", "a", "T", "", "x", "\xCA\xE8\xED\xEE", "\xC7\xE2\xE5\xE7\xE4\xE0"};
    auto RandomTag = [&]() -> std::string {
        switch (Random() % 5) {
        case 0:
            return ""; // no tag
        case 1:
            return TagBytes("", "", Pick(Words)); // nothing a name could use
        default:
            return TagBytes(Pick(Words), Pick(Words), Pick(Words));
        }
    };
    const std::vector<std::string> Bases{"A-B",
                                         "B-A",
                                         "a-b",
                                         "A-T",
                                         "T",
                                         "B",
                                         "-A",
                                         "A-B-T",
                                         "x",
                                         "A-x",
                                         "T-A",
                                         "B-T",
                                         "\xD0\x9A\xD0\xB8\xD0\xBD\xD0\xBE-A"};
    const std::vector<std::string> Folders{"f", "f", "g", "ro"};
    TCase C;
    C.Pattern = static_cast<int>(Random() % 5);
    switch (Random() % 3) {
    case 0:
        break; // Automatic
    case 1:
        C.CodePage = TCodePage::Windows1251;
        break;
    default:
        C.CodePage = TCodePage::Windows1252; // cannot hold a Cyrillic name
        break;
    }
    std::set<std::string> Taken;
    const int Count = 4 + static_cast<int>(Random() % 14);
    for (int I = 0; I < Count; ++I) {
        std::string Ext = Random() % 8 == 0 ? ".wma" : Random() % 5 == 0 ? ".MP3" : ".mp3";
        const std::string Path = Pick(Folders) + "/" + Pick(Bases) + Ext;
        if (!Taken.insert(Path).second)
            continue;
        TCase::TFile File{Path, Audio + (Ext == ".wma" ? "" : RandomTag()), ""};
        // Now and then another name of a file already made.
        if (!C.Files.empty() && Random() % 7 == 0) {
            const TCase::TFile& Other = C.Files[Random() % C.Files.size()];
            if (Other.LinkOf.empty() && Other.Path.substr(0, 2) == Path.substr(0, 2))
                File.LinkOf = Other.Path;
        }
        C.Files.push_back(File);
        // Most files are listed, some twice; the others only take names.
        if (Random() % 5 != 0)
            C.Listed.push_back(Path);
        if (Random() % 12 == 0)
            C.Listed.push_back(Path);
    }
    for (const std::string& Path : C.Listed)
        if (Random() % 15 == 0)
            C.Vanished.push_back(Path);
    if (Random() % 3 == 0)
        C.Protected.push_back("ro");
    if (!C.Files.empty() && Random() % 6 == 0)
        C.Protected.push_back(C.Files[Random() % C.Files.size()].Path);
    return C;
}

struct TWorld {
    TTempDir Dir;
    TMediaInfoList List;
    std::vector<std::unique_ptr<TWriteProtect>> Guards;

    explicit TWorld(const TCase& C) {
        C.Lay(Dir.Path());
        std::vector<std::string> Paths;
        for (const std::string& Rel : C.Listed)
            Paths.push_back(Dir / Rel);
        List.AddFiles(Paths);
        List.ChooseCodePage(C.CodePage);
        List.DetectCodePage();
        for (const std::string& Rel : C.Vanished)
            ::unlink((Dir / Rel).c_str());
        for (const std::string& Rel : C.Protected)
            Guards.push_back(std::make_unique<TWriteProtect>(Dir / Rel));
    }
};

enum class TOutcome { Changed, Kept, Failed, Untouched };

// "Rename Files" as it ran before it was planned: every file asks the disk.
std::vector<TOutcome> RenameOneByOne(const TMediaInfoList& List, int Pattern, int& Renamed,
                                     int& Failed) {
    std::vector<TOutcome> Outcomes;
    for (int I = 0; I < List.Count(); ++I) {
        const TMediaInfo& E = *List.GetItem(I);
        TOutcome Outcome = TOutcome::Failed;
        // Only the file that was read, unchanged, is renamed.
        const bool Same = Passes(IdentityAt(E.FileName()), E.Identity(), TIdentityCheck::Unchanged);
        if (E.Status() != msNoTag && !NamesNothing(E.Tag(), Pattern) && Same) {
            const std::string New = BuildRenamedPath(
                E.FileName(), BuildBaseName(E.Tag(), Pattern, TNameRules::Posix, List.Codec()));
            if (New == E.FileName())
                Outcome = TOutcome::Kept;
            else if (RenameNoReplace(E.FileName(), New))
                Outcome = TOutcome::Changed;
        }
        (Outcome == TOutcome::Failed ? Failed : Renamed)++;
        Outcomes.push_back(Outcome);
    }
    return Outcomes;
}

// "Autoset ID3" as it ran before it was planned; the first failed write stops it.
std::vector<TOutcome> TagOneByOne(const TMediaInfoList& List, int Pattern, int& Processed,
                                  int& Failed, std::vector<bool>& Appended) {
    std::vector<TOutcome> Outcomes(static_cast<std::size_t>(List.Count()), TOutcome::Untouched);
    Appended.assign(Outcomes.size(), false);
    for (int I = 0; I < List.Count(); ++I) {
        const TMediaInfo& E = *List.GetItem(I);
        TID3v1Tag Tag = TagToEdit(E.Tag());
        const auto U = static_cast<std::size_t>(I);
        if (FillTagFromPieces(Tag, SplitBaseName(BaseNameOf(E.DisplayName())), Pattern,
                              List.Codec()) != TFill::Filled) {
            ++Failed;
            Outcomes[U] = TOutcome::Failed;
            continue;
        }
        // Only to the file that was read; its year, comment and genre as
        // they are at the moment of writing.
        TTagWriter Writer;
        if (!Writer.Open(E.FileName(), E.Identity(), TIdentityCheck::SameFile) ||
            Writer.Write(TagForFile(Writer.End(), Writer.EndsInTag(), Tag)) !=
                TTagWriter::TOutcome::Written) {
            Outcomes[U] = TOutcome::Failed; // the stop
            break;
        }
        Appended[U] = !Writer.EndsInTag();
        ++Processed;
        Outcomes[U] = TOutcome::Changed;
    }
    return Outcomes;
}

std::string Describe(const TCase& C) {
    std::string Text = "pattern " + std::to_string(C.Pattern) + ", code page " +
                       (C.CodePage ? InfoOf(*C.CodePage).Name : "automatic") + "; listed:";
    for (const std::string& P : C.Listed)
        Text += " " + P;
    Text += "; gone:";
    for (const std::string& P : C.Vanished)
        Text += " " + P;
    Text += "; protected:";
    for (const std::string& P : C.Protected)
        Text += " " + P;
    return Text;
}

// Every other round the plan is made as the preview makes it after a few
// clicks: from what plans by the other patterns kept of the disk, none of
// whose planned renames may show in it.
template <typename TPlanOf> auto PlanAfterOthers(int Round, int Pattern, TPlanOf PlanOf) {
    if (Round % 2 == 0)
        return PlanOf(Pattern, nullptr);
    TDiskFacts Facts;
    for (int Other = 0; Other < static_cast<int>(NamePatterns().size()); ++Other)
        if (Other != Pattern)
            (void)PlanOf(Other, &Facts);
    return PlanOf(Pattern, &Facts);
}

} // namespace

TEST(BatchPlanProperties, RenameFilesDoesExactlyWhatItsPlanSays) {
    std::mt19937 Random(20261213);
    for (int Round = 0; Round < 400; ++Round) {
        TCase C = RandomCase(Random);
        // The plan asks nothing of single files: an immutable one, which only
        // root can make, is found out by the rename call. Folders are closed.
        std::erase_if(C.Protected, [](const std::string& P) { return P != "ro"; });
        TWorld Planned(C), OneByOne(C);
        const TRenamePlan Plan =
            PlanAfterOthers(Round, C.Pattern, [&](int Pattern, TDiskFacts* Facts) {
                return PlanRenames(Planned.List, Pattern, {}, Facts);
            });
        ASSERT_TRUE(NamesAsPlanned(Planned.List, C.Pattern, Plan)) << Describe(C);
        TBatchJournal Journal;
        const TRenameRun Run = ApplyRenamePlan(Planned.List, Plan, Journal, [] { return true; });
        int Renamed = 0, Failed = 0;
        const std::vector<TOutcome> Truth =
            RenameOneByOne(OneByOne.List, C.Pattern, Renamed, Failed);

        ASSERT_EQ(Plan.size(), Truth.size());
        for (std::size_t I = 0; I < Plan.size(); ++I) {
            const TOutcome Said = Plan[I].Action == TRenameAction::Rename ? TOutcome::Changed
                                  : Plan[I].Action == TRenameAction::AlreadyNamed
                                      ? TOutcome::Kept
                                      : TOutcome::Failed;
            ASSERT_EQ(Said, Truth[I]) << "row " << I << " reason "
                                      << static_cast<int>(Plan[I].Reason) << "; " << Describe(C);
        }
        ASSERT_EQ(Run.Renamed, Renamed) << Describe(C);
        ASSERT_EQ(Run.Failed, Failed) << Describe(C);
        Planned.Guards.clear();
        OneByOne.Guards.clear();
        ASSERT_EQ(ReadTree(Planned.Dir.Path()), ReadTree(OneByOne.Dir.Path())) << Describe(C);
    }
}

TEST(BatchPlanProperties, AutosetDoesExactlyWhatItsPlanSays) {
    std::mt19937 Random(20261214);
    for (int Round = 0; Round < 400; ++Round) {
        const TCase C = RandomCase(Random);
        TWorld Planned(C), OneByOne(C);
        // The preview's plan asks the disk; the run's does not, and is carried out.
        const TTagPlan Plan =
            PlanAfterOthers(Round, C.Pattern, [&](int Pattern, TDiskFacts* Facts) {
                return PlanTags(Planned.List, Pattern, TDiskCheck::Ask, TPlanReach::ToTheStop, {},
                                Facts);
            });
        TBatchJournal Journal;
        const TTagRun Run =
            ApplyTagPlan(Planned.List, PlanTags(Planned.List, C.Pattern, TDiskCheck::Skip), Journal,
                         [] { return true; });
        int Processed = 0, Failed = 0;
        std::vector<bool> Appended;
        const std::vector<TOutcome> Truth =
            TagOneByOne(OneByOne.List, C.Pattern, Processed, Failed, Appended);

        ASSERT_EQ(Plan.size(), Truth.size());
        for (std::size_t I = 0; I < Plan.size(); ++I) {
            const TOutcome Said = Plan[I].Action == TTagAction::Write        ? TOutcome::Changed
                                  : Plan[I].Action == TTagAction::NotReached ? TOutcome::Untouched
                                                                             : TOutcome::Failed;
            ASSERT_EQ(Said, Truth[I]) << "row " << I << "; " << Describe(C);
            if (Said == TOutcome::Changed && Plan[I].Placing != TTagPlacing::AsTheFileEnds) {
                ASSERT_EQ(Plan[I].Placing == TTagPlacing::Append, Appended[I])
                    << "row " << I << "; " << Describe(C);
            }
        }
        ASSERT_EQ(Run.Processed, Processed) << Describe(C);
        ASSERT_EQ(Run.Failed, Failed) << Describe(C);
        Planned.Guards.clear();
        OneByOne.Guards.clear();
        ASSERT_EQ(ReadTree(Planned.Dir.Path()), ReadTree(OneByOne.Dir.Path())) << Describe(C);
    }
}

// A folder that keeps letter case can hold two links of one file whose
// names differ only in case; that must not make it look like a folder that
// ignores case, where "X.mp3" would be taken by "x.mp3".
TEST(BatchPlanProperties, CaseVariantLinksDoNotMakeAFolderSeemToIgnoreCase) {
    TTempDir Dir;
    WriteBytes(Dir / "x.mp3", Audio);
    ASSERT_EQ(::link((Dir / "x.mp3").c_str(), (Dir / "X.MP3").c_str()), 0);
    WriteBytes(Dir / "b.mp3", Audio + TagBytes("X", "", ""));
    TMediaInfoList List;
    List.AddFiles({Dir / "b.mp3"});
    const TRenamePlan Plan = PlanRenames(List, 2);
    ASSERT_EQ(Plan.size(), 1u);
    EXPECT_EQ(Plan[0].Action, TRenameAction::Rename)
        << "reason " << static_cast<int>(Plan[0].Reason);
    EXPECT_EQ(Plan[0].NewPath, Dir / "X.mp3");
    TBatchJournal Journal;
    EXPECT_EQ(ApplyRenamePlan(List, Plan, Journal, [] { return true; }).Renamed, 1);
    EXPECT_TRUE(FileExists(Dir / "X.mp3"));
}
