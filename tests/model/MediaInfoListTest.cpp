/*
 * Exercises TMediaInfoList from outside: which paths and entries it admits by extension, and how
 * it deletes, reorders, clears and rereads them. Most tests use paths that need not exist and
 * compare the display names gathered by Names, so content and order are checked in one step.
 * Delete and Reorder run as tables in which refused input must leave the list as it was. Only the
 * refresh test writes files, because there the status has to follow the bytes on disk.
 */
#include "MediaInfoList.h"
#include "CorvaneError.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const TMediaInfoList& List) {
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.emplace_back(List.GetItem(I)->DisplayName());
    return Result;
}

// The caller owns the new entry and hands it on to AddMedia. The path may be of a type the list
// refuses, which is what the AddMedia test needs.
std::unique_ptr<TMediaInfo> Entry(const std::string& Path) {
    auto Item = std::make_unique<TMediaInfo>();
    Item->SetFileName(Path);
    return Item;
}

using Strings = std::vector<std::string>;

} // namespace

TEST(MediaInfoList, IsSupportedFileLooksAtTheExtensionOnly) {
    for (const char* Yes : {"a.mp3", "/x/b.WMA", "c.Mp3", "/no/such/d.wma"})
        EXPECT_TRUE(TMediaInfoList::IsSupportedFile(Yes)) << Yes;
    // Near misses: a trailing blank makes another extension, a dot in a folder name does not
    // count, and of several extensions the last decides.
    for (const char* No : {"a.mp3 ", "a.flac", "a", "/m.mp3/a", "a.mp3.bak", ""})
        EXPECT_FALSE(TMediaInfoList::IsSupportedFile(No)) << No;
}

TEST(MediaInfoList, AddFilesKeepsOrderDuplicatesAndSkipsOtherTypes) {
    TMediaInfoList List;
    List.AddFiles({"/m/a.mp3", "/m/b.txt", "/m/c.WMA", "/m/d.Mp3"});
    EXPECT_EQ(Names(List), (Strings{"a.mp3", "c.WMA", "d.Mp3"}));
    // A further call appends instead of replacing, and a path already listed gets a second entry.
    // The empty call after it changes nothing.
    List.AddFiles({"/m/a.mp3"});
    List.AddFiles({});
    EXPECT_EQ(Names(List), (Strings{"a.mp3", "c.WMA", "d.Mp3", "a.mp3"}));
    EXPECT_EQ(List.GetItem(0)->FileName(), "/m/a.mp3");
}

// A list of a million paths is gone over before its first file is read:
// the load tells meanwhile that it works, none read yet, so that a window
// can breathe.
TEST(MediaInfoList, ALongLoadTellsItWorksBeforeItsFirstRead) {
    // None of these 10000 paths is of a supported type, so the load has much to go over and just
    // one file to read.
    std::vector<std::string> Paths(10000, "/no/such/folder/x.txt");
    Paths.push_back("/no/such/folder/a.mp3");
    TMediaInfoList List;
    std::vector<std::int32_t> Done;
    List.AddFiles(Paths, [&Done](std::int32_t N, std::int32_t) { Done.push_back(N); });
    ASSERT_EQ(List.Count(), 1);
    // The exact number of reports is left open. Three or more with a single file to read means
    // that progress is told beyond one report at each end.
    ASSERT_GE(Done.size(), 3u);
    EXPECT_EQ(Done.front(), 0);
    EXPECT_EQ(Done.back(), 1);
}

TEST(MediaInfoList, AddMediaRefusesOtherTypes) {
    TMediaInfoList List;
    List.AddMedia(Entry("/m/a.flac"));
    List.AddMedia(Entry("/m/noext"));
    // A null entry is passed over without an error, like an unsupported type.
    List.AddMedia(nullptr);
    EXPECT_EQ(List.Count(), 0);
    List.AddMedia(Entry("/m/a.mp3"));
    EXPECT_EQ(Names(List), (Strings{"a.mp3"}));
}

struct TDeleteCase {
    int Index;
    Strings Left;
};

class DeleteTest : public testing::TestWithParam<TDeleteCase> {};

TEST_P(DeleteTest, RemovesOneEntryOrRefusesTheIndex) {
    TMediaInfoList List;
    List.AddFiles({"A.mp3", "B.mp3", "C.mp3"});
    // Three entries are loaded, so 0 to 2 are valid. The table also tries 3, one past the end, and
    // -1.
    const bool Valid = GetParam().Index >= 0 && GetParam().Index < 3;
    if (Valid) {
        List.Delete(GetParam().Index);
    } else {
        // Caught by hand because the message is compared too. ADD_FAILURE is reached only if
        // Delete returns without throwing.
        try {
            List.Delete(GetParam().Index);
            ADD_FAILURE() << "no error";
        } catch (const TCorvaneError& Error) {
            EXPECT_STREQ(Error.what(), "Index out of range");
        }
    }
    EXPECT_EQ(Names(List), GetParam().Left);
}

