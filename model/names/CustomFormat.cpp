/*
 * Makes file names out of ID3v1 tags and fills tags from file names, both by one format such as
 * "%track% - %title%". TCustomFormat::Parse cuts the text into literals and fields, and notes in
 * FError why a format cannot be used. Build joins literals and field texts into a name; Read runs
 * the same parts over a name and gives the values it finds, which FillFromValues stores in a tag.
 * Read leans on what Parse checked: no field twice, and a literal between two fields.
 */
#include "names/CustomFormat.h"

#include "names/NamePatterns.h"
#include "tags/Genres.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// FieldNamed turns a position here into a TFormatField and FormatFieldName goes the other way, so
// the order must follow the enum. The names are lower case because a typed name is lowered before
// it is compared.
constexpr std::array<std::string_view, FormatFieldCount> FieldNames = {
    "title", "artist", "album", "year", "track", "genre", "comment"};

std::optional<TFormatField> FieldNamed(std::string_view Name) {
    std::string Lower(Name);
    std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    for (std::size_t I = 0; I < FieldNames.size(); ++I)
        if (FieldNames[I] == Lower)
            return static_cast<TFormatField>(I);
    return std::nullopt;
}

// ASCII letters, whatever the locale. Empty text fails, which is how Parse turns down a "%"
// without a partner.
bool AllLetters(std::string_view Text) {
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](unsigned char C) {
        return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z');
    });
}

std::string Quoted(TFormatField Field) {
    return "%" + std::string(FormatFieldName(Field)) + "%";
}

// A field's text as a name shows it; empty where the tag holds none.
std::string FieldText(const TID3v1Tag& Tag, TFormatField Field, const TTagCodec& Codec) {
    // Trimmed on both sides of the decoding: the stored bytes first, then what the decoded text
    // may still have at its ends.
    auto Text = [&Codec](std::string_view Bytes) {
        return std::string(TrimControlAndBlanks(Codec.Decode(TrimControlAndBlanks(Bytes))));
    };
    switch (Field) {
    case TFormatField::Title:
        return Text(TagFieldView(Tag.Title));
    case TFormatField::Artist:
        return Text(TagFieldView(Tag.Artist));
    case TFormatField::Album:
        return Text(TagFieldView(Tag.Album));
    case TFormatField::Year:
        return Text(TagFieldView(Tag.Year));
    case TFormatField::Comment:
        return Text(TagFieldView(Tag.Comment));
    case TFormatField::Track: {
        // 0 stands for no track. Tracks below 10 get a leading zero: 7 gives "07", 12 gives "12".
        const int Track = TrackOf(Tag);
        if (Track == 0)
            return {};
        return (Track < 10 ? "0" : "") + std::to_string(Track);
    }
    case TFormatField::Genre:
        return GenreText(Tag.Genre);
    }
    return {};
}

// Counts the bytes that start a character and leaves out continuation bytes (10xxxxxx): a two-byte
// letter counts as one.
std::size_t Utf8Characters(std::string_view Text) {
    return static_cast<std::size_t>(std::count_if(Text.begin(), Text.end(), [](char C) {
        return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
    }));
}

// The value a piece of a name gives Field, or nothing when it cannot.
std::optional<std::string> ValueOf(TFormatField Field, std::string_view Piece) {
    const std::string Text(TrimControlAndBlanks(Piece));
    if (Text.empty())
        return std::nullopt;
    switch (Field) {
    case TFormatField::Track: {
        // At most six digits, so std::stoi cannot overflow. The range is one byte without 0, which
        // means no track: "007" gives "7", while "0" and "256" give nothing.
        if (Text.size() > 6 ||
            !std::all_of(Text.begin(), Text.end(), [](unsigned char C) { return std::isdigit(C); }))
            return std::nullopt;
        const int Track = std::stoi(Text);
        if (Track < 1 || Track > 255)
            return std::nullopt;
        return std::to_string(Track);
    }
    case TFormatField::Year:
        // Measured in characters and not bytes; nothing here asks for digits.
        if (Utf8Characters(Text) > 4)
            return std::nullopt;
        return Text;
    case TFormatField::Genre: {
        // The genre travels as its number in decimal, which FillFromValues turns back with
        // std::stoi.
        const int Genre = ID3v1GenreOf(Text);
        if (Genre == NoGenre)
            return std::nullopt;
        return std::to_string(Genre);
    }
    default:
        return Text;
    }
}

} // namespace

std::string_view FormatFieldName(TFormatField Field) {
    return FieldNames[static_cast<std::size_t>(Field)];
}

