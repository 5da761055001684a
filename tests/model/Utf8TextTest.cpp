/*
 * Pins down the byte-level text helpers: a parameterised table drives the cut of a text to a byte
 * width, and a plain test covers validity, ASCII detection and conversion from Latin-1. Bytes
 * beyond ASCII are spelled as hex escapes, so the expected results do not depend on how the source
 * is encoded.
 */
#include "codepage/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TFitCase {
    // Becomes part of the generated test's name, so gtest needs it unique and free of spaces and
    // punctuation.
    const char* Name;
    std::string Text;
    std::size_t Width;
    std::string Expected;
};

class FitToWidthTest : public testing::TestWithParam<TFitCase> {};

} // namespace

TEST_P(FitToWidthTest, CutsAfterTheLastWholeCharacterThatFits) {
    const TFitCase& C = GetParam();
    EXPECT_EQ(FitToWidth(C.Text, C.Width), C.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FitToWidthTest,
    testing::Values(
        TFitCase{"Short", "abc", 30, "abc"},
        TFitCase{"Exact", std::string(30, 'x'), 30, std::string(30, 'x')},
        TFitCase{"Ascii", std::string(31, 'x'), 30, std::string(30, 'x')},
        // "a" and twenty "é": 41 bytes; byte 30 would be the first half of an "é".
        TFitCase{"TwoByte",
                 "a" +
                     [] {
                         std::string S;
                         for (int I = 0; I < 20; ++I)
                             S += "\xC3\xA9";
                         return S;
                     }(),
                 30,
                 "a" +
                     [] {
                         std::string S;
                         // 1 + 14 * 2 = 29 bytes; a fifteenth pair would end at byte 31, so one
                         // byte of the width stays unused.
                         for (int I = 0; I < 14; ++I)
                             S += "\xC3\xA9";
                         return S;
                     }()},
        TFitCase{"FourByte", std::string(28, 'x') + "\xF0\x9F\x8E\xB5", 30, std::string(28, 'x')},
        TFitCase{"ThreeByteFits", std::string(27, 'x') + "\xE2\x82\xAC" + "y", 30,
                 std::string(27, 'x') + "\xE2\x82\xAC"},
        // Latin-1 has one byte a character: the byte width is the cut.
        TFitCase{"Latin1", std::string(29, 'x') + "\xE9\xE9", 30, std::string(29, 'x') + "\xE9"}),
    [](const testing::TestParamInfo<TFitCase>& Info) { return std::string(Info.param.Name); });

TEST(Utf8Text, ValidityLatin1AndNames) {
    EXPECT_TRUE(IsValidUtf8("Caf\xC3\xA9"));
    EXPECT_TRUE(IsValidUtf8(""));
    // In turn: a lead byte with nothing after it, another cut short, an overlong "/", a surrogate
    // half (U+D800) and a value above U+10FFFF.
    for (const std::string Bad :
         {"Caf\xE9", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80"})
        EXPECT_FALSE(IsValidUtf8(Bad)) << Bad;
    // A byte beyond ASCII at any place, within the words it is read by or
    // after them.
    const std::string Plain = "Band - Song of 1999 x";
    EXPECT_TRUE(IsAscii(Plain));
    // Twenty-one bytes is no multiple of four or eight, so a reader taking words of either size
    // has a tail left to check.
    for (std::size_t At = 0; At < Plain.size(); ++At) {
        std::string Text = Plain;
        // In UTF-8 this byte opens a three-byte sequence, which neither an ASCII character nor the
        // end of the text can continue.
        Text[At] = '\xE9';
        EXPECT_FALSE(IsAscii(Text)) << At;
        EXPECT_FALSE(IsValidUtf8(Text)) << At;
    }
    EXPECT_EQ(Latin1ToUtf8("Jos\xE9 \xFF!"), "Jos\xC3\xA9 \xC3\xBF!");
    EXPECT_EQ(AsUtf8("Jos\xE9"), "Jos\xC3\xA9");
    EXPECT_EQ(AsUtf8("Jos\xC3\xA9"), "Jos\xC3\xA9") << "UTF-8 is not converted twice";
}
