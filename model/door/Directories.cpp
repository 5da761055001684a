/*
 * Lists a folder and tells directories, links to directories and everything else apart.
 * ListDirectory reads one entry at a time and has KindOf class it, which costs a stat call only
 * where the entry's own type does not settle the matter. The system calls go through Door, so
 * planned faults reach them too.
 */
#include "door/Directories.h"

#include "door/SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

TEntryKind KindOf(const std::string& Dir, const dirent& Entry) {
    unsigned char Type = Entry.d_type;
    if (Type == DT_DIR)
        return TEntryKind::Directory;
    if (Type != DT_LNK && Type != DT_UNKNOWN)
        return TEntryKind::File;
    struct stat Info;
    const std::string Path = Dir + "/" + Entry.d_name;
    // Some file systems give no type. The link itself is looked at first, because a stat that
    // follows links would report a directory and a link to one alike.
    if (Type == DT_UNKNOWN) {
        if (Door::StatAt(AT_FDCWD, Path.c_str(), Info, AT_SYMLINK_NOFOLLOW) != 0)
            return TEntryKind::File;
        if (S_ISDIR(Info.st_mode))
            return TEntryKind::Directory;
        if (!S_ISLNK(Info.st_mode))
            return TEntryKind::File;
    }
    return Door::StatAt(AT_FDCWD, Path.c_str(), Info, 0) == 0 && S_ISDIR(Info.st_mode)
               ? TEntryKind::LinkToDirectory
               : TEntryKind::File;
}

} // namespace

bool ListDirectory(const std::string& Path, std::vector<TDirEntry>& Entries) {
    Entries.clear();
    DIR* Dir = Door::OpenDir(Path.c_str());
    if (!Dir)
        return false;
    for (;;) {
        // A null entry means either the end or an error, and only errno tells which. It is cleared
        // on every round because KindOf may leave an error behind, such as ENOENT from a dangling
        // link.
        errno = 0;
        const dirent* Entry = Door::ReadDir(Dir);
        if (!Entry) {
            // A listing cut short by an error is no listing: what it left
            // out would be lost from view without a word.
            const bool Failed = errno != 0;
            Door::CloseDir(Dir);
            if (Failed)
                Entries.clear();
            return !Failed;
        }
        const char* Name = Entry->d_name;
        if (Name[0] == '\0' || std::strcmp(Name, ".") == 0 || std::strcmp(Name, "..") == 0)
            continue;
        Entries.push_back({Name, KindOf(Path, *Entry)});
    }
}

bool IsDirectory(const std::string& Path) {
    struct stat Info;
    return Door::StatAt(AT_FDCWD, Path.c_str(), Info, 0) == 0 && S_ISDIR(Info.st_mode);
}
