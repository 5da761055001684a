// The user's own format of names: which formats can be used, the names a
// tag gives, the fields a name gives back, and the round trip of both.

#include "names/CustomFormat.h"
#include "TestFiles.h"
#include "tags/Genres.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Copies the raw bytes over the record, so Bytes must hold at least sizeof Tag of them; memcpy
// does not look at the string's length.
TID3v1Tag Record(const std::string& Bytes) {
    TID3v1Tag Tag;
    std::memcpy(&Tag, Bytes.data(), sizeof Tag);
    return Tag;
}

struct TParseCase {
    const char* Label;
    std::string Format;
    std::string Error; // empty: usable
    // Compared for usable formats alone, so a row with an Error may leave it at its default.
    bool RefusedOnFat = false;
};

class CustomFormatParse : public testing::TestWithParam<TParseCase> {};

} // namespace

// The error text is compared in both directions: a usable format must give an empty one, and a
// refused format must give exactly the row's words.
TEST_P(CustomFormatParse, AFormatIsUsableOrSaysWhyNot) {
    const TCustomFormat Format = TCustomFormat::Parse(GetParam().Format);
    EXPECT_EQ(Format.Error(), GetParam().Error);
    if (Format.Usable()) {
        EXPECT_EQ(Format.RefusedOnFat(), GetParam().RefusedOnFat);
    }
}

// "%%" stands for one percent sign, so "%%%title%" is a literal "%" and then a field. In "100%
// %title% 50%" the lone signs stay plain text. The Long row is 7 + 493 = 500 characters. Colon and
// Question are usable and carry only the FAT mark, while a slash or a leading dot refuses the
// format outright.
INSTANTIATE_TEST_SUITE_P(
    Formats, CustomFormatParse,
    testing::Values(
        TParseCase{"ArtistTitle", "%artist% - %title%", ""},
        TParseCase{"AnyLetterCase", "%Artist% - %TITLE%", ""},
        TParseCase{"PercentPercent", "%%%title%", ""},
        TParseCase{"PercentStartingNoField", "100% %title% 50%", ""},
        TParseCase{"Long", "%title%" + std::string(493, 'x'), ""},
        TParseCase{"OnlyLiterals", "just text", "it names no field"},
        TParseCase{"NoClosingPercent", "%title", "it names no field"},
        TParseCase{"Adjacent", "%artist%%title%", "%artist% and %title% have no text between them"},
        TParseCase{"Twice", "%title% - %title%", "%title% is named twice"},
        TParseCase{"Unknown", "%band% - %title%", "%band% is no field"},
        TParseCase{"Slash", "%artist%/%title%", "the text \"/\" would be changed in a name"},
        TParseCase{"LeadingDot", ".%title%", "the text \".\" would be changed in a name"},
        TParseCase{"Colon", "%artist%: %title%", "", true},
        TParseCase{"Question", "%artist%? %title%", "", true}),
    [](const testing::TestParamInfo<TParseCase>& Info) { return Info.param.Label; });

