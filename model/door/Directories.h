#pragma once

// Folders through the door (door/SystemCalls.h): what a folder lists, and
// whether a path names one.

#include <string>
#include <vector>

enum class TEntryKind : unsigned char { File, Directory, LinkToDirectory };

struct TDirEntry {
    std::string Name;
    TEntryKind Kind;
};

// The entries of a directory in the order the file system lists them, "."
// and ".." left out. Anything that is not a directory counts as a file
// (FIFOs, sockets, dangling links). Symbolic links are not followed into
// directories: a link to one is reported as such. False when the directory
// cannot be listed.
bool ListDirectory(const std::string& Path, std::vector<TDirEntry>& Entries);

// Whether Path names a directory, following symbolic links.
bool IsDirectory(const std::string& Path);
