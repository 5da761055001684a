// How often the code page of a list of tags is found, on real text: short
// tag fields (titles, artists, albums of the music of each language, in
// tests/fixtures/codepages) written in each code page, in lists of 1, 10
// and 100 tags, and in small lists as a user has them: in a Latin script,
// 5 to 30 tags of which 1 to 5 fields hold letters beyond ASCII; in any
// other, 5 tags. A list is found right when every field reads back as it
// was written. The table is printed; a fall below what was measured on the
// 100-tag and the small lists fails.

#include "codepage/CodePageDetection.h"
#include "codepage/Scripts.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>

namespace {

struct TCorpus {
    const char* File;
    TCodePage Page;
    int AtLeastOf100; // lists of 100 tags found right, of 100 (as measured)
    int AtLeastSmall; // small lists found right, of 100 (as measured)
};

const TCorpus Corpora[] = {
    {"western", TCodePage::Windows1252, 100, 99},
    {"polish", TCodePage::Windows1250, 100, 85},
    {"czech", TCodePage::Windows1250, 100, 50},
    {"russian", TCodePage::Windows1251, 100, 100},
    {"ukrainian", TCodePage::Windows1251, 100, 98},
    {"russian", TCodePage::Koi8R, 100, 100},
    {"russian", TCodePage::Dos866, 100, 100},
    {"greek", TCodePage::Windows1253, 100, 100},
    {"turkish", TCodePage::Windows1254, 100, 96},
    {"hebrew", TCodePage::Windows1255, 100, 100},
    {"arabic", TCodePage::Windows1256, 100, 100},
    {"baltic", TCodePage::Windows1257, 100, 64},
    {"vietnamese", TCodePage::Windows1258, 100, 70},
    {"thai", TCodePage::Windows874, 96, 98},
    {"japanese", TCodePage::ShiftJis, 100, 98},
    {"chinese-simplified", TCodePage::Gbk, 100, 100},
    {"chinese-traditional", TCodePage::Big5, 100, 100},
    {"korean", TCodePage::EucKr, 100, 99},
};

// The fields of a list of Tags tags (title, artist and album each).
using TMakeList = std::function<std::vector<std::string>(std::mt19937&)>;

TMakeList Tags(const std::vector<std::string>& Text, int Count) {
    return [&Text, Count](std::mt19937& Random) {
        std::vector<std::string> Fields;
        for (int I = 0; I < Count * 3; ++I)
            Fields.push_back(Text[Random() % Text.size()]);
        return Fields;
    };
}

// 5 to 30 tags of plain ASCII fields, 1 to 5 of them with letters beyond
// ASCII from Text.
TMakeList MostlyAscii(const std::vector<std::string>& Text) {
    return [&Text](std::mt19937& Random) {
        std::vector<std::string> Accented;
        for (const std::string& Line : Text)
            if (std::any_of(Line.begin(), Line.end(), [](char C) { return C & 0x80; }))
                Accented.push_back(Line);
        const int Count = 5 + static_cast<int>(Random() % 26);
        std::vector<std::string> Fields;
        for (int I = 0; I < Count * 3; ++I)
            Fields.push_back("Plain Field " + std::to_string(I));
        const int Marked = 1 + static_cast<int>(Random() % 5);
        for (int I = 0; I < Marked; ++I)
            Fields[Random() % Fields.size()] = Accented[Random() % Accented.size()];
        return Fields;
    };
}

// Of Lists lists that Make makes, how many are found right.
int FoundRight(const TMakeList& Make, TCodePage Page, int Lists, std::mt19937& Random) {
    int Right = 0;
    for (int L = 0; L < Lists; ++L) {
        const std::vector<std::string> Fields = Make(Random);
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
                "lists right of 100: 1 tag  10 tags  100 tags  small");
    for (const TCorpus& Corpus : Corpora) {
        const std::vector<std::string> Text = CorpusLines(Corpus.File);
        ASSERT_GE(Text.size(), 200u) << Corpus.File;
        for (const std::string& Line : Text) {
            const TEncoded Stored = EncodeText(Line, Corpus.Page);
            ASSERT_TRUE(Stored.Unstorable.empty()) << Line;
            ASSERT_EQ(DecodeText(Stored.Bytes, Corpus.Page), Line);
        }
        const int One = FoundRight(Tags(Text, 1), Corpus.Page, 100, Random);
        const int Ten = FoundRight(Tags(Text, 10), Corpus.Page, 100, Random);
        const int Hundred = FoundRight(Tags(Text, 100), Corpus.Page, 100, Random);
        const bool Latin = ScriptOf(Corpus.Page) == TScript::Latin;
        const int Small =
            FoundRight(Latin ? MostlyAscii(Text) : Tags(Text, 5), Corpus.Page, 100, Random);
        std::printf("%-33s %-20s %25d %8d %9d %6d\n", CodePageText(Corpus.Page).c_str(),
                    Corpus.File, One, Ten, Hundred, Small);
        EXPECT_GE(Hundred, Corpus.AtLeastOf100) << CodePageText(Corpus.Page) << ", " << Corpus.File;
        EXPECT_GE(Small, Corpus.AtLeastSmall) << CodePageText(Corpus.Page) << ", " << Corpus.File;
    }
}

TEST(CodePageDetection, FindsNothingInTagsThatAreAsciiOrUtf8) {
    TCodePageDetector Detector;
    for (const char* Field : {"Plain Title", "Bj\xC3\xB6rk", "", "\xE6\x97\xA5\xE6\x9C\xAC"})
        Detector.Add(Field);
    EXPECT_FALSE(Detector.Result().has_value());
}