TEST(CustomFormat, ANameIsBuiltFromEachFieldOrNotAtAll) {
    const TTagCodec Codec = TTagCodec::Automatic();
    // Track 3 sits in the comment's last byte and genre 17 is Rock, which is why the names below
    // hold "03" and "Rock".
    const TID3v1Tag Full =
        Record(TagBytes("Song", "Band", "Album", "1999", ID3v11Comment("note", 3), 17));
    struct TCase {
        const char* Format;
        std::string Name;
        // Empty when every field of the format had a value and the name was built.
        std::optional<TFormatField> Missing;
    } Cases[] = {
        {"%track% - %title%", "03 - Song", {}},
        {"%artist% [%year%] %genre% %%%comment%", "Band [1999] Rock %note", {}},
        {"%ALBUM%-%title%", "Album-Song", {}},
        {"%artist% - %title%", "Band - Song", {}},
    };
    for (const TCase& Case : Cases) {
        // Build takes the name rules as an argument, so one parsed format can give different names
        // for different file systems.
        const auto Built = TCustomFormat::Parse(Case.Format).Build(Full, Codec, TNameRules::Posix);
        EXPECT_EQ(Built.Name, Case.Name) << Case.Format;
        EXPECT_EQ(Built.Missing, Case.Missing) << Case.Format;
    }
    // A field the tag leaves empty: no name, and which field it was.
    const TID3v1Tag NoTrack = Record(TagBytes("Song", "Band", "", "1999", "note", 255));
    // The artist is there and only the track is not, yet the name must come back empty, not as a
    // half-built "Band - ".
    const auto Built =
        TCustomFormat::Parse("%artist% - %track%").Build(NoTrack, Codec, TNameRules::Posix);
    EXPECT_EQ(Built.Name, "");
    EXPECT_EQ(Built.Missing, TFormatField::Track);
    // Genre 255 stands for no genre, so it counts as an empty field although its byte is not zero.
    EXPECT_EQ(TCustomFormat::Parse("%genre%").Build(NoTrack, Codec, TNameRules::Posix).Missing,
              TFormatField::Genre);
    // The values are made safe as any name from tags is.
    const TID3v1Tag Slashed = Record(TagBytes("AC/DC", "Band", ""));
    EXPECT_EQ(TCustomFormat::Parse("%title%").Build(Slashed, Codec, TNameRules::Posix).Name,
              "AC_DC");
    // Here the colon comes from the format's own literal, not from a value: under the stricter
    // rules "Band: Song" becomes "Band_ Song". Literals go through the same replacement as values.
    EXPECT_EQ(TCustomFormat::Parse("%artist%: %title%")
                  .Build(Full, Codec, TNameRules::CaseInsensitive)
                  .Name,
              "Band_ Song");
}

struct TReadCase {
    const char* Label;
    const char* Format;
    const char* Name;
    std::vector<std::pair<TFormatField, std::string>> Values; // empty: no match
};

class CustomFormatRead : public testing::TestWithParam<TReadCase> {};

// Rows without values expect no match at all, never a partial one: a single piece that does not
// fit its field refuses the whole name.
TEST_P(CustomFormatRead, ANameGivesTheFieldsOfTheFormatOrNothing) {
    const auto Read = TCustomFormat::Parse(GetParam().Format).Read(GetParam().Name);
    if (GetParam().Values.empty()) {
        EXPECT_FALSE(Read.has_value());
        return;
    }
    // Must stop the test here, since *Read below may not be used on an empty optional.
    ASSERT_TRUE(Read.has_value());
    // Fields the row does not list stay as a fresh TValues has them, so the comparison also fails
    // when Read fills a field the format never named.
    TCustomFormat::TValues Expected;
    for (const auto& [Field, Value] : GetParam().Values)
        Expected[static_cast<std::size_t>(Field)] = Value;
    EXPECT_EQ(*Read, Expected);
}

