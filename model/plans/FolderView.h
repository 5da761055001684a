#pragma once

// The folders of a batch as its plan sees them: each folder's names read
// once, then changed as the planned renames would change them, so that a
// name freed or taken by an earlier file of the batch counts for a later
// one. Nothing here changes the disk.

#include "door/AccessByMode.h"
#include "door/FileIdentity.h"
#include "door/RenameNoReplace.h"
#include "door/RightsWatch.h"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

class TDiskFacts;

class TFolderView {
public:
    // A name of a folder as the plan sees it: the file it stands for.
    struct TName {
        static constexpr std::uint8_t NotAsked = 0xFF;
        static constexpr std::uint32_t NotListed = UINT32_MAX;
        std::uint64_t Inode = 0;
        unsigned char Type = DT_UNKNOWN; // as the listing gives it
        bool FromBatch = false;          // put there by a planned rename
        // Whether the file may be written, once asked: errno of the access
        // check (every errno of Linux fits), 0 when it may.
        std::uint8_t Access = NotAsked;
        // Its place in the folder's listing, where the answer is kept.
        std::uint32_t Place = NotListed;
    };

    // By Key(); looked up by views, without a string made for each.
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view S) const noexcept {
            return std::hash<std::string_view>{}(S);
        }
    };

    // A folder's names as listed, by Key(), kept while the preview stays on
    // for every file of the list, in 12 bytes a name (a name of a music
    // file alone takes 20 or more): not the name but 48 bits of a hash of
    // it, in order, found by halving, with its type and access answer in
    // the same 8 bytes; its inode number as the distance from the folder's
    // lowest (the numbers of one folder lie close together; where not,
    // whole). Two names of one folder whose 48 bits meet are kept apart by
    // hashing again with another seed; two that meet under every seed (or
    // whose whole hashes are one) leave the folder without a listing
    // (Make() gives none), as a folder that cannot be read. A name
    // that is not listed may still hash like one that is, with odds of N
    // in 2^48 a lookup in a folder of N names: the plan then takes it for
    // that file, and at worst refuses a rename onto it as taken; the run's
    // own calls never replace a file nor write one that is not the file
    // read.
    class TListing {
    public:
        using THashOf = std::uint64_t (*)(std::string_view Key);
        static std::uint64_t HashOf(std::string_view Key) noexcept { return THash{}(Key); }
        // Name I goes by Keys[I]; of two names with one key the first
        // listed is kept. nullptr when two different keys meet under every
        // seed.
        static std::shared_ptr<TListing> Make(const std::vector<std::string_view>& Keys,
                                              const std::vector<TName>& Names,
                                              THashOf Hash = HashOf);
        // Where Key stands in the listing; Size() when it is not listed.
        std::size_t IndexOf(std::string_view Key) const;
        std::size_t Size() const { return FSlots.size(); }
        TName At(std::size_t I) const;
        void SetAccess(std::size_t I, std::uint8_t Access);

        static constexpr std::uint8_t Seeds = 4;
        // A key's whole hash as the listing spreads it under Seed; its high
        // 48 bits are what the listing keeps.
        static std::uint64_t Spread(std::uint64_t Hash, std::uint8_t Seed);
        static constexpr std::uint64_t HashBits = ~std::uint64_t{0xFFFF};

    private:
        TListing(THashOf Hash, std::uint8_t Seed) : FHash(Hash), FSeed(Seed) {}
        // The hash's high 48 bits, then the type, then the access answer.
        std::vector<std::uint64_t> FSlots;
        THashOf FHash;
        std::uint8_t FSeed;
        std::uint64_t FLowestInode = 0;
        std::vector<std::uint32_t> FNearInodes; // from the lowest, or
        std::vector<std::uint64_t> FInodes;     // whole, when they lie far apart
    };

    // A folder as the plan sees it, read once: one listing, a few stats
    // (does the folder ignore letter case? can its inode numbers be
    // trusted?), its file system, one access check and one name-length
    // query, whatever the number of its files.
    struct TFolder {
        TFolder() = default;
        explicit TFolder(std::pmr::memory_resource* Arena) : Freed(Arena), Taken(Arena) {}

        bool Listed = false; // false: nothing is known, the rename call decides
        std::uint64_t Device = 0;
        bool IgnoresCase = false;
        // The listing's inode numbers are the files' own (user-space file
        // systems may number them otherwise).
        bool InodesTrusted = false;
        TNameRules Rules = TNameRules::Posix;
        // Its files' rights are told by the looks the list's load took
        // (door/AccessByMode.h): a file the load answered is not asked.
        bool RightsByMode = false;
        bool Writable = true;
        std::size_t NameMax = 255; // in bytes; on the FAT family in UTF-16 units
        // The names as listed, by Key(): shared with the plans that come
        // after, which never change them (see Freed and Taken).
        std::shared_ptr<TListing> Listing;
        // What this plan's renames did to the listing, in the view's arena:
        // a plan renames every file of a list, and the next click drops
        // them all at once. The listed names freed, by their place in the
        // listing (empty until the first rename); the names taken, by
        // Key(), their bytes in the arena too. A name taken wins over its
        // listed self freed.
        std::pmr::vector<bool> Freed;
        std::pmr::unordered_map<std::string_view, TName, THash, std::equal_to<>> Taken;

        // Name as this folder compares names: itself where letter case
        // counts, else folded into Folded.
        std::string_view Key(std::string_view Name, std::string& Folded) const;
        std::optional<TName> Find(std::string_view Name) const;
        // Moves the name From, found as Found (as Find() gave it), to To.
        void Move(std::string_view From, const TName& Found, std::string_view To);
    };

    // Facts, when given, keeps the folders read for the views made after
    // this one, and gives this one the folders it kept that have not
    // changed since.
    explicit TFolderView(TDiskFacts* Facts = nullptr) : FFacts(Facts) {}
    TFolderView(const TFolderView&) = delete;
    TFolderView& operator=(const TFolderView&) = delete;
    ~TFolderView();

    // Whether the file Path may be opened for reading and writing by this
    // process (as its owner, its mode and an immutable flag say), asked
    // within its folder; errno tells why not. File is the file as Folder
    // has it (nothing: not listed); a listed file is asked once for all
    // the views that share its listing. Told is what the list's load told
    // of that very file: where its folder's rights go by mode, a file told
    // is not asked.
    bool MayWrite(const std::string& Path, TFolder& Folder, const std::optional<TName>& File,
                  TModeAccess Told = TModeAccess::Unknown);

    // The folder that holds Path, loaded on first use. Two spellings of one
    // folder ("/a/b" and "/a//b", a link to it) are the same folder.
    TFolder& FolderOf(const std::string& Path);

    // What the load of the list planned told of its files' rights holds
    // where Watch saw no change in their folder (TFolder::RightsByMode);
    // without a watch it never holds.
    void TrustLoadsBy(const TRightsWatch* Watch) { FWatch = Watch; }

    // Takes room for Bytes more at the end of a file of Size bytes in the
    // folder that holds Path, from the free space of its file system as
    // far as this batch has used it; false when the disk does not have the
    // block that needs.
    bool TakeRoom(const std::string& Path, std::int64_t Size, std::int64_t Bytes);

