#pragma once

// The user's own format of names, read in both directions: literal text
// with fields %title%, %artist%, %album%, %year%, %track%, %genre% and
// %comment% (their names in any letter case). "%%" is a literal "%", and a
// "%" that starts no field is literal. A format is parsed once per batch.

#include "ID3v1Tag.h"
#include "codepage/TagCodec.h"
#include "names/NamePatterns.h"
#include "names/PathRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TFormatField : std::uint8_t { Title, Artist, Album, Year, Track, Genre, Comment };
inline constexpr std::size_t FormatFieldCount = 7;

// The field's name as a format writes it: "title".
std::string_view FormatFieldName(TFormatField Field);

class TCustomFormat {
public:
    struct TPart {
        bool IsField = false;
        TFormatField Field = TFormatField::Title;
        std::string Literal; // of a literal part, UTF-8
    };
    // A name built from a tag, or the first field of the format that the
    // tag leaves empty.
    struct TBuilt {
        std::string Name;
        std::optional<TFormatField> Missing;
    };
    // The values a name gives the fields the format names, as text (UTF-8):
    // the track and the genre as numbers in their text ("3", "17").
    using TValues = std::array<std::optional<std::string>, FormatFieldCount>;

    static TCustomFormat Parse(std::string_view Text);

    // Why the format cannot be used, for the log's line "Custom format
    // cannot be used: ..."; empty when it can.
    const std::string& Error() const { return FError; }
    bool Usable() const { return FError.empty(); }
    const std::vector<TPart>& Parts() const { return FParts; }
    // Whether its literal text holds a character that a disk of the FAT
    // family refuses in a name (< > : " | ? *), which the name would lose.
    bool RefusedOnFat() const;

    // The base name Tag gives: each field's text read as Codec reads tags
    // (the track as two digits at least, the genre by its name), made safe
    // as MakeNameSafe says for Rules.
    TBuilt Build(const TID3v1Tag& Tag, const TTagCodec& Codec, TNameRules Rules) const;

    // The fields read back from BaseName (UTF-8): each literal found in
    // order, each field the text up to where the literal after it follows
    // (the last the rest), trimmed of blanks; a track 1 to 255 in digits, a
    // year of at most 4 characters, a genre by a name of the list or its
    // number. Nothing when the name does not match.
    std::optional<TValues> Read(std::string_view BaseName) const;

private:
    std::vector<TPart> FParts;
    std::string FError;
};

// The record Tag with the fields Values names set (stored as Codec stores
// text, cut to fit; a track makes it ID3v1.1), every other byte kept.
// Shortened gets the fields cut to fit, AsUtf8 those stored as UTF-8 (bits
// 1 << field). Tag is unchanged unless Filled; Unstorable then gets what
// Codec refuses, as FillTagFromPieces tells it.
TFill FillFromValues(TID3v1Tag& Tag, const TCustomFormat::TValues& Values, const TTagCodec& Codec,
                     std::string* Unstorable = nullptr, std::uint8_t* Shortened = nullptr,
                     std::uint8_t* AsUtf8 = nullptr);