// Values come back in the form the tag stores: "03" gives "3" and "rOcK" gives "17". A literal is
// matched at its first place, so "A - B - C" splits into "A" and "B - C". Tracks run from 1 to 255
// because the tag keeps them in one byte where zero means none, and a year has room for four
// characters.
INSTANTIATE_TEST_SUITE_P(
    Names, CustomFormatRead,
    testing::Values(TReadCase{"TrackTitle",
                              "%track% - %title%",
                              "03 - Lucky",
                              {{TFormatField::Track, "3"}, {TFormatField::Title, "Lucky"}}},
                    TReadCase{"HyphenInAValue",
                              "%artist% - %title%",
                              "Би-2 - Серебро",
                              {{TFormatField::Artist, "Би-2"}, {TFormatField::Title, "Серебро"}}},
                    TReadCase{"LiteralTwice",
                              "%artist% - %title%",
                              "A - B - C",
                              {{TFormatField::Artist, "A"}, {TFormatField::Title, "B - C"}}},
                    TReadCase{"BlanksTrimmed",
                              "%artist%-%title%",
                              "  Band  -  Song ",
                              {{TFormatField::Artist, "Band"}, {TFormatField::Title, "Song"}}},
                    TReadCase{"TrailingLiteral",
                              "%title% (live)",
                              "Song (live)",
                              {{TFormatField::Title, "Song"}}},
                    TReadCase{"GenreInAnyCase",
                              "%genre% - %title%",
                              "rOcK - Song",
                              {{TFormatField::Genre, "17"}, {TFormatField::Title, "Song"}}},
                    TReadCase{"GenreNumber",
                              "%genre% - %title%",
                              "8 - Song",
                              {{TFormatField::Genre, "8"}, {TFormatField::Title, "Song"}}},
                    TReadCase{"TrackZero", "%track% - %title%", "0 - Song", {}},
                    TReadCase{"Track256", "%track% - %title%", "256 - Song", {}},
                    TReadCase{"TrackNotANumber", "%track% - %title%", "03a - Song", {}},
                    TReadCase{"YearTooLong", "%year% - %title%", "19999 - Song", {}},
                    TReadCase{"UnknownGenre", "%genre% - %title%", "Noise Pop - Song", {}},
                    TReadCase{"LiteralMissing", "%artist% - %title%", "Band-Song", {}},
                    TReadCase{"EmptyPiece", "%artist% - %title%", " - Song", {}},
                    TReadCase{"LeadingLiteralMissing", "[%year%] %title%", "1999 Song", {}}),
    [](const testing::TestParamInfo<TReadCase>& Info) { return Info.param.Label; });

TEST(CustomFormat, ValuesFillOnlyTheirFieldsAndATrackMakesTheRecordID3v11) {
    TID3v1Tag Tag =
        Record(TagBytes("Old", "Keep", "Keep too", "1999", "a comment of exactly thirty b.", 17));
    const auto Values = TCustomFormat::Parse("%track% - %title%").Read("07 - New");
    ASSERT_TRUE(Values);
    std::uint8_t Shortened = 0;
    // Shortened collects one bit for each field that lost text, at the position of its
    // TFormatField value.
    ASSERT_EQ(FillFromValues(Tag, *Values, TTagCodec::Automatic(), nullptr, &Shortened),
              TFill::Filled);
    // The whole record is compared, so a change to any other field shows. ID3v1.1 needs the
    // comment's last two bytes for a zero and the track: of thirty characters 28 stay, and "b."
    // gives way to 0 and 7.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Tag), sizeof Tag),
              TagBytes("New", "Keep", "Keep too", "1999",
                       std::string("a comment of exactly thirty ") + '\0' + '\x07', 17));
    // The comment is reported although the format names only track and title, because storing the
    // track is what cut it.
    EXPECT_EQ(Shortened, 1 << static_cast<int>(TFormatField::Comment)) << "the comment was cut";
    std::string Unstorable;
    // Windows-1252 has no Cyrillic letters, so the fill must refuse and hand back the text it
    // could not store.
    EXPECT_EQ(FillFromValues(Tag, *TCustomFormat::Parse("%title%").Read("Жук"),
                             TTagCodec::Chosen(TCodePage::Windows1252), &Unstorable),
              TFill::Unstorable);
    EXPECT_EQ(Unstorable, "Жук");
}

