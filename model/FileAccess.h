#pragma once

// The one door between the system and the file system: every byte the system
// reads from or writes to a media file passes through here. Thin POSIX calls;
// failures come back as false with errno set, so a caller on a hot path (a
// list refresh) pays nothing for them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TFileHandle {
public:
    TFileHandle() = default;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    ~TFileHandle();

    // Opens an existing regular file (never creates one). A directory, FIFO,
    // socket or device is refused with EINVAL before any byte of it is read,
    // so a FIFO named like a song can never block the program. Follows
    // symbolic links. The size is taken by the same call.
    bool OpenForReading(const std::string& Path);
    bool OpenForWriting(const std::string& Path);
    bool OpenForReadingAndWriting(const std::string& Path);

    std::int64_t Size() const { return FSize; }

    // Reads up to Count bytes at Offset; the number read, or -1.
    std::int64_t ReadAt(void* Buffer, std::size_t Count, std::int64_t Offset);
    // Writes all Count bytes at Offset, or fails; a short write is a failure.
    bool WriteAllAt(const void* Buffer, std::size_t Count, std::int64_t Offset);
    bool Truncate(std::int64_t NewSize);
    // Closes and reports what the close reported (a delayed write error).
    bool Close();

private:
    bool Open(const std::string& Path, int Flags);

    int FFd = -1;
    std::int64_t FSize = 0;
};

// The text of errno for a message, such as "File too large".
std::string SystemErrorText(int Error);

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

// Renames From to To without ever replacing a file that To names, also when
// one appears at the last moment. When To is From under another letter case
// (A to Z) on a file system that ignores case, the rename goes ahead; any
// other existing To fails, another hard link of the same file included.
// False with errno set when the file system refuses or To is taken.
bool RenameNoReplace(const std::string& From, const std::string& To);

// Whether Path names a directory, following symbolic links.
bool IsDirectory(const std::string& Path);
