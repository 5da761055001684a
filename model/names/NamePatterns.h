#pragma once

// The five name patterns, read in both directions: a file name built from a
// tag, and a tag filled from a file name.

#include "ID3v1Tag.h"
#include "codepage/TagCodec.h"
#include "names/PathRules.h"

#include <string>
#include <string_view>
#include <vector>

enum class TTagField { Title, Artist, Album };

struct TNamePattern {
    const char* Caption;
    std::vector<TTagField> Fields; // in the order they stand in the name, joined by "-"
};

// Index 0 to 4, in the order of the options the window offers.
const std::vector<TNamePattern>& NamePatterns();

// The fields of Tag joined by "-" as pattern Pattern orders them, in UTF-8
// (a field that is not UTF-8 is read in Codec's code page), made safe as
// MakeNameSafe says for a folder of those Rules.
std::string BuildBaseName(const TID3v1Tag& Tag, int Pattern, TNameRules Rules = TNameRules::Posix,
                          const TTagCodec& Codec = TTagCodec::Automatic());

// A name built from tags as every disk takes it and no file manager hides
// or garbles it: a "/" or "\" becomes "_" (no tag can send a file to
// another folder), and so does every control character, direction mark,
// embedding, override or isolate, and a "." at the start (a hidden file);
// under CaseInsensitive rules (FAT, exFAT, NTFS, SMB) also each of
// < > : " | ? *, which those refuse. Nothing else changes. Name is UTF-8.
void MakeNameSafe(std::string& Name, TNameRules Rules);

// True when every field the pattern names is empty: the name would be
// ".mp3" (hidden here) or "-.mp3", so such a file is not renamed.
bool NamesNothing(const TID3v1Tag& Tag, int Pattern);

// The new full path of FileName under the base name: same folder, same
// extension (letter case kept).
std::string BuildRenamedPath(const std::string& FileName, std::string_view BaseName);

// The display name up to its last "."; the whole name when it has none.
std::string_view BaseNameOf(std::string_view DisplayName);

// Every "-" ends a piece, empty pieces included; an empty name has none.
std::vector<std::string> SplitBaseName(std::string_view BaseName);

enum class TFill : std::uint8_t {
    Filled,
    Misfit,     // the number of pieces does not fit the pattern
    Unstorable, // a piece holds characters the chosen code page cannot hold
    ReadsBack,  // a piece, stored, would read back as other text
};

// Sets title, artist and album of Tag from Pieces by the pattern, the fields
// the pattern does not name to empty, and leaves the rest of Tag alone. A
// piece (the bytes of a file name, read as Codec reads a field) is stored
// as Codec stores text, and cut after its last whole character that fits.
// Tag is unchanged unless Filled; Unstorable, when given, gets the
// characters that cannot be stored (or, ReadsBack, the piece and what it
// would read back as), and CutPieces bit I is set when piece I was cut,
// Utf8Pieces bit I when it is stored as UTF-8 (the code page cannot hold it).
TFill FillTagFromPieces(TID3v1Tag& Tag, const std::vector<std::string>& Pieces, int Pattern,
                        const TTagCodec& Codec = TTagCodec::Automatic(),
                        std::string* Unstorable = nullptr, std::uint8_t* CutPieces = nullptr,
                        std::uint8_t* Utf8Pieces = nullptr);
