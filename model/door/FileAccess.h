#pragma once

// The one door between the system and the file system: every call the
// system makes on a file or folder passes through here, so that a test can
// make any of them fail (FaultInjection.h). Thin POSIX calls; failures come
// back as the call's own failure value with errno set, so a caller on a hot
// path (a list refresh) pays nothing for them.

#include "door/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/types.h>

struct stat;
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
int StatAt(int Dir, const char* Path, struct stat& Info, int Flags);
int AccessAt(int Dir, const char* Path, int Mode, int Flags);
ssize_t PRead(int Fd, void* Buffer, std::size_t Count, off_t Offset);
ssize_t PWrite(int Fd, const void* Buffer, std::size_t Count, off_t Offset);
ssize_t Write(int Fd, const void* Buffer, std::size_t Count);
int FTruncate(int Fd, off_t Size);
int FDataSync(int Fd);
int FSync(int Fd);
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

class TFileHandle {
public:
    TFileHandle() = default;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle();

    // Opens an existing regular file (never creates one). A directory, FIFO,
    // socket or device is refused with EINVAL before any byte of it is read,
    // so a FIFO named like a song can never block the program; Identity()
    // then still tells what it is. Follows symbolic links. The identity
    // (and so the size) is taken by the same call.
    bool OpenForReading(const std::string& Path);
    bool OpenForWriting(const std::string& Path);
    bool OpenForReadingAndWriting(const std::string& Path);

    bool IsOpen() const { return FFd >= 0; }
    // Looks at the open file again: its identity as it is now.
    bool Restat();
    std::int64_t Size() const { return FIdentity.Size; }
    // The file as the open found it; its type is known even when the open
    // refused it, and nothing is known when it could not be opened.
    const TFileIdentity& Identity() const { return FIdentity; }

    // Reads up to Count bytes at Offset; the number read, or -1.
    std::int64_t ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset);
    // Reads exactly Count bytes at Offset, or fails (a short read too, EIO).
    bool ReadAllAt(void* Buffer, std::size_t Count, std::int64_t Offset);
    // Writes all Count bytes at Offset, or fails; a short write is a failure.
    bool WriteAllAt(const void* Buffer, std::size_t Count, std::int64_t Offset);
    bool Truncate(std::int64_t NewSize);
    // Closes and reports what the close reported (a delayed write error).
    bool Close();

private:
    bool Open(const std::string& Path, int Flags);

    int FFd = -1;
    TFileIdentity FIdentity;
};

// The text of errno for a message, such as "File too large".
std::string SystemErrorText(int Error);

// The identity of the file Path names now, following symbolic links;
// unknown (with errno set) when it cannot be looked at.
TFileIdentity IdentityAt(const std::string& Path);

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

// How a folder's file system compares names.
enum class TNameRules : std::uint8_t {
    Posix,           // byte for byte
    CaseInsensitive, // a FAT, exFAT, NTFS or SMB folder: letter case aside
};

// Renames From to To without ever replacing a file that To names, also when
// one appears at the last moment. When To is From under another letter case
// (A to Z) on a file system that ignores case, the rename goes ahead: by the
// names alone under CaseInsensitive (some drivers give each spelling an
// inode of its own), when both names are one file otherwise. Any other
// existing To fails, another hard link of the same file included. False
// with errno set when the file system refuses or To is taken.
bool RenameNoReplace(const std::string& From, const std::string& To,
                     TNameRules Rules = TNameRules::Posix);

// Whether Path names a directory, following symbolic links.
bool IsDirectory(const std::string& Path);