TCustomFormat TCustomFormat::Parse(std::string_view Text) {
    TCustomFormat Format;
    std::string Literal;
    // Adds the collected text as one part, if there is any, so two literals never stand side by
    // side. Title merely fills the slot that a literal does not use.
    auto EndLiteral = [&] {
        if (!Literal.empty())
            Format.FParts.push_back({false, TFormatField::Title, std::move(Literal)});
        Literal.clear();
    };
    for (std::size_t I = 0; I < Text.size();) {
        if (Text[I] != '%') {
            Literal += Text[I++];
            continue;
        }
        if (I + 1 < Text.size() && Text[I + 1] == '%') {
            Literal += '%';
            I += 2;
            continue;
        }
        // In "50% of %title%" the first "%" finds the one that opens the title as its partner, but
        // " of " is not all letters. Just that one character is taken as text, so the next "%" can
        // still open the field.
        const std::size_t Close = Text.find('%', I + 1);
        const std::string_view Name = Close == std::string_view::npos
                                          ? std::string_view()
                                          : Text.substr(I + 1, Close - I - 1);
        if (!AllLetters(Name)) {
            // A "%" that starts no field ("100% Hits") is text.
            Literal += Text[I++];
            continue;
        }
        const std::optional<TFormatField> Field = FieldNamed(Name);
        // Letters between two "%" that name no field end the parse, so "%foo%" never becomes text.
        if (!Field) {
            Format.FError = "%" + std::string(Name) + "% is no field";
            return Format;
        }
        EndLiteral();
        Format.FParts.push_back({true, *Field, {}});
        I = Close + 1;
    }
    EndLiteral();

    std::array<bool, FormatFieldCount> Named{};
    for (std::size_t I = 0; I < Format.FParts.size(); ++I) {
        const TPart& Part = Format.FParts[I];
        if (!Part.IsField) {
            // A name is made safe whole: a literal it would change could not
            // be found again in the names it makes.
            std::string Safe = (I == 0 ? "" : "x") + Part.Literal;
            // The "x" stands for the field text in front, so that a literal further on is not
            // judged as the beginning of a name.
            const std::string Before = Safe;
            MakeNameSafe(Safe, TNameRules::Posix);
            if (Safe != Before)
                Format.FError = "the text \"" + Part.Literal + "\" would be changed in a name";
            continue;
        }
        if (Named[static_cast<std::size_t>(Part.Field)])
            Format.FError = Quoted(Part.Field) + " is named twice";
        Named[static_cast<std::size_t>(Part.Field)] = true;
        // "%artist%%title%" is refused here: with nothing in between, Read could not tell where
        // the artist ends.
        if (I > 0 && Format.FParts[I - 1].IsField)
            Format.FError = Quoted(Format.FParts[I - 1].Field) + " and " + Quoted(Part.Field) +
                            " have no text between them";
        if (!Format.FError.empty())
            return Format;
    }
    // An error found in a closing literal gets this far and must not be overwritten. Empty text
    // has no parts and ends up with this message.
    if (Format.FError.empty() && std::none_of(Named.begin(), Named.end(), [](bool N) { return N; }))
        Format.FError = "it names no field";
    return Format;
}

// Parse tests literals by the Posix rules alone, so characters that FAT forbids are looked for
// here.
bool TCustomFormat::RefusedOnFat() const {
    return std::any_of(FParts.begin(), FParts.end(), [](const TPart& Part) {
        return !Part.IsField && Part.Literal.find_first_of("<>:\"|?*") != std::string::npos;
    });
}

TCustomFormat::TBuilt TCustomFormat::Build(const TID3v1Tag& Tag, const TTagCodec& Codec,
                                           TNameRules Rules) const {
    TBuilt Built;
    for (const TPart& Part : FParts) {
        if (!Part.IsField) {
            Built.Name += Part.Literal;
            continue;
        }
        const std::string Value = FieldText(Tag, Part.Field, Codec);
        if (Value.empty()) {
            // No name starts or ends with a bare separator.
            Built.Name.clear();
            // The first empty field in the order of the format; those after it are not looked at.
            Built.Missing = Part.Field;
            return Built;
        }
        Built.Name += Value;
    }
    // Done on the finished name, so that a value is judged together with the text around it.
    MakeNameSafe(Built.Name, Rules);
    return Built;
}

