#include "ListedPath.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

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
    std::vector<TListedPath> Many = TListedPath::Many(Run);
    const TListedPath Alone(Path);
    for (const TListedPath* Listed : {&Alone, &std::as_const(Many)[1], &std::as_const(Many)[2]}) {
        EXPECT_EQ(Listed->Str(), Path);
        EXPECT_EQ(Listed->FolderPrefix(), Case.Prefix);
        EXPECT_EQ(Listed->Name(), Case.Name);
        EXPECT_TRUE(Listed->Equals(Path));
        EXPECT_FALSE(Listed->Equals(Path + "x"));
        EXPECT_FALSE(Listed->Equals("x" + Path));
    }
    EXPECT_EQ(Many[0].Str(), Before);
    EXPECT_EQ(Many[3].Str(), After);
    // A copy keeps the block when the paths it came from are gone.
    const TListedPath Copy = Many[2];
    Many.clear();
    EXPECT_EQ(Copy.Str(), Path);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ListedPathParts,
    testing::Values(TPathCase{"/m/a/b.mp3", "/m/a/", "b.mp3"}, TPathCase{"b.mp3", "", "b.mp3"},
                    TPathCase{"/b.mp3", "/", "b.mp3"}, TPathCase{"a//b.mp3", "a//", "b.mp3"},
                    TPathCase{"/m/a/", "/m/a/", ""},
                    TPathCase{"/m/a\\b:c.mp3", "/m/", "a\\b:c.mp3"},
                    TPathCase{"/m/\xD0\x81\xFF.mp3", "/m/", "\xD0\x81\xFF.mp3"}));

TEST(ListedPath, ManyKeepsFoldersApartThatStartAlike) {
    const std::vector<std::string> Paths{"/m/a.mp3", "/m/a.mp3/b.mp3", "/m/b.mp3", "",
                                         "/m/c.mp3", "/mm/c.mp3",      "m/c.mp3"};
    std::vector<const std::string*> Pointers;
    for (const std::string& Path : Paths)
        Pointers.push_back(&Path);
    const std::vector<TListedPath> Many = TListedPath::Many(Pointers);
    ASSERT_EQ(Many.size(), Paths.size());
    for (std::size_t I = 0; I < Paths.size(); ++I)
        EXPECT_EQ(Many[I].Str(), Paths[I]) << I;
    EXPECT_TRUE(Many[3].Empty());
    EXPECT_FALSE(Many[4].Empty());
}

TEST(ListedPath, AssignmentLeavesTheOtherAsItWas) {
    const std::string A = "/m/a.mp3", B = "/m/b.mp3";
    std::vector<TListedPath> Many = TListedPath::Many({&A, &B});
    TListedPath Own("/n/own.mp3");
    Own = Many[0];
    Many[0] = TListedPath("/o/new.mp3");
    const TListedPath& Same = Own;
    Own = Same; // onto itself
    EXPECT_EQ(Own.Str(), A);
    EXPECT_EQ(Many[0].Str(), "/o/new.mp3");
    EXPECT_EQ(Many[1].Str(), B);
    Many[1] = TListedPath();
    EXPECT_TRUE(Many[1].Empty());
    EXPECT_EQ(Many[1].Str(), "");
}

} // namespace
