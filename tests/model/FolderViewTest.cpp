// A folder as a plan sees it while its renames are planned: which names are
// free and which file each taken name stands for, after moves that free a
// name and take it again.

#include "plans/FolderView.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TMovesCase {
    const char* Name;
    std::vector<std::pair<const char*, const char*>> Moves; // from, to
    // Each name asked afterwards, and the file it stands for as first
    // listed ("" for a free name).
    std::map<std::string, std::string> After;
};

class FolderViewMoves : public testing::TestWithParam<TMovesCase> {};

TEST_P(FolderViewMoves, LeaveEachNameFreeOrTakenByTheFileMovedThere) {
    const TTempDir Dir;
    std::map<std::uint64_t, std::string> FileOf; // inode → name as first listed
    for (const char* Name : {"a.mp3", "b.mp3", "c.mp3"}) {
        WriteBytes(Dir / Name, Name);
        struct stat Info;
        ASSERT_EQ(::stat((Dir / Name).c_str(), &Info), 0);
        FileOf[Info.st_ino] = Name;
    }
    TFolderView View;
    TFolderView::TFolder& Folder = View.FolderOf(Dir / "a.mp3");
    ASSERT_TRUE(Folder.Listed);
    for (const auto& [From, To] : GetParam().Moves) {
        const auto Found = Folder.Find(From);
        ASSERT_TRUE(Found) << From << " is not there to move";
        Folder.Move(From, *Found, To);
    }
    for (const auto& [Name, File] : GetParam().After) {
        const auto Found = Folder.Find(Name);
        EXPECT_EQ(Found ? FileOf[Found->Inode] : "", File) << Name;
        // Put there by a move, or listed so.
        const bool Moved = std::any_of(GetParam().Moves.begin(), GetParam().Moves.end(),
                                       [&Name](const auto& Move) { return Name == Move.second; });
        if (Found) {
            EXPECT_EQ(Found->FromBatch, Moved) << Name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FolderViewMoves,
    testing::Values(TMovesCase{"Nothing", {}, {{"a.mp3", "a.mp3"}, {"d.mp3", ""}}},
                    TMovesCase{
                        "OneRename", {{"a.mp3", "d.mp3"}}, {{"a.mp3", ""}, {"d.mp3", "a.mp3"}}},
                    TMovesCase{"Swap",
                               {{"a.mp3", "t.mp3"}, {"b.mp3", "a.mp3"}, {"t.mp3", "b.mp3"}},
                               {{"a.mp3", "b.mp3"}, {"b.mp3", "a.mp3"}, {"t.mp3", ""}}},
                    TMovesCase{"ChainThroughATakenName",
                               {{"a.mp3", "d.mp3"}, {"d.mp3", "e.mp3"}},
                               {{"a.mp3", ""}, {"d.mp3", ""}, {"e.mp3", "a.mp3"}}},
                    TMovesCase{"ListedNameFreedThenTakenAgain",
                               {{"c.mp3", "f.mp3"}, {"b.mp3", "c.mp3"}},
                               {{"b.mp3", ""}, {"c.mp3", "b.mp3"}, {"f.mp3", "c.mp3"}}},
                    TMovesCase{"BackToItsOwnName",
                               {{"a.mp3", "d.mp3"}, {"d.mp3", "a.mp3"}},
                               {{"a.mp3", "a.mp3"}, {"d.mp3", ""}}}),
    [](const testing::TestParamInfo<TMovesCase>& Info) { return std::string(Info.param.Name); });

// A listing keeps hashes, not names: two names that hash alike must leave
// the folder unlisted rather than let one stand for the other. Each listed
// file comes back as it was listed, its access answer as last set.
TEST(FolderListing, GivesBackEachFileByItsKeyAndRefusesTwoKeysThatHashAlike) {
    constexpr std::uint64_t Far = std::uint64_t{1} << 40;
    const std::vector<TFolderView::TName> Names{
        {7, DT_REG, false}, {5, DT_DIR, false}, {9, DT_LNK, false}};
    const std::vector<std::string_view> Keys{"b.mp3", "a.mp3", "b.mp3"};
    const auto Inode = [](const TFolderView::TListing& L, std::string_view Key) {
        const std::size_t I = L.IndexOf(Key);
        return I < L.Size() ? L.At(I).Inode : 0;
    };
    for (const std::uint64_t Offset : {std::uint64_t{0}, Far}) {
        std::vector<TFolderView::TName> Spread = Names;
        Spread[0].Inode += Offset; // a folder whose numbers lie far apart
        const auto Listing = TFolderView::TListing::Make(Keys, Spread);
        ASSERT_NE(Listing, nullptr);
        EXPECT_EQ(Listing->Size(), 2u) << "of one key the first listed stays";
        EXPECT_EQ(Inode(*Listing, "b.mp3"), 7 + Offset);
        EXPECT_EQ(Inode(*Listing, "a.mp3"), 5u);
        EXPECT_EQ(Listing->IndexOf("c.mp3"), Listing->Size());
        const std::size_t A = Listing->IndexOf("a.mp3");
        EXPECT_EQ(Listing->At(A).Type, DT_DIR);
        EXPECT_EQ(Listing->At(A).Access, TFolderView::TName::NotAsked);
        Listing->SetAccess(A, EACCES);
        EXPECT_EQ(Listing->At(A).Access, EACCES);
        EXPECT_EQ(Listing->At(A).Type, DT_DIR);
        EXPECT_EQ(Listing->At(A).Inode, 5u);
    }

    const auto ByLength = [](std::string_view Key) -> std::uint64_t { return Key.size() << 20; };
    EXPECT_EQ(TFolderView::TListing::Make(Keys, Names, ByLength), nullptr);
    const std::vector<std::string_view> Apart{"b.mp3", "ab.mp3", "b.mp3"};
    const auto Kept = TFolderView::TListing::Make(Apart, Names, ByLength);
    ASSERT_NE(Kept, nullptr);
    EXPECT_EQ(Inode(*Kept, "ab.mp3"), 5u);
    EXPECT_EQ(Inode(*Kept, "b.mp3"), 7u);
}

// The inverse of TListing::Spread under the first seed: a hash that the
// listing spreads to Spread.
std::uint64_t UnSpread(std::uint64_t Spread) {
    const auto UnXorShift = [](std::uint64_t Y, int Shift) {
        std::uint64_t X = Y;
        for (int I = 0; I < 64 / Shift + 1; ++I)
            X = Y ^ (X >> Shift);
        return X;
    };
    const auto Inverse = [](std::uint64_t C) {
        std::uint64_t X = C; // right in 3 bits, then twice as many each step
        for (int I = 0; I < 5; ++I)
            X *= 2 - C * X;
        return X;
    };
    std::uint64_t Z = UnXorShift(Spread, 31) * Inverse(0x94D049BB133111EB);
    Z = UnXorShift(Z, 27) * Inverse(0xBF58476D1CE4E5B9);
    return UnXorShift(Z, 30);
}

std::uint64_t MeetingA, MeetingB;

TEST(FolderListing, KeepsApartTwoNamesWhoseKeptBitsMeetUnderOneSeed) {
    using TListing = TFolderView::TListing;
    MeetingA = UnSpread(0x123456789ABC0000);
    MeetingB = UnSpread(0x123456789ABC0001);
    ASSERT_EQ(TListing::Spread(MeetingA, 0), 0x123456789ABC0000u);
    ASSERT_EQ(TListing::Spread(MeetingB, 0) & TListing::HashBits,
              TListing::Spread(MeetingA, 0) & TListing::HashBits);
    const auto Meeting = [](std::string_view Key) { return Key == "a.mp3" ? MeetingA : MeetingB; };
    const std::vector<TFolderView::TName> Names{{5, DT_REG, false}, {7, DT_REG, false}};
    const auto Listing = TListing::Make({"a.mp3", "b.mp3"}, Names, Meeting);
    ASSERT_NE(Listing, nullptr);
    EXPECT_EQ(Listing->At(Listing->IndexOf("a.mp3")).Inode, 5u);
    EXPECT_EQ(Listing->At(Listing->IndexOf("b.mp3")).Inode, 7u);
}

} // namespace