private:
    void Load(TFolder& F, const std::string& Folder, std::uint64_t Device);
    // Folder's device, inode and times in Info, and the number of the
    // mount it is on (0 where the system does not tell).
    static bool LookAtFolder(const std::string& Folder, struct stat& Info, std::uint64_t& Mount);
    // Whether the file system of Folder, on Mount, takes the rights by mode
    // and is mounted for writing: asked once a mount for a view.
    bool MountWritable(const std::string& Folder, std::uint64_t Mount);
    bool AskAccess(const std::string& Path);

    TDiskFacts* FFacts;
    const TRightsWatch* FWatch = nullptr;
    // Holds every folder's Freed and Taken; declared before them, it goes
    // after.
    std::pmr::monotonic_buffer_resource FArena;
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
    std::unordered_map<std::uint64_t, TRoom> FRoom;         // by device
    std::unordered_map<std::uint64_t, bool> FMountWritable; // by mount
};

// What the plans of one list ask the disk and a click cannot change, kept
// from one plan to the next: each folder's listing and facts, whether each
// listed file may be written, and which files the list holds twice. A
// folder is read anew when its own times say it changed (a name added,
// removed or renamed in it, its rights changed); the rest holds until
// Forget(), which the window calls when the list or the disk changes under
// its hand.
class TDiskFacts {
public:
    void Forget();

    using TFileKey = std::pair<std::uint64_t, std::uint64_t>; // device, inode

private:
    friend class TFolderView;
    friend class TWriteCheck;
    struct TKept {
        TFolderView::TFolder Folder; // nothing freed or taken
        std::int64_t ModifiedSec = 0, ModifiedNsec = 0, ChangedSec = 0, ChangedNsec = 0;
        // A file system's clock may not tick between two changes: a folder
        // changed just before it was read may change again unseen, and is
        // read anew.
        bool Settled = false;
    };
    std::unordered_map<std::string, TKept> FFolders; // by "dev:ino"
    // The files the list holds under more than one entry, once a plan has
    // asked.
    std::optional<std::vector<TFileKey>> FListedTwice;
};
