#include "FileAccess.h"

#include "PathRules.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileHandle::~TFileHandle() {
    if (FFd >= 0)
        ::close(FFd);
}

bool TFileHandle::Open(const std::string& Path, int Flags) {
    Close();
    // O_NONBLOCK keeps open() itself from waiting on a FIFO without a writer;
    // on a regular file it changes nothing.
    const int Fd = ::open(Path.c_str(), Flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return false;
    struct stat Info;
    int Error = 0;
    if (::fstat(Fd, &Info) != 0)
        Error = errno;
    else if (!S_ISREG(Info.st_mode))
        Error = EINVAL;
    if (Error != 0) {
        ::close(Fd);
        errno = Error;
        return false;
    }
    FFd = Fd;
    FSize = Info.st_size;
    return true;
}

bool TFileHandle::OpenForReading(const std::string& Path) {
    return Open(Path, O_RDONLY);
}

bool TFileHandle::OpenForWriting(const std::string& Path) {
    return Open(Path, O_WRONLY);
}

bool TFileHandle::OpenForReadingAndWriting(const std::string& Path) {
    return Open(Path, O_RDWR);
}

std::int64_t TFileHandle::ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset) {
    ssize_t Done;
    do
        Done = ::pread(FFd, Buffer, Count, Offset);
    while (Done < 0 && errno == EINTR);
    return Done;
}

bool TFileHandle::WriteAllAt(const void* Buffer, std::size_t Count, std::int64_t Offset) {
    const char* Bytes = static_cast<const char*>(Buffer);
    while (Count > 0) {
        const ssize_t Done = ::pwrite(FFd, Bytes, Count, Offset);
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (Done == 0) {
            errno = ENOSPC;
            return false;
        }
        Bytes += Done;
        Offset += Done;
        Count -= static_cast<std::size_t>(Done);
    }
    return true;
}

bool TFileHandle::Truncate(std::int64_t NewSize) {
    return ::ftruncate(FFd, NewSize) == 0;
}

bool TFileHandle::Close() {
    if (FFd < 0)
        return true;
    const int Fd = FFd;
    FFd = -1;
    FSize = 0;
    return ::close(Fd) == 0;
}

std::string SystemErrorText(int Error) {
    return std::strerror(Error);
}

static TEntryKind KindOf(const std::string& Dir, const dirent& Entry) {
    unsigned char Type = Entry.d_type;
    if (Type == DT_DIR)
        return TEntryKind::Directory;
    if (Type != DT_LNK && Type != DT_UNKNOWN)
        return TEntryKind::File;
    struct stat Info;
    const std::string Path = Dir + "/" + Entry.d_name;
    if (Type == DT_UNKNOWN) {
        if (::lstat(Path.c_str(), &Info) != 0)
            return TEntryKind::File;
        if (S_ISDIR(Info.st_mode))
            return TEntryKind::Directory;
        if (!S_ISLNK(Info.st_mode))
            return TEntryKind::File;
    }
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) ? TEntryKind::LinkToDirectory
                                                                     : TEntryKind::File;
}

bool ListDirectory(const std::string& Path, std::vector<TDirEntry>& Entries) {
    Entries.clear();
    DIR* Dir = ::opendir(Path.c_str());
    if (!Dir)
        return false;
    while (const dirent* Entry = ::readdir(Dir)) {
        const char* Name = Entry->d_name;
        if (Name[0] == '\0' || std::strcmp(Name, ".") == 0 || std::strcmp(Name, "..") == 0)
            continue;
        Entries.push_back({Name, KindOf(Path, *Entry)});
    }
    ::closedir(Dir);
    return true;
}

static bool SameFile(const std::string& A, const std::string& B) {
    struct stat InfoA, InfoB;
    return ::lstat(A.c_str(), &InfoA) == 0 && ::lstat(B.c_str(), &InfoB) == 0 &&
           InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
}

static bool SameButForCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerAscii(X) == LowerAscii(Y);
           });
}

// Whether the directory holds an entry of exactly this name, letter case
// included; a file system that ignores case answers lstat() for any case.
static bool ListedExactly(const std::string& Path) {
    const std::string_view Name = ExtractFileName(Path);
    DIR* Listing = ::opendir(FolderPart(Path).c_str());
    if (!Listing)
        return true; // cannot tell: assume nothing moved
    bool Found = false;
    while (const dirent* Entry = ::readdir(Listing))
        if ((Found = Name == Entry->d_name))
            break;
    ::closedir(Listing);
    return Found;
}

// To names From already. Only a change of letter case on a file system that
// ignores case may go ahead: between two hard links rename() does nothing
// and reports success, so the result is checked by the old name's entry.
static bool RenameOntoItself(const std::string& From, const std::string& To) {
    if (!SameButForCase(From, To) || !SameFile(From, To)) {
        errno = EEXIST;
        return false;
    }
    if (::rename(From.c_str(), To.c_str()) != 0)
        return false;
    if (ListedExactly(From)) {
        errno = EEXIST;
        return false;
    }
    return true;
}

bool RenameNoReplace(const std::string& From, const std::string& To) {
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return RenameOntoItself(From, To);
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace by itself. A hard link can:
    // link() fails on an existing name.
    if (::link(From.c_str(), To.c_str()) == 0) {
        if (::unlink(From.c_str()) == 0)
            return true;
        const int Error = errno;
        ::unlink(To.c_str());
        errno = Error;
        return false;
    }
    if (errno == EEXIST)
        return RenameOntoItself(From, To);
    // No hard links either (FAT and the like): look, then leap.
    struct stat Info;
    if (::lstat(To.c_str(), &Info) == 0) {
        if (SameButForCase(From, To))
            return RenameOntoItself(From, To);
        errno = EEXIST;
        return false;
    }
    return ::rename(From.c_str(), To.c_str()) == 0;
}

bool IsDirectory(const std::string& Path) {
    struct stat Info;
    return ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}
