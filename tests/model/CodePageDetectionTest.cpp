// How often the code page of a list of tags is found, on real text: short
// tag fields (titles, artists, albums of the music of each language, in
// tests/fixtures/codepages) written in each code page, in lists of 1, 10
// and 100 tags. A list is found right when every field reads back as it was
// written. The table is printed; a fall below what was measured on the
// 100-tag lists fails.

#include "codepage/CodePageDetection.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

namespace {

struct TCorpus {
    const char* File;
    TCodePage Page;
    int AtLeastOf100; // lists of 100 tags found right, of 100 (as measured)
};

const TCorpus Corpora[] = {
    {"western", TCodePage::Windows1252, 100},      {"polish", TCodePage::Windows1250, 100},
    {"czech", TCodePage::Windows1250, 100},        {"russian", TCodePage::Windows1251, 100},
    {"ukrainian", TCodePage::Windows1251, 100},    {"russian", TCodePage::Koi8R, 100},
    {"russian", TCodePage::Dos866, 100},           {"greek", TCodePage::Windows1253, 100},
    {"turkish", TCodePage::Windows1254, 100},      {"hebrew", TCodePage::Windows1255, 100},
    {"arabic", TCodePage::Windows1256, 100},       {"baltic", TCodePage::Windows1257, 100},
    {"vietnamese", TCodePage::Windows1258, 100},   {"thai", TCodePage::Windows874, 97},
    {"japanese", TCodePage::ShiftJis, 100},        {"chinese-simplified", TCodePage::Gbk, 100},
    {"chinese-traditional", TCodePage::Big5, 100}, {"korean", TCodePage::EucKr, 100},
};

// Of Lists lists of Tags tags (title, artist and album each), how many
// are found right.
int FoundRight(const std::vector<std::string>& Text, TCodePage Page, int Tags, int Lists,
               std::mt19937& Random) {
    int Right = 0;
    for (int L = 0; L < Lists; ++L) {
        std::vector<std::string> Fields;
        for (int I = 0; I < Tags * 3; ++I)
            Fields.push_back(Text[Random() % Text.size()]);
        TCodePageDetector Detector;
        std::vector<std::string> Stored;
        for (const std::string& Field : Fields) {
            Stored.push_back(EncodeText(Field, Page).Bytes);
            Detector.Add(Stored.back());
        }
        const std::optional<TCodePage> Found = Detector.Result();
        bool Same = Found.has_value();
        for (std::size_t I = 0; Same && I < Fields.size(); ++I)
            Same = DecodeText(Stored[I], *Found) == Fields[I];
        Right += Same;
    }
    return Right;
}

} // namespace

TEST(CodePageDetection, FindsTheCodePageOfRealTagsAsOftenAsMeasured) {
    std::mt19937 Random(20261218);
    std::printf("%-33s %-20s %s\n", "code page", "text",
                "lists right of 100: 1 tag  10 tags  100 tags");
    for (const TCorpus& Corpus : Corpora) {
        const std::vector<std::string> Text = CorpusLines(Corpus.File);
        ASSERT_GE(Text.size(), 200u) << Corpus.File;
        for (const std::string& Line : Text) {
            const TEncoded Stored = EncodeText(Line, Corpus.Page);
            ASSERT_TRUE(Stored.Unstorable.empty()) << Line;
            ASSERT_EQ(DecodeText(Stored.Bytes, Corpus.Page), Line);
        }
        const int One = FoundRight(Text, Corpus.Page, 1, 100, Random);
        const int Ten = FoundRight(Text, Corpus.Page, 10, 100, Random);
        const int Hundred = FoundRight(Text, Corpus.Page, 100, 100, Random);
        std::printf("%-33s %-20s %25d %8d %9d\n", CodePageText(Corpus.Page).c_str(), Corpus.File,
                    One, Ten, Hundred);
        EXPECT_GE(Hundred, Corpus.AtLeastOf100) << CodePageText(Corpus.Page) << ", " << Corpus.File;
    }
}

TEST(CodePageDetection, FindsNothingInTagsThatAreAsciiOrUtf8) {
    TCodePageDetector Detector;
    for (const char* Field : {"Plain Title", "Bj\xC3\xB6rk", "", "\xE6\x97\xA5\xE6\x9C\xAC"})
        Detector.Add(Field);
    EXPECT_FALSE(Detector.Result().has_value());
}
