/*
 * Checks both directions between a tag and a file name. BuildBaseName and BuildRenamedPath turn
 * tag fields into a new path, while BaseNameOf, SplitBaseName and FillTagFromPieces take a name
 * apart into fields. A pattern number from 0 to 4 picks the fields and their order, and means the
 * same both ways. All tests work on values in memory and touch no files; the last one repeats the
 * main rules with random input.
 */
#include "names/NamePatterns.h"
#include "codepage/Utf8Text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

using namespace std::string_literals;
using Strings = std::vector<std::string>;

namespace {

// Starts from an empty tag, so that year, comment and genre are the same in every tag made here.
TID3v1Tag MakeTag(const std::string& Title, const std::string& Artist, const std::string& Album) {
    TID3v1Tag Tag = EmptyID3v1Tag();
    StrToTagField(Title, Tag.Title);
    StrToTagField(Artist, Tag.Artist);
    StrToTagField(Album, Tag.Album);
    return Tag;
}

// The cases fix the numbering: 0 is artist-title, 1 title-artist, 2 title, 3 album-title and 4
// artist-album-title.
struct TBaseNameCase {
    int Pattern;
    std::string Title, Artist, Album;
    std::string Expected;
};

class BaseNameTest : public testing::TestWithParam<TBaseNameCase> {};

} // namespace

TEST_P(BaseNameTest, JoinsTheFieldsOfThePatternByDashes) {
    const auto& C = GetParam();
    EXPECT_EQ(BuildBaseName(MakeTag(C.Title, C.Artist, C.Album), C.Pattern), C.Expected);
}

// An empty field still leaves its dash, so pattern 0 with only a title gives "-T". A title of 30
// bytes fills its field with no closing zero and must still be read whole, while a zero inside a
// field ends the text: "abcd\0efg" gives "abcd". Slashes and backslashes become underscores, but
// dots stay.
INSTANTIATE_TEST_SUITE_P(
    Patterns, BaseNameTest,
    testing::Values(TBaseNameCase{0, "T", "A", "B", "A-T"}, TBaseNameCase{1, "T", "A", "B", "T-A"},
                    TBaseNameCase{2, "T", "A", "B", "T"}, TBaseNameCase{3, "T", "A", "B", "B-T"},
                    TBaseNameCase{4, "T", "A", "B", "A-B-T"}, TBaseNameCase{0, "T", "", "", "-T"},
                    TBaseNameCase{2, "", "A", "B", ""},
                    TBaseNameCase{2, std::string(30, 'x'), "", "", std::string(30, 'x')},
                    TBaseNameCase{2, "abcd\0efg"s, "", "", "abcd"},
                    // Tag text never leaves the folder.
                    TBaseNameCase{0, "../../x", "AC/DC", "", "AC_DC-.._.._x"},
                    TBaseNameCase{2, "a\\b", "", "", "a_b"},
                    // Latin-1 fields become UTF-8 names; UTF-8 ones stay as they are.
                    TBaseNameCase{2, "Jos\xE9", "", "", "Jos\xC3\xA9"},
                    TBaseNameCase{0, "Caf\xC3\xA9", "Bj\xF6rk/\xC6", "",
                                  "Bj\xC3\xB6rk_\xC3\x86-Caf\xC3\xA9"}));

// Only the fields the pattern uses are asked: under pattern 2 an empty title names nothing
// although artist and album are set. The joined name could not tell, since two empty fields still
// give "-" under pattern 0, and a title of "-" under pattern 2 gives the same name but counts as
// text.
TEST(NamePatterns, ATagWhoseNamedFieldsAreAllEmptyNamesNothing) {
    struct TCase {
        int Pattern;
        std::string Title, Artist, Album;
        bool Nothing;
    } Cases[] = {{2, "", "A", "B", true}, {0, "", "", "B", true},  {4, "", "", "", true},
                 {0, "T", "", "", false}, {3, "", "", "B", false}, {2, "-", "", "", false},
                 {1, "", "A", "", false}};
    for (const TCase& C : Cases)
        EXPECT_EQ(NamesNothing(MakeTag(C.Title, C.Artist, C.Album), C.Pattern), C.Nothing)
            << C.Pattern << " " << C.Title << "|" << C.Artist << "|" << C.Album;
}

TEST(NamePatterns, CaptionsInTheOrderOfTheOptions) {
    // The index of a caption is its pattern number, so reordering the list would put captions on
    // the wrong patterns.
    ASSERT_EQ(NamePatterns().size(), 5u);
    EXPECT_STREQ(NamePatterns()[0].Caption, "Artist-SongTitle.mp3");
    EXPECT_STREQ(NamePatterns()[4].Caption, "Artist-Album-SongTitle.mp3");
}

