#include "names/PathRules.h"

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
    return Own.size() == Ext.size() &&
           std::equal(Own.begin(), Own.end(), Ext.begin(),
                      [](char A, char B) { return LowerAscii(A) == B; });
}
