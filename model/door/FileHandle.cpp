/*
 * Opens regular files through the door and keeps, beside the descriptor, the look taken when it
 * was opened. The public open calls differ only in their flags and share one private Open, which
 * publishes the descriptor only after the look has shown a regular file. Reads and writes work on
 * that descriptor and report failure through errno. None of them refreshes the stored identity, so
 * Size() stays as last looked at until Restat().
 */
#include "door/FileHandle.h"

#include "door/AccessByMode.h"
#include "door/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A look at the open file Fd: by statx where the system lets us, by fstat
// where a sandbox refuses statx (the look then tells no rights).
bool LookAt(int Fd, struct statx& Look, TFileIdentity& Identity) {
    if (Door::FStatx(Fd, FileLookMask(), Look) == 0) {
        Identity = TFileIdentity::Of(Look);
        return true;
    }
    // Only these two errors lead on to fstat; any other, such as EIO, is the answer about the file
    // itself.
    if (errno != ENOSYS && errno != EPERM)
        return false;
    struct stat Info;
    if (Door::FStat(Fd, Info) != 0)
        return false;
    // Clears whatever an earlier look left, so that old rights are not paired with the new
    // identity.
    Look = {};
    Identity = TFileIdentity::Of(Info);
    return true;
}

} // namespace

unsigned FileLookMask() {
    return ModeAccessMask() | STATX_SIZE | STATX_INO | STATX_MTIME | STATX_CTIME;
}

TFileHandle::~TFileHandle() {
    if (FFd >= 0)
        Door::Close(FFd);
}

bool TFileHandle::Open(const std::string& Path, int Flags) {
    Close();
    FIdentity = {};
    FLook = {};
    // O_NONBLOCK keeps open() itself from waiting on a FIFO without a writer;
    // on a regular file it changes nothing.
    const int Fd = Door::Open(Path.c_str(), Flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return false;
    int Error = 0;
    if (!LookAt(Fd, FLook, FIdentity))
        Error = errno;
    else if (!FIdentity.IsRegular())
        Error = EINVAL;
    // FIdentity stays filled for a refused file, while FFd remains -1. The error is kept aside
    // because Close may overwrite errno.
    if (Error != 0) {
        Door::Close(Fd);
        errno = Error;
        return false;
    }
    FFd = Fd;
    // A new descriptor starts without O_APPEND, so AppendAll must set it again.
    FAppending = false;
    return true;
}

bool TFileHandle::Restat() {
    // On a handle that is not open this returns false without setting errno.
    return FFd >= 0 && LookAt(FFd, FLook, FIdentity);
}

bool TFileHandle::OpenForReading(const std::string& Path) {
    return Open(Path, O_RDONLY);
}

bool TFileHandle::OpenForReadingNoLink(const std::string& Path) {
    return Open(Path, O_RDONLY | O_NOFOLLOW);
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
    // Getting 60 of 100 bytes, as at the end of the file, becomes EIO; after -1 the errno of the
    // read stands.
    if (Done >= 0)
        errno = EIO;
    return false;
}

namespace {

// Writes all Count bytes by repeated calls of Write(Bytes, Count, Done so
// far), each a pwrite or a write; a call that writes nothing is a full disk.
template <class F> bool WriteWhole(const void* Buffer, std::size_t Count, F&& Write) {
    const char* Bytes = static_cast<const char*>(Buffer);
    std::int64_t Written = 0;
    // A Count of 0 makes no call and succeeds.
    while (Count > 0) {
        const ssize_t Done = Write(Bytes, Count, Written);
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without this check a call that keeps storing nothing would loop forever.
        if (Done == 0) {
            errno = ENOSPC;
            return false;
        }
        Bytes += Done;
        Written += Done;
        Count -= static_cast<std::size_t>(Done);
    }
    return true;
}

} // namespace

bool TFileHandle::WriteAllAt(const void* Buffer, std::size_t Count, std::int64_t Offset) {
    return WriteWhole(Buffer, Count, [&](const char* Bytes, std::size_t Left, std::int64_t Done) {
        // If 40 of 100 bytes at offset 1000 are stored, the next call writes 60 at 1040.
        return Door::PWrite(FFd, Bytes, Left, Offset + Done);
    });
}

bool TFileHandle::AppendAll(const void* Buffer, std::size_t Count) {
    if (!FAppending) {
        if (Door::AddStatusFlags(FFd, O_APPEND) != 0)
            return false;
        FAppending = true;
    }
    return WriteWhole(Buffer, Count, [&](const char* Bytes, std::size_t Left, std::int64_t) {
        return Door::Write(FFd, Bytes, Left);
    });
}

bool TFileHandle::Truncate(std::int64_t NewSize) {
    return Door::FTruncate(FFd, NewSize) == 0;
}

bool TFileHandle::Close() {
    if (FFd < 0)
        return true;
    const int Fd = FFd;
    // Forgotten before the close, even one that fails: a second close by the destructor could hit
    // a reused descriptor number.
    FFd = -1;
    return Door::Close(Fd) == 0;
}

TFileIdentity IdentityAt(const std::string& Path) {
    struct stat Info;
    if (Door::StatAt(AT_FDCWD, Path.c_str(), Info, 0) != 0)
        return {};
    return TFileIdentity::Of(Info);
}

bool TFileHandle::SetModified(const TFileIdentity& Identity) {
    timespec Modified{};
    Modified.tv_sec = static_cast<time_t>(Identity.ModifiedSec);
    Modified.tv_nsec = static_cast<long>(Identity.ModifiedNsec);
    return Door::FSetModified(FFd, Modified) == 0;
}
