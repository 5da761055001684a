// What is stored reads back as what was written. A code page's bytes for
// a text may also be valid UTF-8 of another text (Ukrainian "НІ" in
// Windows-1251 is CD B2, the UTF-8 of the Greek "Ͳ"): such a field is read
// in the list's code page, and where that cannot tell, the text is not
// stored. Measured on the code-page corpus (tests/fixtures/codepages, with
// Ukrainian, Belarusian and Serbian text), in both directions: text stored
// in its code page reads back as itself, and text stored as UTF-8 is never
// read as another code page's text.

#include "codepage/TagCodec.h"
#include "codepage/Utf8Text.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

namespace {

struct TReadBack {
    const char* Name;
    TCodePage Page;
    const char* Text;
    const char* ReadsBackAs; // "" when it reads back as itself
};

class CodePageReadBack : public testing::TestWithParam<TReadBack> {};

const TReadBack ReadBacks[] = {
    {"UkrainianAsArchaicGreek", TCodePage::Windows1251, "НІ", ""},
    {"UkrainianAsOldCyrillic", TCodePage::Windows1251, "Сі", ""},
    {"RussianInDos866AsRareHan", TCodePage::Dos866, "Ёлка", ""},
    {"RussianInDos866AsBraille", TCodePage::Dos866, "так", ""},
    {"PlainCyrillic", TCodePage::Windows1251, "Привіт", ""},
    // Their UTF-8 readings are text as likely: nothing tells them apart.
    {"UkrainianAsSuperscript", TCodePage::Windows1251, "ВІ", "²"},
    {"SerbianAsGreek", TCodePage::Windows1251, "Ој", "μ"},
    {"KoreanAsLatin", TCodePage::EucKr, "타", "Ÿ"},
};

TEST_P(CodePageReadBack, ChosenCodePageStoresOnlyWhatReadsBack) {
    const TReadBack& Case = GetParam();
    const TTagCodec Codec = TTagCodec::Chosen(Case.Page);
    const TEncoded Stored = Codec.Encode(Case.Text);
    EXPECT_TRUE(Stored.Unstorable.empty());
    EXPECT_EQ(Stored.ReadsBackAs, Case.ReadsBackAs);
    if (Stored.ReadsBackAs.empty()) {
        EXPECT_EQ(Codec.Decode(Stored.Bytes), Case.Text);
    }
    // Cut to a field's width, the same holds.
    EXPECT_EQ(Codec.Fit(Case.Text, 30).ReadsBackAs, Case.ReadsBackAs);
}

TEST_P(CodePageReadBack, AutomaticFallsBackToUtf8WhereTheCodePageWouldNotReadBack) {
    const TReadBack& Case = GetParam();
    const TTagCodec Codec = TTagCodec::Automatic(Case.Page);
    const TEncoded Stored = Codec.Encode(Case.Text);
    EXPECT_FALSE(Stored.Refused());
    EXPECT_EQ(Codec.Decode(Stored.Bytes), Case.Text);
    EXPECT_EQ(Stored.Bytes == Case.Text, *Case.ReadsBackAs != '\0') << "stored as UTF-8";
}

INSTANTIATE_TEST_SUITE_P(Cases, CodePageReadBack, testing::ValuesIn(ReadBacks),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// UTF-8 text whose bytes read in a code page would be letters of its
// script stays UTF-8 where it is of that script too, or where it would join
// those letters to ASCII ones in one word.
TEST(CodePageReadBack, Utf8TextOfAnotherScriptIsNotTakenForTheCodePages) {
    const TTagCodec Cyrillic = TTagCodec::Chosen(TCodePage::Windows1251);
    for (const char* Text : {"Über", "Müller", "Привіт", "Café", "°C", "©"})
        EXPECT_EQ(Cyrillic.Decode(Text), Text);
}

// Each line, and each word of it on its own: short fields are where bytes
// of one code page are most often UTF-8 as well.
std::vector<std::string> Fields(const std::string& Name) {
    std::set<std::string> Found;
    for (const std::string& Line : CorpusLines(Name)) {
        Found.insert(Line);
        for (std::size_t Start = 0, End; Start < Line.size(); Start = End + 1) {
            End = std::min(Line.find(' ', Start), Line.size());
            if (End > Start)
                Found.insert(Line.substr(Start, End - Start));
        }
    }
    return {Found.begin(), Found.end()};
}

struct TCorpus {
    const char* File;
    TCodePage Page;
    int RefusedAtMost; // as measured: fields whose bytes read as likely text both ways
};

const TCorpus Corpora[] = {
    {"western", TCodePage::Windows1252, 0},      {"polish", TCodePage::Windows1250, 0},
    {"czech", TCodePage::Windows1250, 0},        {"russian", TCodePage::Windows1251, 0},
    {"ukrainian", TCodePage::Windows1251, 0},    {"belarusian", TCodePage::Windows1251, 0},
    {"serbian", TCodePage::Windows1251, 1},      {"russian", TCodePage::Koi8R, 0},
    {"russian", TCodePage::Dos866, 1},           {"greek", TCodePage::Windows1253, 0},
    {"turkish", TCodePage::Windows1254, 0},      {"hebrew", TCodePage::Windows1255, 0},
    {"arabic", TCodePage::Windows1256, 0},       {"baltic", TCodePage::Windows1257, 0},
    {"vietnamese", TCodePage::Windows1258, 0},   {"thai", TCodePage::Windows874, 0},
    {"japanese", TCodePage::ShiftJis, 0},        {"chinese-simplified", TCodePage::Gbk, 2},
    {"chinese-traditional", TCodePage::Big5, 1}, {"korean", TCodePage::EucKr, 9},
};

// Every field of every corpus, stored in its code page: how many are also
// UTF-8 of other text, and how many of those are refused (the rest the
// reading rule reads right). The table is printed; none may read back
// wrong, and more refusals than were measured fail.
TEST(CodePageReadBack, TheCorpusStoredInItsCodePageReadsBackAsWritten) {
    std::printf("%-20s %-14s %7s %9s %8s\n", "corpus", "code page", "fields", "ambiguous",
                "refused");
    for (const TCorpus& Corpus : Corpora) {
        const TTagCodec Codec = TTagCodec::Chosen(Corpus.Page);
        int Count = 0, Ambiguous = 0, Refused = 0;
        for (const std::string& Field : Fields(Corpus.File)) {
            const TEncoded Stored = Codec.Encode(Field);
            if (!Stored.Unstorable.empty())
                continue; // Vietnamese that Windows-1258 holds only decomposed
            ++Count;
            Ambiguous += IsValidUtf8(Stored.Bytes) && Stored.Bytes != Field;
            Refused += !Stored.ReadsBackAs.empty();
            if (!Stored.ReadsBackAs.empty())
                std::printf("  refused: %s (reads back as %s)\n", Field.c_str(),
                            Stored.ReadsBackAs.c_str());
            if (Stored.ReadsBackAs.empty()) {
                EXPECT_EQ(Codec.Decode(Stored.Bytes), Field) << Corpus.File;
            }
        }
        std::printf("%-20s %-14s %7d %9d %8d\n", Corpus.File, InfoOf(Corpus.Page).Name, Count,
                    Ambiguous, Refused);
        EXPECT_LE(Refused, Corpus.RefusedAtMost)
            << Corpus.File << " in " << InfoOf(Corpus.Page).Name;
    }
}

// Every field of every corpus, stored as UTF-8, read by a list in each
// code page: never taken for that code page's text.
TEST(CodePageReadBack, Utf8FromEveryCorpusIsReadAsUtf8InEveryCodePage) {
    std::set<std::string> All;
    for (const TCorpus& Corpus : Corpora)
        for (const std::string& Field : Fields(Corpus.File))
            All.insert(Field);
    for (const TCodePageInfo& Info : CodePages()) {
        const TTagCodec Codec = TTagCodec::Chosen(Info.Page);
        int Misread = 0;
        for (const std::string& Field : All)
            if (Codec.Decode(Field) != Field) {
                ++Misread;
                ADD_FAILURE() << Field << " read in " << Info.Name << " as " << Codec.Decode(Field);
            }
        EXPECT_EQ(Misread, 0) << Info.Name;
    }
}

} // namespace
