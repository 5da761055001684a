#include "door/RenameNoReplace.h"

#include "door/SystemCalls.h"
#include "names/PathRules.h"

#include <algorithm>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace {

bool SameFile(const std::string& A, const std::string& B) {
    struct stat InfoA, InfoB;
    return Door::StatAt(AT_FDCWD, A.c_str(), InfoA, AT_SYMLINK_NOFOLLOW) == 0 &&
           Door::StatAt(AT_FDCWD, B.c_str(), InfoB, AT_SYMLINK_NOFOLLOW) == 0 &&
           InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
}

bool SameButForCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerAscii(X) == LowerAscii(Y);
           });
}

// Whether the directory holds an entry of exactly this name, letter case
// included; a file system that ignores case answers lstat() for any case.
// True when the folder cannot be listed: nothing is to be assumed moved or
// free then.
bool ListedExactly(const std::string& Path) {
    const std::string_view Name = ExtractFileName(Path);
    DIR* Listing = Door::OpenDir(FolderPart(Path).c_str());
    if (!Listing)
        return true; // cannot tell: assume nothing moved
    bool Found = false;
    while (const dirent* Entry = Door::ReadDir(Listing))
        if ((Found = Name == Entry->d_name))
            break;
    Door::CloseDir(Listing);
    return Found;
}

// To names From already. Only a change of letter case on a file system that
// ignores case may go ahead. A folder that lists To by exactly that name
// holds another entry (a file system that only seemed to ignore case, such
// as NTFS's POSIX names), which a plain rename would replace. Between two
// hard links rename() does nothing and reports success, so the result is
// checked by the old name's entry.
bool RenameOntoItself(const std::string& From, const std::string& To, TNameRules Rules) {
    if (!SameButForCase(From, To) || (Rules == TNameRules::Posix && !SameFile(From, To)) ||
        ListedExactly(To)) {
        errno = EEXIST;
        return false;
    }
    if (Door::RenameAt2(From.c_str(), To.c_str(), 0) != 0)
        return false;
    if (ListedExactly(From)) {
        errno = EEXIST;
        return false;
    }
    return true;
}

} // namespace

bool RenameNoReplace(const std::string& From, const std::string& To, TNameRules Rules) {
    if (Door::RenameAt2(From.c_str(), To.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return RenameOntoItself(From, To, Rules);
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace by itself. A hard link can:
    // link() fails on an existing name.
    if (Door::Link(From.c_str(), To.c_str()) == 0) {
        if (Door::Unlink(From.c_str()) == 0)
            return true;
        // The old name may be gone all the same (a network file system
        // that answers a retried call): then To is the file's only name.
        // The new one goes only while the old one still names the file.
        const int Error = errno;
        struct stat Info;
        if (Door::StatAt(AT_FDCWD, From.c_str(), Info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return true;
        if (!SameButForCase(From, To) && SameFile(From, To))
            Door::Unlink(To.c_str());
        errno = Error;
        return false;
    }
    const int LinkError = errno;
    if (LinkError == EEXIST)
        return RenameOntoItself(From, To, Rules);
    // A link made all the same, though the call failed, is taken away: a
    // failed rename leaves the file under its old name alone.
    if (!SameButForCase(From, To) && SameFile(From, To)) {
        Door::Unlink(To.c_str());
        errno = LinkError;
        return false;
    }
    // No hard links either (FAT and the like): look, then leap, and only
    // when the look says for sure that the name is free.
    struct stat Info;
    if (Door::StatAt(AT_FDCWD, To.c_str(), Info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (SameButForCase(From, To))
            return RenameOntoItself(From, To, Rules);
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return Door::RenameAt2(From.c_str(), To.c_str(), 0) == 0;
}
