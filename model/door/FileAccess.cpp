#include "door/FileAccess.h"

#include "PathRules.h"
#include "door/FaultInjection.h"

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using FaultSeam::TAction;

// Runs Call as the fault seam says. Failed is the call's failure value;
// Undo, when a call that did its work must report a failure, releases what
// it made that the caller will never see (the descriptor of an open).
template <class R, class F, class U> R Through(bool IsWrite, R Failed, F&& Call, U&& Undo) {
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(IsWrite);
    if (Verdict.Action == TAction::Fail) {
        errno = Verdict.Error;
        return Failed;
    }
    const R Result = Call();
    if (Verdict.Action == TAction::FailAfterDone && Result != Failed) {
        Undo(Result);
        errno = Verdict.Error;
        return Failed;
    }
    return Result;
}

template <class R, class F> R Through(bool IsWrite, R Failed, F&& Call) {
    return Through(IsWrite, Failed, Call, [](R) {});
}

void CloseQuietly(int Fd) {
    const int Saved = errno;
    ::close(Fd);
    errno = Saved;
}

} // namespace

namespace Door {

int Open(const char* Path, int Flags, mode_t Mode) {
    return Through(
        false, -1, [&] { return ::open(Path, Flags, Mode); }, CloseQuietly);
}

int OpenAt(int Dir, const char* Name, int Flags, mode_t Mode) {
    return Through(
        false, -1, [&] { return ::openat(Dir, Name, Flags, Mode); }, CloseQuietly);
}

int Close(int Fd) {
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(false);
    const int Result = ::close(Fd);
    if (Verdict.Action != TAction::Go && Result == 0) {
        errno = Verdict.Error;
        return -1;
    }
    return Result;
}

int FStat(int Fd, struct stat& Info) {
    return Through(false, -1, [&] { return ::fstat(Fd, &Info); });
}

int StatAt(int Dir, const char* Path, struct stat& Info, int Flags) {
    return Through(false, -1, [&] { return ::fstatat(Dir, Path, &Info, Flags); });
}

int AccessAt(int Dir, const char* Path, int Mode, int Flags) {
    return Through(false, -1, [&] { return ::faccessat(Dir, Path, Mode, Flags); });
}

ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset) {
    return Through(false, ssize_t{-1}, [&] { return ::pread(Fd, Buffer, Count, Offset); });
}

ssize_t PWrite(int Fd, const void* Buffer, std::size_t Count, off_t Offset) {
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(true);
    switch (Verdict.Action) {
    case TAction::Go:
        return ::pwrite(Fd, Buffer, Count, Offset);
    case TAction::Fail:
        errno = Verdict.Error;
        return -1;
    case TAction::Short:
        return ::pwrite(Fd, Buffer, std::clamp<std::size_t>(Count / 2, 1, 64), Offset);
    case TAction::FailAfterDone:
        break;
    }
    if (::pwrite(Fd, Buffer, Count, Offset) >= 0)
        errno = Verdict.Error;
    return -1;
}

ssize_t Write(int Fd, const void* Buffer, std::size_t Count) {
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(true);
    switch (Verdict.Action) {
    case TAction::Go:
        return ::write(Fd, Buffer, Count);
    case TAction::Fail:
        errno = Verdict.Error;
        return -1;
    case TAction::Short:
        return ::write(Fd, Buffer, std::clamp<std::size_t>(Count / 2, 1, 64));
    case TAction::FailAfterDone:
        break;
    }
    if (::write(Fd, Buffer, Count) >= 0)
        errno = Verdict.Error;
    return -1;
}

int FTruncate(int Fd, off_t Size) {
    return Through(true, -1, [&] { return ::ftruncate(Fd, Size); });
}

int FDataSync(int Fd) {
    return Through(false, -1, [&] { return ::fdatasync(Fd); });
}

int FSync(int Fd) {
    return Through(false, -1, [&] { return ::fsync(Fd); });
}

int RenameAt2(const char* From, const char* To, unsigned Flags) {
    return Through(false, -1, [&] { return ::renameat2(AT_FDCWD, From, AT_FDCWD, To, Flags); });
}

int Link(const char* From, const char* To) {
    return Through(false, -1, [&] { return ::link(From, To); });
}

int Unlink(const char* Path) {
    return Through(false, -1, [&] { return ::unlink(Path); });
}

int MkDir(const char* Path, mode_t Mode) {
    return Through(false, -1, [&] { return ::mkdir(Path, Mode); });
}

long NameMax(const char* Folder) {
    return Through(false, -1L, [&] { return ::pathconf(Folder, _PC_NAME_MAX); });
}

int StatVfs(const char* Path, struct statvfs& Info) {
    return Through(false, -1, [&] { return ::statvfs(Path, &Info); });
}

