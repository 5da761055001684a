#pragma once

// The folders of a batch as its plan sees them: each folder's names read
// once, then changed as the planned renames would change them, so that a
// name freed or taken by an earlier file of the batch counts for a later
// one. Nothing here changes the disk.

#include "door/FileIdentity.h"
#include "door/RenameNoReplace.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <dirent.h>

class TFolderView {
public:
    struct TName {
        std::uint64_t Inode = 0;
        unsigned char Type = DT_UNKNOWN; // as the listing gives it
        bool FromBatch = false;          // put there by a planned rename
    };

    // A folder as the plan sees it, read once: one listing, a few stats
    // (does the folder ignore letter case? can its inode numbers be
    // trusted?), its file system, one access check and one name-length
    // query, whatever the number of its files.
    struct TFolder {
        bool Listed = false; // false: nothing is known, the rename call decides
        std::uint64_t Device = 0;
        bool IgnoresCase = false;
        // The listing's inode numbers are the files' own (user-space file
        // systems may number them otherwise).
        bool InodesTrusted = false;
        TNameRules Rules = TNameRules::Posix;
        bool Writable = true;
        std::size_t NameMax = 255; // in bytes; on the FAT family in UTF-16 units
        // By Key(); looked up by views, without a string made for each.
        struct THash {
            using is_transparent = void;
            std::size_t operator()(std::string_view S) const noexcept {
                return std::hash<std::string_view>{}(S);
            }
        };
        std::unordered_map<std::string, TName, THash, std::equal_to<>> Names;

        std::string Key(std::string_view Name) const;
        TName* Find(std::string_view Name);
        // Moves the name From (which must be there) to To.
        void Move(std::string_view From, std::string_view To);
    };

    TFolderView() = default;
    TFolderView(const TFolderView&) = delete;
    TFolderView& operator=(const TFolderView&) = delete;
    ~TFolderView();

    // Whether the file Path may be opened for reading and writing by this
    // process (as its owner, its mode and an immutable flag say), asked
    // within its folder; errno tells why not.
    bool MayWrite(const std::string& Path);

    // The folder that holds Path, loaded on first use. Two spellings of one
    // folder ("/a/b" and "/a//b", a link to it) are the same folder.
    TFolder& FolderOf(const std::string& Path);

    // Takes room for Bytes more at the end of a file of Size bytes in the
    // folder that holds Path, from the free space of its file system as
    // far as this batch has used it; false when the disk does not have the
    // block that needs.
    bool TakeRoom(const std::string& Path, std::int64_t Size, std::int64_t Bytes);

private:
    TFolder& Load(const std::string& Folder, std::uint64_t Device);

    // Files of a folder usually come together in a list: the last folder
    // asked for is found again without a lookup.
    std::string FLastSpelling;
    std::size_t FLast = 0;
    // The folder of the last MayWrite(), opened for lookups of single names.
    std::string FOpenSpelling;
    int FOpenFd = -1;

    std::unordered_map<std::string, std::size_t> FBySpelling;
    std::vector<TFolder> FFolders;
    std::unordered_map<std::string, std::size_t> FByIdentity; // "dev:ino"
    struct TRoom {
        std::int64_t Free = 0;
        std::int64_t BlockSize = 4096;
    };
    std::unordered_map<std::uint64_t, TRoom> FRoom; // by device
};
