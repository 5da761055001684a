/*
 * Cuts file names and extensions out of paths as views into the caller's string, which must
 * outlive them; a dot in a folder name never counts as an extension.
 */
#include "PathRules.h"

#include <algorithm>

std::string_view::size_type LastPathSeparator(std::string_view Path) {
    for (auto I = Path.size(); I-- > 0;)
        if (IsPathSeparator(Path[I]))
            return I;
    return std::string_view::npos;
}

std::string_view ExtractFileName(std::string_view Path) {
    const auto Sep = LastPathSeparator(Path);
    return Sep == std::string_view::npos ? Path : Path.substr(Sep + 1);
}

std::string_view ExtractFileExt(std::string_view Path) {
    const std::string_view Name = ExtractFileName(Path);
    // The last dot counts and stays in the result: "a.tar.gz" gives ".gz", "name." gives ".".
    const auto Dot = Name.rfind('.');
    return Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot);
}

static char LowerAscii(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

bool HasExtension(std::string_view Path, std::string_view Ext) {
    const std::string_view Own = ExtractFileExt(Path);
    // Only Path's letters are lowered, so Ext must be lower case.
    return Own.size() == Ext.size() &&
           std::equal(Own.begin(), Own.end(), Ext.begin(),
                      [](char A, char B) { return LowerAscii(A) == B; });
}