// Renaming by a format and reading the name back gives the tag's fields,
// for any values that are not empty, have no blanks at their ends, hold
// none of the format's literals, "/", "\" or control characters, and do
// not start with ".".
TEST(CustomFormat, ANameBuiltFromATagReadsBackAsItsFields) {
    // Between them the four formats name all seven fields.
    const char* Formats[] = {"%artist% - %title%", "%track% - %title%",
                             "%album% [%year%] %track%. %title%",
                             "%genre%_%artist% ~ %comment% (%year%)"};
    const std::vector<std::string> Letters = {"a", "B", "z", "é", "Ж", "ß", "7", " ", "'", "-"};
    // The fixed seed, with plain remainders in place of library distributions, gives the same
    // values on every run, so a failure can be repeated.
    std::mt19937 Random(20261214);
    auto Value = [&](std::size_t MaxChars) {
        std::string Text;
        const std::size_t Count = 1 + Random() % MaxChars;
        for (std::size_t I = 0; I < Count; ++I) {
            const std::string& Letter = Letters[Random() % Letters.size()];
            // No blank or dash at either end.
            const bool Edge = I == 0 || I + 1 == Count;
            // Read trims blanks, so one at an end would not come back. A text of one letter is
            // both its own start and end.
            Text += Edge && (Letter == " " || Letter == "-") ? "q" : Letter;
        }
        return Text;
    };
    for (const char* Text : Formats) {
        const TCustomFormat Format = TCustomFormat::Parse(Text);
        ASSERT_TRUE(Format.Usable()) << Text << ": " << Format.Error();
        for (int Round = 0; Round < 300; ++Round) {
            // Starts at 1, because track 0 means no track and Build would report the field as
            // missing.
            const int Track = 1 + static_cast<int>(Random() % 255);
            const int Genre = static_cast<int>(Random() % 192);
            const std::string Year = std::to_string(1900 + Random() % 130);
            // Twelve letters of at most two UTF-8 bytes make 24, which fits even the 28 bytes a
            // comment keeps beside a track, so nothing is cut.
            std::string Fields[] = {Value(12), Value(12), Value(12), Value(12)};
            // Values (a genre's name among them: "Pop/Funk") must not hold
            // the format's literals or a "/".
            const std::string GenreText(GenreName(static_cast<unsigned char>(Genre)));
            // A "/" in the genre's name would be replaced in the file name, and the changed name
            // would no longer lead back to its number.
            bool Clean = GenreText.find('/') == std::string::npos;
            // All five texts are checked even when the format does not name them, which only skips
            // some rounds needlessly. For example, "a - b" is left out for a format with the
            // literal " - ", as it would be split in the wrong place. Year and track are digits
            // and cannot hold these literals.
            for (const auto& Part : Format.Parts())
                for (const std::string& Field :
                     {Fields[0], Fields[1], Fields[2], Fields[3], GenreText})
                    Clean =
                        Clean && (Part.IsField || Field.find(Part.Literal) == std::string::npos);
            if (!Clean)
                continue;
            const TID3v1Tag Tag =
                Record(TagBytes(Fields[0], Fields[1], Fields[2], Year,
                                ID3v11Comment(Fields[3], static_cast<unsigned char>(Track)),
                                static_cast<unsigned char>(Genre)));
            const auto Built = Format.Build(Tag, TTagCodec::Automatic(), TNameRules::Posix);
            ASSERT_FALSE(Built.Missing) << Text;
            const auto Read = Format.Read(Built.Name);
            ASSERT_TRUE(Read) << Text << ": " << Built.Name;
            // Indexed by TFormatField below, so the order must follow that enum: title, artist,
            // album, year, track, genre, comment. Track and genre are plain numbers here, as Read
            // returns them, not the "03" or "Rock" of the name.
            const std::string Expected[] = {
                Fields[0], Fields[1], Fields[2], Year, std::to_string(Track), std::to_string(Genre),
                Fields[3]};
            for (const auto& Part : Format.Parts()) {
                // Only fields the format names can be read back, so the others are not compared.
                if (Part.IsField) {
                    EXPECT_EQ((*Read)[static_cast<std::size_t>(Part.Field)],
                              Expected[static_cast<std::size_t>(Part.Field)])
                        << Text << ": " << Built.Name;
                }
            }
        }
    }
}