int StatFs(const char* Path, struct statfs& Info) {
    return Through(false, -1, [&] { return ::statfs(Path, &Info); });
}

DIR* OpenDir(const char* Path) {
    return Through(
        false, static_cast<DIR*>(nullptr), [&] { return ::opendir(Path); },
        [](DIR* Listing) {
            const int Saved = errno;
            ::closedir(Listing);
            errno = Saved;
        });
}

dirent* ReadDir(DIR* Listing) {
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(false);
    if (Verdict.Action == TAction::Fail) {
        errno = Verdict.Error;
        return nullptr;
    }
    dirent* Entry = ::readdir(Listing);
    if (Verdict.Action == TAction::FailAfterDone) {
        errno = Verdict.Error;
        return nullptr;
    }
    return Entry;
}

void CloseDir(DIR* Listing) {
    ::closedir(Listing);
}

} // namespace Door

TFileHandle::~TFileHandle() {
    if (FFd >= 0)
        Door::Close(FFd);
}

bool TFileHandle::Open(const std::string& Path, int Flags) {
    Close();
    FIdentity = {};
    // O_NONBLOCK keeps open() itself from waiting on a FIFO without a writer;
    // on a regular file it changes nothing.
    const int Fd = Door::Open(Path.c_str(), Flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return false;
    struct stat Info;
    int Error = 0;
    if (Door::FStat(Fd, Info) != 0) {
        Error = errno;
    } else {
        FIdentity = TFileIdentity::Of(Info);
        if (!S_ISREG(Info.st_mode))
            Error = EINVAL;
    }
    if (Error != 0) {
        Door::Close(Fd);
        errno = Error;
        return false;
    }
    FFd = Fd;
    return true;
}

bool TFileHandle::Restat() {
    struct stat Info;
    if (FFd < 0 || Door::FStat(FFd, Info) != 0)
        return false;
    FIdentity = TFileIdentity::Of(Info);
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
        Done = Door::PRead(FFd, Buffer, Count, Offset);
    while (Done < 0 && errno == EINTR);
    return Done;
}

bool TFileHandle::ReadAllAt(void* Buffer, std::size_t Count, std::int64_t Offset) {
    const std::int64_t Done = ReadAt(Buffer, Count, Offset);
    if (Done == static_cast<std::int64_t>(Count))
        return true;
    if (Done >= 0)
        errno = EIO;
    return false;
}

bool TFileHandle::WriteAllAt(const void* Buffer, std::size_t Count, std::int64_t Offset) {
    const char* Bytes = static_cast<const char*>(Buffer);
    while (Count > 0) {
        const ssize_t Done = Door::PWrite(FFd, Bytes, Count, Offset);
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
    return Door::FTruncate(FFd, NewSize) == 0;
}

bool TFileHandle::Close() {
    if (FFd < 0)
        return true;
    const int Fd = FFd;
    FFd = -1;
    return Door::Close(Fd) == 0;
}

std::string SystemErrorText(int Error) {
    return std::strerror(Error);
}

TFileIdentity IdentityAt(const std::string& Path) {
    struct stat Info;
    if (Door::StatAt(AT_FDCWD, Path.c_str(), Info, 0) != 0)
        return {};
    return TFileIdentity::Of(Info);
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

bool ListDirectory(const std::string& Path, std::vector<TDirEntry>& Entries) {
    Entries.clear();
    DIR* Dir = Door::OpenDir(Path.c_str());
    if (!Dir)
        return false;
    for (;;) {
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

static bool SameFile(const std::string& A, const std::string& B) {
    struct stat InfoA, InfoB;
    return Door::StatAt(AT_FDCWD, A.c_str(), InfoA, AT_SYMLINK_NOFOLLOW) == 0 &&
           Door::StatAt(AT_FDCWD, B.c_str(), InfoB, AT_SYMLINK_NOFOLLOW) == 0 &&
           InfoA.st_dev == InfoB.st_dev && InfoA.st_ino == InfoB.st_ino;
}

static bool SameButForCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               return LowerAscii(X) == LowerAscii(Y);
           });
}

// Whether the directory holds an entry of exactly this name, letter case
// included; a file system that ignores case answers lstat() for any case.
// True when the folder cannot be listed: nothing is to be assumed moved or
// free then.
static bool ListedExactly(const std::string& Path) {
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
static bool RenameOntoItself(const std::string& From, const std::string& To, TNameRules Rules) {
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

bool IsDirectory(const std::string& Path) {
    struct stat Info;
    return Door::StatAt(AT_FDCWD, Path.c_str(), Info, 0) == 0 && S_ISDIR(Info.st_mode);
}
