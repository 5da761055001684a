/*
 * Collects matching files by recursion, one directory listing per level, into a single vector that
 * all levels share.
 */
#include "search/FolderSearch.h"

#include "door/Directories.h"
#include "names/PathRules.h"

#include <cerrno>

namespace {

void Search(const std::string& Dir, std::string_view Extension, std::vector<std::string>& Found,
            const std::function<void(std::size_t)>& EachFolder, std::vector<std::string>* TooLong) {
    std::vector<TDirEntry> Entries;
    if (!ListDirectory(Dir, Entries)) {
        // errno must be read before another call can change it. Dir ends in a slash here, so
        // "/music/" is reported as "/music".
        if (errno == ENAMETOOLONG && TooLong)
            TooLong->push_back(Dir.substr(0, Dir.size() - 1));
        return;
    }
    for (const TDirEntry& Entry : Entries)
        if (Entry.Kind == TEntryKind::File && HasExtension(Entry.Name, Extension))
            Found.push_back(Dir + Entry.Name);
    // The count is the running total, not this folder's share.
    if (EachFolder)
        EachFolder(Found.size());
    // A second pass over the same listing keeps a folder's own files ahead of those below it.
    for (const TDirEntry& Entry : Entries)
        if (Entry.Kind == TEntryKind::Directory)
            Search(Dir + Entry.Name + '/', Extension, Found, EachFolder, TooLong);
}

} // namespace

std::vector<std::string> FindFiles(const std::string& Directory, std::string_view Extension,
                                   const std::function<void(std::size_t)>& EachFolder,
                                   std::vector<std::string>* TooLong) {
    std::vector<std::string> Found;
    std::string Dir = Directory;
    // Search joins Dir and a name directly, so the slash must be there first.
    if (Dir.empty() || !IsPathSeparator(Dir.back()))
        Dir += '/';
    Search(Dir, Extension, Found, EachFolder, TooLong);
    return Found;
}
