#include "ListedPath.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Every path of Paths, made run by run as a list loads them.
std::vector<TListedPath> Many(const std::vector<const std::string*>& Paths) {
    std::vector<TListedPath> All;
    while (All.size() < Paths.size()) {
        const std::vector<TListedPath> Run = TListedPath::Run(Paths, All.size());
        All.insert(All.end(), Run.begin(), Run.end());
    }
    return All;
}

struct TPathCase {
    const char* Path;
    const char* Prefix;
    const char* Name;
};

class ListedPathParts : public testing::TestWithParam<TPathCase> {};

// Every path comes back byte for byte, whether it has a block of its own or
// shares one with neighbours in the same folder.
TEST_P(ListedPathParts, ComeBackAsGiven) {
    const TPathCase& Case = GetParam();
    const std::string Path = Case.Path;
    const std::string Before = "/elsewhere/x.mp3", After = std::string(Case.Prefix) + "zz.mp3";
    const std::vector<const std::string*> Run{&Before, &Path, &Path, &After};
    // The two paths and the one after them lie in one folder.
    std::vector<TListedPath> Shared = TListedPath::Run(Run, 1);
    ASSERT_EQ(Shared.size(), 3u);
    EXPECT_EQ(TListedPath::Run(Run, 0).size(), 1u);
    const TListedPath Alone(Path);
    for (const TListedPath* Listed :
         {&Alone, &std::as_const(Shared)[0], &std::as_const(Shared)[1]}) {
        EXPECT_EQ(Listed->Str(), Path);
        EXPECT_EQ(Listed->FolderPrefix(), Case.Prefix);
        EXPECT_EQ(Listed->Name(), Case.Name);
        EXPECT_TRUE(Listed->Equals(Path));
        EXPECT_FALSE(Listed->Equals(Path + "x"));
        EXPECT_FALSE(Listed->Equals("x" + Path));
    }
    EXPECT_EQ(Shared[2].Str(), After);
    // A copy keeps the block when the paths it came from are gone.
    const TListedPath Copy = Shared[1];
    Shared.clear();
    EXPECT_EQ(Copy.Str(), Path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ListedPathParts,
    testing::Values(TPathCase{"/m/a/b.mp3", "/m/a/", "b.mp3"}, TPathCase{"b.mp3", "", "b.mp3"},
                    TPathCase{"/b.mp3", "/", "b.mp3"}, TPathCase{"a//b.mp3", "a//", "b.mp3"},
                    TPathCase{"/m/a/", "/m/a/", ""},
                    TPathCase{"/m/a\\b:c.mp3", "/m/", "a\\b:c.mp3"},
                    TPathCase{"/m/\xD0\x81\xFF.mp3", "/m/", "\xD0\x81\xFF.mp3"}));

TEST(ListedPath, RunsKeepFoldersApartThatStartAlike) {
    const std::vector<std::string> Paths{"/m/a.mp3", "/m/a.mp3/b.mp3", "/m/b.mp3", "",
                                         "/m/c.mp3", "/mm/c.mp3",      "m/c.mp3"};
    std::vector<const std::string*> Pointers;
    for (const std::string& Path : Paths)
        Pointers.push_back(&Path);
    const std::vector<TListedPath> All = Many(Pointers);
    ASSERT_EQ(All.size(), Paths.size());
    for (std::size_t I = 0; I < Paths.size(); ++I)
        EXPECT_EQ(All[I].Str(), Paths[I]) << I;
    EXPECT_TRUE(All[3].Empty());
    EXPECT_FALSE(All[4].Empty());
}

TEST(ListedPath, AssignmentLeavesTheOtherAsItWas) {
    const std::string A = "/m/a.mp3", B = "/m/b.mp3";
    std::vector<TListedPath> Shared = TListedPath::Run({&A, &B}, 0);
    TListedPath Own("/n/own.mp3");
    Own = Shared[0];
    Shared[0] = TListedPath("/o/new.mp3");
    const TListedPath& Same = Own;
    Own = Same; // onto itself
    EXPECT_EQ(Own.Str(), A);
    EXPECT_EQ(Shared[0].Str(), "/o/new.mp3");
    EXPECT_EQ(Shared[1].Str(), B);
    // Moved, onto a path and out of one: the block goes with it, once.
    TListedPath Moved = std::move(Own);
    Own = std::move(Shared[1]);
    EXPECT_EQ(Moved.Str(), A);
    EXPECT_EQ(Own.Str(), B);
    Shared[1] = TListedPath();
    EXPECT_TRUE(Shared[1].Empty());
    EXPECT_EQ(Shared[1].Str(), "");
}

} // namespace
