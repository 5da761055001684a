/*
 * Checks how a path is cut into file name and extension, and how an extension is compared. One
 * table of paths drives both cuts, and two plain tests pin which bytes the comparison treats as
 * letters.
 */
#include "names/PathRules.h"

#include <gtest/gtest.h>

struct TPathCase {
    const char* Path;
    const char* FileName;
    const char* Ext;
};

class PathRulesTest : public testing::TestWithParam<TPathCase> {};

TEST_P(PathRulesTest, SplitsOnlyAtSlash) {
    EXPECT_EQ(ExtractFileName(GetParam().Path), GetParam().FileName);
    EXPECT_EQ(ExtractFileExt(GetParam().Path), GetParam().Ext);
}

// The extension starts at the last dot of the name, dot included: "/m.d/song" has none, as its dot
// belongs to the folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathRulesTest,
    testing::Values(TPathCase{"/m/a.mp3", "a.mp3", ".mp3"}, TPathCase{"a.mp3", "a.mp3", ".mp3"},
                    TPathCase{"/m/a.b.MP3", "a.b.MP3", ".MP3"}, TPathCase{"/m.d/song", "song", ""},
                    TPathCase{"/m/x.", "x.", "."}, TPathCase{"/m/.mp3", ".mp3", ".mp3"},
                    TPathCase{"/m/", "", ""},
                    // Backslash and colon are characters of a name on POSIX.
                    TPathCase{"/m/AC:DC-Song.mp3", "AC:DC-Song.mp3", ".mp3"},
                    TPathCase{"/m/a.b\\c", "a.b\\c", ".b\\c"},
                    TPathCase{"C:\\music\\a.mp3", "C:\\music\\a.mp3", ".mp3"}));

TEST(PathRules, OnlyAToZCountAsCapitals) {
    // '@' (0x40) and '`' (0x60) lie 0x20 apart, as 'A' and 'a' do, and so do the second bytes of
    // the two accented letters. Folding that bit without a range check would make them equal.
    EXPECT_TRUE(HasExtension("/m/x.AbZ\xC3\x89@[`{", ".abz\xC3\x89@[`{"));
    EXPECT_FALSE(HasExtension("/m/x.\xC3\x89", ".\xC3\xA9")) << "E-acute is no capital here";
    EXPECT_FALSE(HasExtension("/m/x.@", ".`")) << "the byte below a is not A's partner";
}

TEST(PathRules, HasExtensionIgnoresCaseOfAsciiLetters) {
    EXPECT_TRUE(HasExtension("/m/x.Mp3", ".mp3"));
    EXPECT_FALSE(HasExtension("/m/x.mp3 ", ".mp3"));
    EXPECT_FALSE(HasExtension("/m/x.mp3.bak", ".mp3"));
    EXPECT_FALSE(HasExtension("/m.mp3/x", ".mp3"));
}
