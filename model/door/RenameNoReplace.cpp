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
    return A.size() == B.size() && FoldLetterCase(A) == FoldLetterCase(B);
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

bool SameEntry(const struct stat& A, const struct stat& B) {
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

// The last resort where the file system can neither refuse to replace nor
// link: the new name is claimed first, as an empty file made exclusively,
// and the rename goes over it only while it is still that empty file. A
// name another program takes meanwhile is refused; what is left between
// the last look and the rename is microseconds, not a whole batch.
bool RenameOverClaim(const std::string& From, const std::string& To) {
    const int Fd =
        Door::Open(To.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        return false;
    struct stat Claim;
    const bool Known = Door::FStat(Fd, Claim) == 0;
    int Error = Known ? EEXIST : errno;
    Door::Close(Fd);
    // Without its identity, the claim is told by what it is: empty.
    auto IsClaim = [&](const struct stat& Entry) {
        return S_ISREG(Entry.st_mode) && Entry.st_size == 0 && (!Known || SameEntry(Entry, Claim));
    };
    struct stat Now;
    if (Known && Door::StatAt(AT_FDCWD, To.c_str(), Now, AT_SYMLINK_NOFOLLOW) == 0 &&
        IsClaim(Now)) {
        if (Door::RenameAt2(From.c_str(), To.c_str(), 0) == 0)
            return true;
        Error = errno;
    }
    // The claim goes, and only the claim: a name another program has
    // filled since is its file.
    if (Door::StatAt(AT_FDCWD, To.c_str(), Now, AT_SYMLINK_NOFOLLOW) == 0 && IsClaim(Now))
        Door::Unlink(To.c_str());
    errno = Error;
    return false;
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
    // No hard links either (FAT and the like).
    struct stat Info;
    if (Door::StatAt(AT_FDCWD, To.c_str(), Info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (SameButForCase(From, To))
            return RenameOntoItself(From, To, Rules);
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return RenameOverClaim(From, To);
}