INSTANTIATE_TEST_SUITE_P(Indexes, DeleteTest,
                         testing::Values(TDeleteCase{0, {"B.mp3", "C.mp3"}},
                                         TDeleteCase{1, {"A.mp3", "C.mp3"}},
                                         TDeleteCase{2, {"A.mp3", "B.mp3"}},
                                         TDeleteCase{3, {"A.mp3", "B.mp3", "C.mp3"}},
                                         TDeleteCase{-1, {"A.mp3", "B.mp3", "C.mp3"}}));

// Order[I] is the old index of the entry that goes to place I: {2, 0, 1} turns A, B, C into C, A,
// B.
struct TReorderCase {
    std::vector<std::int32_t> Order;
    Strings After; // empty: refused, the list unchanged
};

class ReorderTest : public testing::TestWithParam<TReorderCase> {};

TEST_P(ReorderTest, PutsEveryEntryOnceOrRefusesTheOrder) {
    TMediaInfoList List;
    List.AddFiles({"A.mp3", "B.mp3", "C.mp3"});
    // Addresses taken beforehand tell a moved entry from a copy, which the names alone could not.
    const TMediaInfo* Before[] = {List.GetItem(0), List.GetItem(1), List.GetItem(2)};
    if (GetParam().After.empty()) {
        EXPECT_THROW(List.Reorder(GetParam().Order), TCorvaneError);
        EXPECT_EQ(Names(List), (Strings{"A.mp3", "B.mp3", "C.mp3"}));
        return;
    }
    List.Reorder(GetParam().Order);
    EXPECT_EQ(Names(List), GetParam().After);
    // The entries move; none is copied or made anew.
    for (int I = 0; I < 3; ++I)
        EXPECT_EQ(List.GetItem(I), Before[GetParam().Order[static_cast<std::size_t>(I)]]);
}

// The refused orders name an index twice, are too short or too long, or hold an index outside 0 to
// 2. {0, 0, 1} has the right length and range, yet would lose entry 2 and place entry 0 twice.
INSTANTIATE_TEST_SUITE_P(Orders, ReorderTest,
                         testing::Values(TReorderCase{{2, 0, 1}, {"C.mp3", "A.mp3", "B.mp3"}},
                                         TReorderCase{{0, 1, 2}, {"A.mp3", "B.mp3", "C.mp3"}},
                                         TReorderCase{{0, 0, 1}, {}}, TReorderCase{{0, 1}, {}},
                                         TReorderCase{{0, 1, 2, 2}, {}},
                                         TReorderCase{{0, 1, 3}, {}},
                                         TReorderCase{{-1, 0, 1}, {}}));

TEST(MediaInfoList, GetItemOutsideTheListIsNull) {
    TMediaInfoList List;
    EXPECT_EQ(List.GetItem(0), nullptr);
    List.AddFiles({"A.mp3"});
    EXPECT_NE(List.GetItem(0), nullptr);
    EXPECT_EQ(List.GetItem(1), nullptr);
    // Unlike Delete, which throws, GetItem answers an index on either side of the range with null.
    EXPECT_EQ(List.GetItem(-1), nullptr);
}

TEST(MediaInfoList, ClearEmptiesAndTheListCanBeFilledAgain) {
    TMediaInfoList List;
    List.Clear();
    List.AddFiles({"A.mp3", "B.mp3"});
    List.Clear();
    EXPECT_EQ(List.Count(), 0);
    List.AddFiles({"C.mp3"});
    EXPECT_EQ(Names(List), (Strings{"C.mp3"}));
}

TEST(MediaInfoList, RefreshReadsTheFilesAsTheyAreNow) {
    TTempDir Dir;
    const std::string Audio(200, '\x11');
    WriteBytes(Dir / "a.mp3", Audio);
    WriteBytes(Dir / "b.mp3", Audio);
    TMediaInfoList List;
    List.AddFiles({Dir / "a.mp3", Dir / "b.mp3"});
    ASSERT_EQ(List.GetItem(0)->Status(), msNoTag);

    // Rewriting the files does not touch the entries, which keep the status read at load until a
    // refresh.
    WriteBytes(Dir / "a.mp3", Audio + TagBytes("T", "A", "B"));
    WriteBytes(Dir / "b.mp3", Audio + TagBytes("T", "", ""));
    // Indexes outside the list are ignored; entry 0 must not be reread by accident.
    List.RefreshItem(-1);
    List.RefreshItem(2);
    EXPECT_EQ(List.GetItem(0)->Status(), msNoTag);
    // Only the named entry is reread: entry 0 still says msNoTag although its file has a full tag
    // by now.
    List.RefreshItem(1);
    EXPECT_EQ(List.GetItem(1)->Status(), msIncomplete);
    EXPECT_EQ(List.GetItem(0)->Status(), msNoTag);
    List.RefreshAll();
    EXPECT_EQ(List.GetItem(0)->Status(), msComplete);
}
