// Tag bytes read in a code page: every character that converts comes out,
// also the one a converter holds back in case a combining mark follows,
// and each byte that does not convert shows as U+FFFD in its place.

#include "codepage/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct TDecodeCase {
    const char* Name;
    TCodePage Page;
    std::string Bytes;
    std::string Text;
};

void PrintTo(const TDecodeCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class DecodeTest : public testing::TestWithParam<TDecodeCase> {};

TEST_P(DecodeTest, EveryCharacterComesOutInItsPlace) {
    EXPECT_EQ(DecodeText(GetParam().Bytes, GetParam().Page), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeTest,
    testing::Values(
        TDecodeCase{"Cyrillic", TCodePage::Windows1251, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        // The letter before a byte that does not convert was held back.
        TDecodeCase{"HebrewHeldBack", TCodePage::Windows1255, "\xE0\xE1\x81x",
                    "\xD7\x90\xD7\x91\xEF\xBF\xBDx"},
        TDecodeCase{"VietnameseHeldBack", TCodePage::Windows1258, "ae\x81x", "ae\xEF\xBF\xBDx"},
        TDecodeCase{"HebrewAtTheEnd", TCodePage::Windows1255, "\xE0\xE1", "\xD7\x90\xD7\x91"},
        // A lead byte with nothing after it.
        TDecodeCase{"CutShort", TCodePage::ShiftJis, "\x82\xA0\x82", "\xE3\x81\x82\xEF\xBF\xBD"}),
    [](const testing::TestParamInfo<TDecodeCase>& Info) { return Info.param.Name; });

} // namespace
