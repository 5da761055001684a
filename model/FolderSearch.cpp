/*
 * Collects the files with a given extension below a folder, a folder's own matches before those of
 * its subfolders. Links to directories are not entered, so a link cycle cannot trap the recursion.
 */
#include "FolderSearch.h"

#include "FileAccess.h"
#include "PathRules.h"

namespace {

void Search(const std::string& Dir, std::string_view Extension, std::vector<std::string>& Found) {
    std::vector<TDirEntry> Entries;
    if (!ListDirectory(Dir, Entries))
        return;
    for (const TDirEntry& Entry : Entries)
        if (Entry.Kind == TEntryKind::File && HasExtension(Entry.Name, Extension))
            Found.push_back(Dir + Entry.Name);
    for (const TDirEntry& Entry : Entries)
        if (Entry.Kind == TEntryKind::Directory)
            Search(Dir + Entry.Name + '/', Extension, Found);
}

} // namespace

std::vector<std::string> FindFiles(const std::string& Directory, std::string_view Extension) {
    std::vector<std::string> Found;
    std::string Dir = Directory;
    // Search joins names by plain appending, so "/music" must become "/music/".
    if (Dir.empty() || !IsPathSeparator(Dir.back()))
        Dir += '/';
    Search(Dir, Extension, Found);
    return Found;
}
