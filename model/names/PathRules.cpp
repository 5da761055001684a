/*
 * Cuts paths apart as plain bytes and folds names into keys for comparison without regard to
 * letter case. The cutting functions all rest on LastPathSeparator; the views they return point
 * into the caller's string, which must outlive them, while FolderPart returns its own copy.
 * FoldLetterCase works apart from them, character by character, with LowerLetter for letters
 * beyond ASCII.
 */
#include "names/PathRules.h"

#include "codepage/Utf8Text.h"

#include <algorithm>
#include <cstring>

std::string_view::size_type LastPathSeparator(std::string_view Path) {
    // Every row of a plan asks this of its path: the C library's search for
    // the one separator IsPathSeparator() knows.
    const void* At = Path.empty() ? nullptr : ::memrchr(Path.data(), '/', Path.size());
    return At ? static_cast<std::string_view::size_type>(static_cast<const char*>(At) - Path.data())
              : std::string_view::npos;
}

std::string_view ExtractFileName(std::string_view Path) {
    const auto Sep = LastPathSeparator(Path);
    return Sep == std::string_view::npos ? Path : Path.substr(Sep + 1);
}

std::string_view ExtractFileExt(std::string_view Path) {
    // The folder is dropped first, so the dot in "a.b/c" starts no extension.
    const std::string_view Name = ExtractFileName(Path);
    const auto Dot = Name.rfind('.');
    return Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot);
}

std::string FolderPart(std::string_view Path) {
    const auto Sep = LastPathSeparator(Path);
    if (Sep == std::string_view::npos)
        return ".";
    if (Sep == 0)
        return "/";
    return std::string(Path.substr(0, Sep));
}

bool HasExtension(std::string_view Path, std::string_view Ext) {
    const std::string_view Own = ExtractFileExt(Path);
    // Sizes are compared first, since std::equal reads as many characters of Ext as Own has.
    return Own.size() == Ext.size() &&
           std::equal(Own.begin(), Own.end(), Ext.begin(),
                      [](char A, char B) { return LowerAscii(A) == B; });
}

namespace {

// The lower case of an upper-case letter below U+0600, else Code itself.
char32_t LowerLetter(char32_t Code) {
    auto In = [Code](char32_t First, char32_t Last) { return Code >= First && Code <= Last; };
    if (In(0xC0, 0xDE) && Code != 0xD7)
        return Code + 0x20;
    // In these ranges even codes are taken as capitals and the small letter follows: U+0100 gives
    // U+0101. In the next ranges the odd codes are: U+0139 gives U+013A.
    if (In(0x100, 0x137) || In(0x14A, 0x177) || In(0x182, 0x185) || In(0x1A0, 0x1A5) ||
        In(0x1DE, 0x1EF) || In(0x1F8, 0x21F) || In(0x222, 0x233) || In(0x460, 0x481) ||
        In(0x48A, 0x4BF) || In(0x4D0, 0x52F))
        return Code % 2 == 0 ? Code + 1 : Code;
    if (In(0x139, 0x148) || In(0x179, 0x17E) || In(0x4C1, 0x4CE))
        return Code % 2 == 1 ? Code + 1 : Code;
    if (Code == 0x178)
        return 0xFF;
    if (In(0x391, 0x3AB) && Code != 0x3A2)
        return Code + 0x20;
    if (Code == 0x386)
        return 0x3AC;
    if (In(0x388, 0x38A))
        return Code + 0x25;
    if (Code == 0x38C)
        return 0x3CC;
    if (In(0x38E, 0x38F))
        return Code + 0x3F;
    if (In(0x410, 0x42F))
        return Code + 0x20;
    if (In(0x400, 0x40F))
        return Code + 0x50;
    if (In(0x531, 0x556))
        return Code + 0x30;
    return Code;
}

} // namespace

std::string FoldLetterCase(std::string_view Name) {
    std::string Folded;
    Folded.reserve(Name.size());
    for (std::size_t I = 0; I < Name.size();) {
        const auto Lead = static_cast<unsigned char>(Name[I]);
        // Two bytes reach every letter that folds here.
        if (Lead >= 0xC2 && Lead <= 0xD5 && Utf8SequenceLength(Name, I) == 2) {
            const char32_t Code =
                (Lead & 0x1F) << 6 | (static_cast<unsigned char>(Name[I + 1]) & 0x3F);
            const char32_t Lower = LowerLetter(Code);
            // Every result of LowerLetter here stays between U+0080 and U+07FF, so two bytes hold
            // it and the length is kept: D0 81 (U+0401) becomes D1 91 (U+0451).
            Folded += static_cast<char>(0xC0 | (Lower >> 6));
            Folded += static_cast<char>(0x80 | (Lower & 0x3F));
            I += 2;
            continue;
        }
        // Longer sequences and stray bytes pass here one byte at a time, unchanged because
        // LowerAscii alters only A to Z.
        Folded += LowerAscii(Name[I++]);
    }
    return Folded;
}