// At is where the next part begins. With "%track% - %title%" and "07 - Blue", the separator is
// found at 2, At moves to 5 and the title takes the rest, which gives "7" and "Blue".
std::optional<TCustomFormat::TValues> TCustomFormat::Read(std::string_view BaseName) const {
    TValues Values;
    std::size_t At = 0;
    for (std::size_t I = 0; I < FParts.size(); ++I) {
        const TPart& Part = FParts[I];
        if (!Part.IsField) {
            // Only a literal that leads the format is met here; the others
            // end the field before them.
            if (BaseName.substr(At, Part.Literal.size()) != Part.Literal)
                return std::nullopt;
            At += Part.Literal.size();
            continue;
        }
        std::size_t End = BaseName.size(), Next = BaseName.size();
        if (I + 1 < FParts.size()) {
            // Parse refuses neighbouring fields, so what follows a field is a literal and not
            // empty.
            const std::string& After = FParts[I + 1].Literal;
            // The closing literal is not searched for, so a value may contain it: "%title% live"
            // reads "Go live live" as "Go live". The size test keeps it from overlapping text
            // already used.
            if (I + 2 == FParts.size()) {
                // The literal that ends the format ends the name.
                if (BaseName.size() < At + After.size() ||
                    BaseName.substr(BaseName.size() - After.size()) != After)
                    return std::nullopt;
                End = BaseName.size() - After.size();
            } else {
                // The first match wins: "%artist% - %title%" reads "A - B - C" as "A" and "B - C".
                End = BaseName.find(After, At);
                if (End == std::string_view::npos)
                    return std::nullopt;
            }
            Next = End + After.size();
            // The literal was used up with the field, so the loop steps over it.
            ++I;
        }
        const std::optional<std::string> Value = ValueOf(Part.Field, BaseName.substr(At, End - At));
        if (!Value)
            return std::nullopt;
        Values[static_cast<std::size_t>(Part.Field)] = *Value;
        At = Next;
    }
    if (At != BaseName.size())
        return std::nullopt;
    return Values;
}

TFill FillFromValues(TID3v1Tag& Tag, const TCustomFormat::TValues& Values, const TTagCodec& Codec,
                     std::string* Unstorable, std::uint8_t* Shortened, std::uint8_t* AsUtf8) {
    // Work is done on a copy, so a refusal leaves Tag, Shortened and AsUtf8 as they were.
    TID3v1Tag Made = Tag;
    std::string Refused, ReadsBack;
    std::uint8_t Cut = 0, Utf8 = 0;
    const auto& Track = Values[static_cast<std::size_t>(TFormatField::Track)];
    const int TrackNumber = Track ? std::stoi(*Track) : TrackOf(Tag);
    auto Store = [&](TFormatField Field, char* Into, std::size_t Width, std::size_t Room) {
        const auto& Value = Values[static_cast<std::size_t>(Field)];
        if (!Value)
            return;
        const TEncoded Stored = Codec.Fit(*Value, Room);
        // A refusal is noted and the remaining fields are still tried; the answer comes after the
        // last of them.
        if (Stored.Refused()) {
            AddRefusal(Stored.Unstorable.empty() ? ReadsBack : Refused, Stored, *Value);
            return;
        }
        // One bit per field, at the field's enum value: a shortened year, at position 3, sets 8.
        Cut |= static_cast<std::uint8_t>(Stored.Cut << static_cast<int>(Field));
        Utf8 |= static_cast<std::uint8_t>(Stored.AsUtf8 << static_cast<int>(Field));
        std::memset(Into, 0, Width);
        std::memcpy(Into, Stored.Bytes.data(), std::min(Stored.Bytes.size(), Room));
    };
    Store(TFormatField::Title, Made.Title, sizeof Made.Title, sizeof Made.Title);
    Store(TFormatField::Artist, Made.Artist, sizeof Made.Artist, sizeof Made.Artist);
    Store(TFormatField::Album, Made.Album, sizeof Made.Album, sizeof Made.Album);
    Store(TFormatField::Year, Made.Year, sizeof Made.Year, sizeof Made.Year);
    Store(TFormatField::Comment, Made.Comment, sizeof Made.Comment,
          TrackNumber > 0 ? sizeof Made.Comment - 2 : sizeof Made.Comment);
    // When both kinds of refusal occurred, the unstorable text is reported and the other is held
    // back.
    if (!Refused.empty() || !ReadsBack.empty()) {
        if (Unstorable)
            *Unstorable = Refused.empty() ? ReadsBack : Refused;
        return Refused.empty() ? TFill::ReadsBack : TFill::Unstorable;
    }
    if (Track) {
        // ID3v1.1: the comment keeps 28 bytes, a zero and the track follow.
        if (!Values[static_cast<std::size_t>(TFormatField::Comment)])
            Cut |= static_cast<std::uint8_t>(CutCommentForTrack(Made.Comment)
                                             << static_cast<int>(TFormatField::Comment));
        // This zero is what tells an ID3v1.1 reader that the next byte is a track and not text. A
        // comment that came with the values was already fitted to the 28 bytes before it.
        Made.Comment[28] = '\0';
        Made.Comment[29] = static_cast<char>(TrackNumber);
    }
    if (const auto& Genre = Values[static_cast<std::size_t>(TFormatField::Genre)])
        Made.Genre = static_cast<unsigned char>(std::stoi(*Genre));
    Tag = Made;
    if (Shortened)
        *Shortened = Cut;
    if (AsUtf8)
        *AsUtf8 = Utf8;
    return TFill::Filled;
}