// The extension is looked for after the last slash, so the dot in "/m.d/noext" does not count, and
// its case is kept. An empty base name is not refused here and leaves a bare ".mp3".
TEST(NamePatterns, TheNewPathKeepsFolderAndExtension) {
    EXPECT_EQ(BuildRenamedPath("/m/x.MP3", "A-T"), "/m/A-T.MP3");
    EXPECT_EQ(BuildRenamedPath("/x.mp3", "A-T"), "/A-T.mp3");
    EXPECT_EQ(BuildRenamedPath("/m//x.mp3", "A-T"), "/m//A-T.mp3");
    EXPECT_EQ(BuildRenamedPath("/m/a\\b:c.mp3", "A-T"), "/m/A-T.mp3");
    EXPECT_EQ(BuildRenamedPath("/m.d/noext", "A-T"), "/m.d/A-T");
    EXPECT_EQ(BuildRenamedPath("/m/x.mp3", ""), "/m/.mp3");
    EXPECT_EQ(BuildRenamedPath("x.mp3", "A-T"), "A-T.mp3") << "a bare name stays where it is";
}

TEST(NamePatterns, BaseNameStopsAtTheLastDot) {
    EXPECT_EQ(BaseNameOf("Artist-Title.mp3"), "Artist-Title");
    EXPECT_EQ(BaseNameOf("a.b-c.mp3"), "a.b-c");
    EXPECT_EQ(BaseNameOf(".mp3"), "");
    EXPECT_EQ(BaseNameOf("noext"), "noext");
}

// Pieces holds the expected parts from left to right, with blanks around a dash kept.
struct TSplitCase {
    std::string Name;
    Strings Pieces;
};

class SplitTest : public testing::TestWithParam<TSplitCase> {};

TEST_P(SplitTest, EveryDashEndsAPiece) {
    EXPECT_EQ(SplitBaseName(GetParam().Name), GetParam().Pieces);
}

// A name with N dashes gives N + 1 pieces, empty ones included: "A--B" gives "A", "" and "B". The
// empty name is the exception, with no piece instead of one empty piece.
INSTANTIATE_TEST_SUITE_P(Names, SplitTest,
                         testing::Values(TSplitCase{"A-B", {"A", "B"}},
                                         TSplitCase{"A - B", {"A ", " B"}},
                                         TSplitCase{"A--B", {"A", "", "B"}},
                                         TSplitCase{"A-", {"A", ""}}, TSplitCase{"-", {"", ""}},
                                         TSplitCase{"AB", {"AB"}}, TSplitCase{"", {}},
                                         TSplitCase{"it's, ok", {"it's, ok"}}));

TEST(FillTagFromPieces, SetsTheNamedFieldsEmptiesTheOthersAndKeepsTheRest) {
    TID3v1Tag Tag = MakeTag("old", "old", "old");
    StrToTagField("1999", Tag.Year);
    StrToTagField("note", Tag.Comment);
    Tag.Genre = 17;
    const TID3v1Tag Before = Tag;

    // Pattern 0 wants two pieces and gets three. The count must be checked before the first field
    // is written, or the tag would be left half changed.
    EXPECT_EQ(FillTagFromPieces(Tag, {"a", "b", "c"}, 0), TFill::Misfit);
    EXPECT_EQ(std::memcmp(&Tag, &Before, 128), 0) << "a misfit changes nothing";

    // Pieces go to fields in the order of the pattern, so under pattern 0 the first is the artist.
    ASSERT_EQ(FillTagFromPieces(Tag, {"Art", "Ttl"}, 0), TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Tag.Artist), "Art");
    EXPECT_EQ(TagFieldToStr(Tag.Title), "Ttl");
    // A field the pattern does not name is zeroed over its full 30 bytes, leaving no old text
    // behind.
    EXPECT_EQ(std::string(Tag.Album, 30), std::string(30, '\0'));
    // Year, comment and genre lie next to each other in the tag, so one comparison of 4 + 30 + 1
    // bytes from Year covers all three.
    EXPECT_EQ(std::memcmp(Tag.Year, Before.Year, 4 + 30 + 1), 0);

    // One byte too many: the text is cut to 30 and fills the field with no closing zero, hence the
    // comparison with an explicit length.
    ASSERT_EQ(FillTagFromPieces(Tag, {std::string(31, 'y')}, 2), TFill::Filled);
    EXPECT_EQ(std::string(Tag.Title, 30), std::string(30, 'y'));
    EXPECT_EQ(std::string(Tag.Artist, 30), std::string(30, '\0'));
    // Text the code page holds is stored in it, a byte a letter...
    ASSERT_EQ(FillTagFromPieces(Tag, {"a" + std::string(28, 'x') + "\xC3\xA9"}, 2), TFill::Filled);
    // In UTF-8 this text is 1 + 28 + 2 = 31 bytes and would not fit; in the code page the last
    // letter takes one byte, which makes exactly 30.
    EXPECT_EQ(TagFieldToStr(Tag.Title), "a" + std::string(28, 'x') + "\xE9");
    // ... and other text in UTF-8, cut before a character that would not
    // fit whole.
    const std::string Sun = "\xE6\x97\xA5";
    // Sun takes three bytes, so 1 + 20 + 3 * 3 = 30 just fits. With the "!" added below it is 31,
    // and only the "!" is lost.
    ASSERT_EQ(FillTagFromPieces(Tag, {"a" + std::string(20, 'x') + Sun + Sun + Sun}, 2),
              TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Tag.Title), "a" + std::string(20, 'x') + Sun + Sun + Sun);
    ASSERT_EQ(FillTagFromPieces(Tag, {"a" + std::string(20, 'x') + Sun + Sun + Sun + "!"}, 2),
              TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Tag.Title), "a" + std::string(20, 'x') + Sun + Sun + Sun);
    // 29 bytes are used and one is left, too few for the three of Sun, so the character is dropped
    // whole instead of leaving a broken byte.
    ASSERT_EQ(FillTagFromPieces(Tag, {"a" + std::string(28, 'x') + Sun}, 2), TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Tag.Title), "a" + std::string(28, 'x'));

    ASSERT_EQ(FillTagFromPieces(Tag, {"Al", "Ti"}, 3), TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Tag.Album), "Al");
    ASSERT_EQ(FillTagFromPieces(Tag, {"Ar", "Al", "Ti"}, 4), TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Tag.Artist) + TagFieldToStr(Tag.Album) + TagFieldToStr(Tag.Title),
              "ArAlTi");
    EXPECT_EQ(FillTagFromPieces(Tag, {}, 2), TFill::Misfit) << "an empty name has no piece";
}

