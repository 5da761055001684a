#pragma once

// The one door between the system and the file system: every call the
// system makes on a file or folder passes through here, so that a test can
// make any of them fail (door/FaultInjection.h). Thin POSIX calls through the
// C library, so that tools which interpose them keep working; failures come
// back as the call's own failure value with errno set, so a caller on a hot
// path (a list refresh) pays nothing for them. The rest of door/ builds on
// these: the file handle, directory listings, the rename that never
// replaces, and the reads of many tags at once.

#include <cstddef>
#include <cstdint>
#include <string>

#include <dirent.h>
#include <sys/types.h>

struct stat;
struct statx;
struct timespec;
struct statfs;
struct statvfs;

// The system calls themselves, each counted by the fault seam.
namespace Door {

int Open(const char* Path, int Flags, mode_t Mode = 0);
int OpenAt(int Dir, const char* Name, int Flags, mode_t Mode = 0);
// Always releases the descriptor, as Linux does, also when it reports an
// error (a delayed write error).
int Close(int Fd);
int FStat(int Fd, struct stat& Info);
// statx(2) of the open file Fd, the fields of Mask asked.
int FStatx(int Fd, unsigned Mask, struct statx& Info);
int StatxAt(int Dir, const char* Path, int Flags, unsigned Mask, struct statx& Info);
int StatAt(int Dir, const char* Path, struct stat& Info, int Flags);
int AccessAt(int Dir, const char* Path, int Mode, int Flags);
// inotify_add_watch(2) on the instance Instance.
int WatchFolder(int Instance, const char* Path, std::uint32_t Events);
ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset);
ssize_t PWrite(int Fd, const void* Buffer, std::size_t Count, off_t Offset);
ssize_t Write(int Fd, const void* Buffer, std::size_t Count);
// Sets status flags (O_APPEND) on an open descriptor, beside those it has.
int AddStatusFlags(int Fd, int Flags);
int FTruncate(int Fd, off_t Size);
int FDataSync(int Fd);
int FSync(int Fd);
// Sets a file's modification time (its access time is left).
int FSetModified(int Fd, const struct timespec& Modified);
// An advisory lock of the whole file (flock).
int FLock(int Fd, int Operation);
int RenameAt2(const char* From, const char* To, unsigned Flags);
int Link(const char* From, const char* To);
int Unlink(const char* Path);
int MkDir(const char* Path, mode_t Mode);
long NameMax(const char* Folder);
int StatVfs(const char* Path, struct statvfs& Info);
int StatFs(const char* Path, struct statfs& Info);
DIR* OpenDir(const char* Path);
// Null at the end of the listing with errno untouched, and on a failure
// with errno set: clear errno before the call to tell them apart.
dirent* ReadDir(DIR* Listing);
void CloseDir(DIR* Listing);

} // namespace Door

// The text of errno for a message, such as "File too large".
std::string SystemErrorText(int Error);
