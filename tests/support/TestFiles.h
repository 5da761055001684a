#pragma once

// Real files in a private temporary folder, for tests that check what
// reached the disk.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    // Path + "/" + Name; Name may hold any bytes but "/" and NUL.
    std::string operator/(std::string_view Name) const;

private:
    std::string FPath;
};

void WriteBytes(const std::string& Path, std::string_view Bytes);
std::string ReadBytes(const std::string& Path);
bool FileExists(const std::string& Path);

// What a folder holds, name to bytes: every entry but "." and "..", a dot
// file too (a stray temporary file is something left behind); an entry
// that is no regular file holds "". The one look at a folder's contents
// for every test that compares them.
using TFolderSnapshot = std::map<std::string, std::string>;
TFolderSnapshot SnapshotFolder(const std::string& Folder);
// The names alone, sorted.
std::vector<std::string> FolderNames(const std::string& Folder);
std::int64_t FileSize(const std::string& Path);

// 128 bytes of an ID3v1 tag; texts are cut or zero-filled to their widths.
std::string TagBytes(std::string_view Title, std::string_view Artist, std::string_view Album,
                     std::string_view Year = "", std::string_view Comment = "",
                     unsigned char Genre = 0);

// The comment field of an ID3v1.1 record: the first 28 bytes of Text,
// zero bytes after it, then the track in the last byte.
std::string ID3v11Comment(std::string_view Text, unsigned char Track);

// The audio of a small real MP3 file made with an MPEG encoder.
std::string FixtureBytes(const std::string& Name);
// The lines (tag fields) of the code-page corpus file Name.txt.
std::vector<std::string> CorpusLines(const std::string& Name);

// A chain of folders below Root whose paths grow past PATH_MAX, each
// holding an empty File; made and taken down through descriptors, since no
// whole path may be that long.
class TDeepFolders {
public:
    TDeepFolders(const std::string& Root, const std::string& File);
    ~TDeepFolders();
    TDeepFolders(const TDeepFolders&) = delete;
    TDeepFolders& operator=(const TDeepFolders&) = delete;

    // The first folder whose path the system will not open.
    std::string FirstTooLong;

private:
    std::vector<int> FFolders;
    std::string FName, FFile;
};

// Makes a file or folder refuse every write for the guard's life, also for
// root (which ignores the mode): the immutable attribute when we may set it,
// the mode otherwise.
class TWriteProtect {
public:
    explicit TWriteProtect(const std::string& Path);
    ~TWriteProtect();
    TWriteProtect(const TWriteProtect&) = delete;
    TWriteProtect& operator=(const TWriteProtect&) = delete;
    // The system's reason an open for writing now meets.
    std::string Why() const;

private:
    std::string FPath;
    bool FImmutable = false;
    bool FFolder = false;
};

// Lowers the largest file this process may write, as a full disk would; the
// signal that exceeding it raises is ignored so that the write reports EFBIG.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(std::int64_t MaxBytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    std::uint64_t FOldSoft;
    void (*FOldHandler)(int);
};

// Takes from this thread, while the guard lives, what lets root read and
// write every file whatever its mode (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH),
// so that a mode of 000 or 0444 means for root what it means for anyone.
// Nothing changes for a process that is not root.
class TModesHoldForRoot {
public:
    TModesHoldForRoot();
    ~TModesHoldForRoot();
    TModesHoldForRoot(const TModesHoldForRoot&) = delete;
    TModesHoldForRoot& operator=(const TModesHoldForRoot&) = delete;

private:
    bool FDropped = false;
};
