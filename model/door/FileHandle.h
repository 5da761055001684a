#pragma once

// An open file, through the door (door/SystemCalls.h): opened only when it
// is a regular file, read and written in whole pieces, closed with what the
// close reported.

#include "door/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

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
    // The same, but a symbolic link in Path's last part is refused (ELOOP):
    // for the program's own files, never read through a link.
    bool OpenForReadingNoLink(const std::string& Path);
    bool OpenForWriting(const std::string& Path);
    bool OpenForReadingAndWriting(const std::string& Path);

    bool IsOpen() const { return FFd >= 0; }
    // Looks at the open file again: its identity as it is now.
    bool Restat();
    std::int64_t Size() const { return FIdentity.Size; }
    // The file as the open found it; its type is known even when the open
    // refused it, and nothing is known when it could not be opened.
    const TFileIdentity& Identity() const { return FIdentity; }
    // The whole look the identity was taken from: with the file's mode,
    // owner and attributes (door/AccessByMode.h tells its rights by them).
    const struct statx& Look() const { return FLook; }

    // Reads up to Count bytes at Offset; the number read, or -1.
    std::int64_t ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset);
    // Reads exactly Count bytes at Offset, or fails (a short read too, EIO).
    bool ReadAllAt(void* Buffer, std::size_t Count, std::int64_t Offset);
    // Writes all Count bytes at Offset, or fails; a short write is a failure.
    bool WriteAllAt(const void* Buffer, std::size_t Count, std::int64_t Offset);
    // Writes all Count bytes after the file's last byte as it is at the
    // moment of the write (O_APPEND), not at the size seen at open: bytes
    // another program added meanwhile stay before them. A short write is a
    // failure; the handle appends from then on.
    bool AppendAll(const void* Buffer, std::size_t Count);
    bool Truncate(std::int64_t NewSize);
    // Gives the file the modification time Identity holds.
    bool SetModified(const TFileIdentity& Identity);
    // Closes and reports what the close reported (a delayed write error).
    bool Close();

private:
    bool Open(const std::string& Path, int Flags);

    int FFd = -1;
    bool FAppending = false;
    TFileIdentity FIdentity;
    struct statx FLook = {};
};

// The fields every look at a file takes: its identity, what tells its
// rights (door/AccessByMode.h) and its change time (door/TagReads.h).
unsigned FileLookMask();

// The identity of the file Path names now, following symbolic links;
// unknown (with errno set) when it cannot be looked at.
TFileIdentity IdentityAt(const std::string& Path);
