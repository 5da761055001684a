/*
 * Checks how ID3v1 tag fields are turned into strings and back, trimmed, and prepared for editing.
 * The fields are plain char arrays with a fixed width and no promise of a closing zero, so the
 * tests fill them with memcpy and compare every byte, including what follows the text. The
 * trimming and header cases are tables of bytes run through one test body each. The last test
 * compares whole 128-byte tags.
 */
#include "ID3v1Tag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace std::string_literals;

TEST(TagFieldToStr, StopsAtTheFirstZeroByteOrTakesTheWholeField) {
    char Field[6];
    // The count is given because the field holds a zero in the middle, where a string copy would
    // stop.
    std::memcpy(Field, "ab\0cd\0", 6);
    EXPECT_EQ(TagFieldToStr(Field), "ab");
    std::memcpy(Field, "abcdef", 6);
    EXPECT_EQ(TagFieldToStr(Field), "abcdef");
    std::memcpy(Field, "\0bcdef", 6);
    EXPECT_EQ(TagFieldToStr(Field), "");
}

TEST(StrToTagField, CutsAtTheWidthAndZeroFills) {
    char Field[4];
    StrToTagField("ab", Field);
    EXPECT_EQ(std::string(Field, 4), "ab\0\0"s);
    // A text wider than the field takes all four bytes and leaves no closing zero.
    StrToTagField("abcdef", Field);
    EXPECT_EQ(std::string(Field, 4), "abcd");
    // The cut may fall inside a UTF-8 character: bytes, not characters, count.
    StrToTagField("abc\xC3\xA9", Field);
    EXPECT_EQ(std::string(Field, 4), "abc\xC3");
}

struct THeaderCase {
    std::string Bytes;
    bool IsTag;
};

class HeaderTest : public testing::TestWithParam<THeaderCase> {};

TEST_P(HeaderTest, OnlyTheExactCapitalsCount) {
    TID3v1Tag Tag = EmptyID3v1Tag();
    std::memcpy(Tag.Header, GetParam().Bytes.data(), 3);
    EXPECT_EQ(IsID3v1Tag(Tag), GetParam().IsTag);
}

// The s suffix keeps the zeros in the string; without it "\0\0\0" would be empty, and the test
// copies three bytes.
INSTANTIATE_TEST_SUITE_P(Headers, HeaderTest,
                         testing::Values(THeaderCase{"TAG", true}, THeaderCase{"tag", false},
                                         THeaderCase{"TA\0"s, false}, THeaderCase{"\0\0\0"s, false},
                                         THeaderCase{"TAg", false}));

// The test copies eight bytes from Field, so it must hold eight, or seven with the string's own
// closing zero as the eighth, as in HighBytesStay.
struct TTrimCase {
    const char* Name;
    std::string Field; // 8 bytes
    std::string Expected;
};

class TrimTest : public testing::TestWithParam<TTrimCase> {};

TEST_P(TrimTest, TrimsCodes32AndBelowAtBothEndsAndZeroFills) {
    char Field[8];
    std::memcpy(Field, GetParam().Field.data(), 8);
    TrimTagField(Field);
    EXPECT_EQ(std::string(Field, 8), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, TrimTest,
                         testing::Values(TTrimCase{"Blanks", "  abc   "s, "abc\0\0\0\0\0"s},
                                         TTrimCase{"Controls",
                                                   "\t\x01"
                                                   "ab\r\n\0\0"s,
                                                   "ab\0\0\0\0\0\0"s},
                                         TTrimCase{"AfterZero", "ab\0cd   "s, "ab\0\0\0\0\0\0"s},
                                         TTrimCase{"HighBytesStay", "\xA0\xE9x \xFF  "s,
                                                   "\xA0\xE9x \xFF\0\0\0"s},
                                         TTrimCase{"AllBlank", "        "s, std::string(8, '\0')},
                                         TTrimCase{"Full", "abcdefgh"s, "abcdefgh"s}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TagToEdit, ATagIsKeptAndAnythingElseStartsEmptyWithNoGenre) {
    TID3v1Tag Tagged = EmptyID3v1Tag();
    std::memcpy(Tagged.Header, "TAG", 3);
    StrToTagField("T", Tagged.Title);
    StrToTagField("1999", Tagged.Year);
    Tagged.Genre = 17;
    const TID3v1Tag Kept = TagToEdit(Tagged);
    EXPECT_EQ(std::memcmp(&Kept, &Tagged, 128), 0);

    // Filled with 'U', the header is no "TAG" and the genre byte is 85, so any byte carried over
    // into the fresh tag would show.
    TID3v1Tag Audio;
    std::memset(&Audio, 'U', sizeof Audio);
    const TID3v1Tag Fresh = TagToEdit(Audio);
    TID3v1Tag Expected = EmptyID3v1Tag();
    Expected.Genre = 255;
    EXPECT_EQ(std::memcmp(&Fresh, &Expected, 128), 0);
}
