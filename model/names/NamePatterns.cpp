/*
 * Turns a tag into a file name and a file name into tag fields, with one table of field orders for
 * both directions. BuildBaseName decodes and joins the fields, MakeNameSafe replaces what a name
 * must not hold, and BuildRenamedPath sets the result between the old folder and extension. The
 * way back splits a base name at each dash and fills the fields only when the pieces match the
 * pattern in number. A pattern number outside the table throws std::out_of_range.
 */
#include "names/NamePatterns.h"

#include "codepage/Utf8Text.h"
#include "names/PathRules.h"

#include <algorithm>

const std::vector<TNamePattern>& NamePatterns() {
    using enum TTagField;
    // Built once, at the first call, and never changed, so references into it hold until the
    // program ends. Reordering the rows changes what each pattern number means.
    static const std::vector<TNamePattern> Patterns = {
        {"Artist-SongTitle.mp3", {Artist, Title}},
        {"SongTitle-Artist.mp3", {Title, Artist}},
        {"SongTitle.mp3", {Title}},
        {"Album-SongTitle.mp3", {Album, Title}},
        {"Artist-Album-SongTitle.mp3", {Artist, Album, Title}},
    };
    return Patterns;
}

namespace {

std::string_view FieldText(const TID3v1Tag& Tag, TTagField Field) {
    switch (Field) {
    case TTagField::Title:
        return TagFieldView(Tag.Title);
    case TTagField::Artist:
        return TagFieldView(Tag.Artist);
    case TTagField::Album:
        break;
    }
    return TagFieldView(Tag.Album);
}

char (&FieldOf(TID3v1Tag& Tag, TTagField Field))[30] {
    switch (Field) {
    case TTagField::Title:
        return Tag.Title;
    case TTagField::Artist:
        return Tag.Artist;
    case TTagField::Album:
        break;
    }
    return Tag.Album;
}

// The folder part of Path as the rename keeps it: up to the last separator,
// without that separator unless it is the first character or follows
// another one ("/" stays "/").
std::string_view DirectoryOf(std::string_view Path) {
    const auto Sep = LastPathSeparator(Path);
    if (Sep == std::string_view::npos)
        return {};
    // "/b.mp3" gives "/" and "a//b.mp3" gives "a//"; BuildRenamedPath sees the separator at the
    // end and adds none.
    if (Sep == 0 || IsPathSeparator(Path[Sep - 1]))
        return Path.substr(0, Sep + 1);
    return Path.substr(0, Sep);
}

} // namespace

void MakeNameSafe(std::string& Name, TNameRules Rules) {
    // Most names hold none of the bytes that start a character to replace:
    // they are left as they are without a copy.
    const bool Fat = Rules == TNameRules::CaseInsensitive;
    const bool Suspect = (!Name.empty() && Name.front() == '.') ||
                         std::any_of(Name.begin(), Name.end(), [Fat](char C) {
                             const auto B = static_cast<unsigned char>(C);
                             return B < 0x20 || B == 0x7F || B == 0xC2 || B == 0xE2 || C == '/' ||
                                    C == '\\' ||
                                    (Fat && (C == '<' || C == '>' || C == ':' || C == '"' ||
                                             C == '|' || C == '?' || C == '*'));
                         });
    if (!Suspect)
        return;
    std::string Safe;
    Safe.reserve(Name.size());
    for (std::size_t I = 0; I < Name.size();) {
        // At least one byte is taken, so the loop moves on even at a length of 0.
        const std::size_t Length = std::max<std::size_t>(Utf8SequenceLength(Name, I), 1);
        const std::string_view Char(Name.data() + I, Length);
        I += Length;
        const auto Lead = static_cast<unsigned char>(Char[0]);
        const auto Second = Length > 1 ? static_cast<unsigned char>(Char[1]) : 0;
        const auto Third = Length > 2 ? static_cast<unsigned char>(Char[2]) : 0;
        // C2 80 to C2 9F are the controls U+0080 to U+009F. A 0xC2 taken alone leaves Second at 0
        // and is replaced as well.
        const bool Control = Lead < 0x20 || Lead == 0x7F || (Lead == 0xC2 && Second < 0xA0);
        // U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
        const bool Direction =
            Lead == 0xE2 && ((Second == 0x80 && (Third == 0x8E || Third == 0x8F ||
                                                 (Third >= 0xAA && Third <= 0xAE))) ||
                             (Second == 0x81 && Third >= 0xA6 && Third <= 0xA9));
        const bool Separator = Char == "/" || Char == "\\";
        const bool Refused = Rules == TNameRules::CaseInsensitive && Length == 1 &&
                             std::string_view("<>:\"|?*").find(Char[0]) != std::string_view::npos;
        // One "_" stands for a whole character: the three bytes of U+202E become a single one.
        Safe += Control || Direction || Separator || Refused ? std::string_view("_") : Char;
    }
    if (!Safe.empty() && Safe.front() == '.')
        Safe.front() = '_';
    Name = std::move(Safe);
}

