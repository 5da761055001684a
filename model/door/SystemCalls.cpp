/*
 * Runs the file and folder calls of POSIX and Linux behind a verdict from FaultSeam::Next: the
 * call goes ahead, is refused before it runs, or runs and is then reported as failed. Through
 * holds the usual handling; Close, PWrite, Write and ReadDir read the verdict themselves, because
 * their outcomes do not fit it. A caller sees just a failure value and errno, so an injected
 * failure looks like a real one.
 */
#include "door/SystemCalls.h"

#include "door/FaultInjection.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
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
    // One verdict a call, asked before the call, so that Fail leaves the file system untouched.
    // Short means nothing here and runs the call in full.
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(IsWrite);
    if (Verdict.Action == TAction::Fail) {
        errno = Verdict.Error;
        return Failed;
    }
    const R Result = Call();
    // A call that failed by itself keeps its own errno: an unlink() that met ENOENT reports
    // ENOENT, not the verdict's error.
    if (Verdict.Action == TAction::FailAfterDone && Result != Failed) {
        Undo(Result);
        errno = Verdict.Error;
        return Failed;
    }
    return Result;
}

// For calls with nothing to release. What they did stays done: a rename that meets FailAfterDone
// returns -1 with the file already under its new name.
template <class R, class F> R Through(bool IsWrite, R Failed, F&& Call) {
    return Through(IsWrite, Failed, Call, [](R) {});
}

// Goes to ::close rather than Door::Close, so that the release asks no verdict of its own.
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
    // The verdict never keeps the descriptor open, since a caller does not close again after an
    // error. Any action but Go, Short included, turns a successful close into -1.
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

int FStatx(int Fd, unsigned Mask, struct statx& Info) {
    return Through(false, -1, [&] { return ::statx(Fd, "", AT_EMPTY_PATH, Mask, &Info); });
}

int StatxAt(int Dir, const char* Path, int Flags, unsigned Mask, struct statx& Info) {
    return Through(false, -1, [&] { return ::statx(Dir, Path, Flags, Mask, &Info); });
}

int StatAt(int Dir, const char* Path, struct stat& Info, int Flags) {
    return Through(false, -1, [&] { return ::fstatat(Dir, Path, &Info, Flags); });
}

int AccessAt(int Dir, const char* Path, int Mode, int Flags) {
    return Through(false, -1, [&] { return ::faccessat(Dir, Path, Mode, Flags); });
}

// Gives the watch's number. After FailAfterDone the watch stays on the instance, and its events
// still arrive there.
int WatchFolder(int Instance, const char* Path, std::uint32_t Events) {
    return Through(false, -1, [&] { return ::inotify_add_watch(Instance, Path, Events); });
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
        // Half the bytes, but 1 to 64: a Count of 1000 writes 64, 10 writes 5, and 1 still writes
        // 1, so a caller that loops over the rest moves on.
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
    // The bytes are in the file and the descriptor's position has moved, though the caller gets
    // -1; a repeated Write would put them there twice.
    if (::write(Fd, Buffer, Count) >= 0)
        errno = Verdict.Error;
    return -1;
}

int AddStatusFlags(int Fd, int Flags) {
    return Through(false, -1, [&] {
        // F_SETFL replaces the whole set of status flags, so those already set are read first and
        // kept.
        const int Now = ::fcntl(Fd, F_GETFL);
        return Now < 0 ? Now : ::fcntl(Fd, F_SETFL, Now | Flags);
    });
}

int FTruncate(int Fd, off_t Size) {
    return Through(true, -1, [&] { return ::ftruncate(Fd, Size); });
}

int FSetModified(int Fd, const struct timespec& Modified) {
    const struct timespec Times[2] = {{0, UTIME_OMIT}, Modified};
    return Through(true, -1, [&] { return ::futimens(Fd, Times); });
}

// After FailAfterDone the lock is still held, until it is unlocked or the descriptor's last copy
// is closed.
int FLock(int Fd, int Operation) {
    return Through(false, -1, [&] { return ::flock(Fd, Operation); });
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

// pathconf() also gives -1, with errno untouched, where there is no limit; clear errno first to
// tell that from a failure.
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
    // Null is also the normal end of a listing, which Through would take for a failure of the
    // call.
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(false);
    if (Verdict.Action == TAction::Fail) {
        errno = Verdict.Error;
        return nullptr;
    }
    dirent* Entry = ::readdir(Listing);
    // The listing has already moved on, so the entry just read is dropped. At the end of the
    // listing this sets errno too, which turns the end into a failure.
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

std::string SystemErrorText(int Error) {
    // Copied into a string at once, as a later strerror() call may overwrite the text.
    return std::strerror(Error);
}
