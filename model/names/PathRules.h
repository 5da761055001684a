#pragma once

// How the system reads a path: where the file name starts, what its extension
// is, and how letters compare. Paths are bytes and are never converted.

#include <cstdint>
#include <string>
#include <string_view>

// The one place that decides what separates the parts of a path. On POSIX a
// backslash or a colon is an ordinary character of a name ("AC:DC.mp3").
constexpr bool IsPathSeparator(char C) {
    return C == '/';
}

// Index of the last separator in Path, or npos when it holds none.
std::string_view::size_type LastPathSeparator(std::string_view Path);

// The characters after the last separator; the whole path when there is none.
std::string_view ExtractFileName(std::string_view Path);

// From the last dot after the last separator, dot included, to the end;
// empty when there is no such dot. "x." has the extension ".".
std::string_view ExtractFileExt(std::string_view Path);

// The folder part of Path as the file system resolves it: "." for a bare
// name, "/" for a file in the root.
std::string FolderPart(std::string_view Path);

// A to Z in lower case; every other byte as it is.
constexpr char LowerAscii(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

// Name with its letters in one case, as a disk that ignores letter case
// compares names: A to Z, and the letters of Latin-1, Latin Extended-A,
// Greek, Cyrillic and Armenian (UTF-8), so that "Ёлка" and "ёлка" are one
// name there. Bytes that are no UTF-8 stay as they are.
std::string FoldLetterCase(std::string_view Name);

// Whether Path's extension equals Ext (given in lower case). Only A to Z are
// taken as capitals; every other byte, UTF-8 or not, must match as it is.
bool HasExtension(std::string_view Path, std::string_view Ext);

// How a folder's file system compares names.
enum class TNameRules : std::uint8_t {
    Posix,           // byte for byte
    CaseInsensitive, // a FAT, exFAT, NTFS or SMB folder: letter case aside
};