std::string BuildBaseName(const TID3v1Tag& Tag, int Pattern, TNameRules Rules,
                          const TTagCodec& Codec) {
    const auto& Fields = NamePatterns().at(static_cast<std::size_t>(Pattern)).Fields;
    std::string Name;
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        // An empty field still gets its dash, so pattern 0 with only the title "Song" gives
        // "-Song".
        if (I > 0)
            Name += '-';
        // File managers show bytes that are not UTF-8 in a name as invalid:
        // the name gets the characters the tag means, in UTF-8.
        Name += Codec.Decode(FieldText(Tag, Fields[I]));
    }
    // Run on the joined name, not on each field, since only a dot at the very start counts: "A"
    // and ".b" stay "A-.b".
    MakeNameSafe(Name, Rules);
    return Name;
}

bool NamesNothing(const TID3v1Tag& Tag, int Pattern) {
    const auto& Fields = NamePatterns().at(static_cast<std::size_t>(Pattern)).Fields;
    return std::all_of(Fields.begin(), Fields.end(),
                       [&Tag](TTagField Field) { return FieldText(Tag, Field).empty(); });
}

std::string BuildRenamedPath(const std::string& FileName, std::string_view BaseName) {
    const std::string_view Dir = DirectoryOf(FileName);
    std::string Path(Dir);
    // A bare file name stays bare: joining "" and "/" would point at the root.
    if (!Dir.empty() && !IsPathSeparator(Dir.back()))
        Path += '/';
    Path += BaseName;
    Path += ExtractFileExt(FileName);
    return Path;
}

std::string_view BaseNameOf(std::string_view DisplayName) {
    // Expects a name without folders, as a dot in a folder name would count too. ".mp3" gives an
    // empty base.
    const auto Dot = DisplayName.rfind('.');
    return Dot == std::string_view::npos ? DisplayName : DisplayName.substr(0, Dot);
}

std::vector<std::string> SplitBaseName(std::string_view BaseName) {
    std::vector<std::string> Pieces;
    if (BaseName.empty())
        return Pieces;
    // Asked of every row at every click on a tag pattern: one vector made
    // to measure, not one grown piece by piece.
    Pieces.reserve(static_cast<std::size_t>(std::count(BaseName.begin(), BaseName.end(), '-')) + 1);
    std::size_t Start = 0;
    for (std::size_t Dash; (Dash = BaseName.find('-', Start)) != std::string_view::npos;
         Start = Dash + 1)
        Pieces.emplace_back(BaseName.substr(Start, Dash - Start));
    // What follows the last dash is a piece even when empty: "A-" gives "A" and "".
    Pieces.emplace_back(BaseName.substr(Start));
    return Pieces;
}

TFill FillTagFromPieces(TID3v1Tag& Tag, const std::vector<std::string>& Pieces, int Pattern,
                        const TTagCodec& Codec, std::string* Unstorable, std::uint8_t* CutPieces,
                        std::uint8_t* Utf8Pieces) {
    const auto& Fields = NamePatterns().at(static_cast<std::size_t>(Pattern)).Fields;
    // A dash within a field counts like any other: "A-B-C" makes three pieces, which only the
    // pattern with three fields accepts.
    if (Pieces.size() != Fields.size())
        return TFill::Misfit;
    // All pieces are encoded here first and Tag is touched only after the last one passed, so a
    // refusal leaves no half-filled tag.
    std::vector<std::string> Stored;
    Stored.reserve(Pieces.size());
    std::string Refused, ReadsBack;
    std::uint8_t Cut = 0, Utf8 = 0;
    for (const std::string& Piece : Pieces) {
        const std::string Text = Codec.Decode(Piece);
        TEncoded Field = Codec.Fit(Text, sizeof Tag.Title);
        // Stored.size() is the index of the piece at hand because the piece is pushed last; a
        // third piece that is cut sets bit 2, value 4.
        Cut |= static_cast<std::uint8_t>(Field.Cut << Stored.size());
        Utf8 |= static_cast<std::uint8_t>(Field.AsUtf8 << Stored.size());
        AddRefusal(Field.Unstorable.empty() ? ReadsBack : Refused, Field, Text);
        Stored.push_back(std::move(Field.Bytes));
    }
    // Characters that cannot be stored say more than a read back.
    if (!Refused.empty() || !ReadsBack.empty()) {
        if (Unstorable)
            *Unstorable = Refused.empty() ? ReadsBack : Refused;
        return Refused.empty() ? TFill::ReadsBack : TFill::Unstorable;
    }
    // Cleared first so that fields the pattern leaves out end up empty: pattern 2 fills the title
    // and empties artist and album.
    StrToTagField("", Tag.Title);
    StrToTagField("", Tag.Artist);
    StrToTagField("", Tag.Album);
    for (std::size_t I = 0; I < Fields.size(); ++I)
        StrToTagField(Stored[I], FieldOf(Tag, Fields[I]));
    if (CutPieces)
        *CutPieces = Cut;
    if (Utf8Pieces)
        *Utf8Pieces = Utf8;
    return TFill::Filled;
}