// Random tag bytes, patterns and file names: the pure pieces never send a
// file out of its folder, never change its extension, and split and join
// are inverse.
TEST(NamePatternsProperties, NoTagMovesAFileAndSplittingIsReversible) {
    // The seed is fixed, so that a failing round can be run again with the same draws.
    std::mt19937 Random(20261212);
    auto Byte = [&] { return static_cast<char>(Random() % 256); };
    // Draws a text of 0 to MaxLength characters, both ends included. Without an alphabet it may
    // hold any byte, zeros and dashes among them.
    auto Text = [&](std::size_t MaxLength, const char* Alphabet) {
        std::string S(Random() % (MaxLength + 1), ' ');
        for (char& C : S)
            C = Alphabet ? Alphabet[Random() % std::strlen(Alphabet)] : Byte();
        return S;
    };
    for (int Round = 0; Round < 5000; ++Round) {
        TID3v1Tag Tag;
        // Every byte of the tag is drawn, so fields may hold slashes, zeros and broken UTF-8.
        for (std::size_t I = 0; I < sizeof Tag; ++I)
            reinterpret_cast<char*>(&Tag)[I] = Byte();
        const int Pattern = static_cast<int>(Random() % 5);
        const std::string Dir = "/" + Text(12, "ab/.\\:-") + "/d";
        // The alphabet has no slash, so the last slash in Old is the one put before Name. The
        // extension is four bytes long in either case, which the comparison of endings below
        // relies on.
        const std::string Name = Text(12, "xy.-\\:") + (Random() % 2 ? ".mp3" : ".MP3");
        const std::string Old = Dir + "/" + Name;

        const std::string New = BuildRenamedPath(Old, BuildBaseName(Tag, Pattern));
        // Equal text up to the last slash shows that the new base name brought in no slash of its
        // own.
        ASSERT_EQ(New.substr(0, New.rfind('/')), Old.substr(0, Old.rfind('/'))) << Old;
        ASSERT_EQ(New.substr(New.size() - 4), Old.substr(Old.size() - 4)) << Old;
        // A zero byte would cut the path short wherever it is passed on as a C string.
        ASSERT_EQ(New.find('\0'), std::string::npos);
        ASSERT_TRUE(IsValidUtf8(BuildBaseName(Tag, Pattern))) << Old;

        const std::string Base = Text(40, nullptr);
        const Strings Pieces = SplitBaseName(Base);
        std::string Joined;
        // The dash goes before each piece but the first. An empty base has no pieces and so joins
        // to an empty text again.
        for (std::size_t I = 0; I < Pieces.size(); ++I)
            Joined += (I ? "-" : "") + Pieces[I];
        ASSERT_EQ(Joined, Base);
    }
}
