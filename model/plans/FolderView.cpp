#include "plans/FolderView.h"

#include "door/FileSystemKind.h"
#include "door/RenameNoReplace.h"
#include "door/SystemCalls.h"
#include "names/PathRules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

namespace {

// The name with every letter A to Z in the other case.
std::string FlipCase(std::string_view Name) {
    std::string Flipped(Name);
    for (char& C : Flipped)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C + 32);
        else if (C >= 'a' && C <= 'z')
            C = static_cast<char>(C - 32);
    return Flipped;
}

// Whether Path names a file directly in the folder spelled Folder: files of
// a folder usually come together, and the last folder is found again
// without making its spelling anew.
bool DirectlyIn(std::string_view Path, std::string_view::size_type Sep, std::string_view Folder) {
    return Sep != std::string_view::npos && Sep > 0 && Path.substr(0, Sep) == Folder;
}

bool HasAsciiLetter(std::string_view Name) {
    return std::any_of(Name.begin(), Name.end(),
                       [](char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); });
}

} // namespace

bool TFolderView::LookAtFolder(const std::string& Folder, struct stat& Info, std::uint64_t& Mount) {
    struct statx Look;
    if (Door::StatxAt(AT_FDCWD, Folder.c_str(), 0,
                      STATX_TYPE | STATX_INO | STATX_MTIME | STATX_CTIME | STATX_MNT_ID, Look) != 0)
        return false;
    Info = {};
    Info.st_dev = makedev(Look.stx_dev_major, Look.stx_dev_minor);
    Info.st_ino = Look.stx_ino;
    Info.st_mode = Look.stx_mode;
    Info.st_mtim = {Look.stx_mtime.tv_sec, Look.stx_mtime.tv_nsec};
    Info.st_ctim = {Look.stx_ctime.tv_sec, Look.stx_ctime.tv_nsec};
    // Without a mount's number (before Linux 5.8) each folder is its own.
    Mount = (Look.stx_mask & STATX_MNT_ID) != 0 ? Look.stx_mnt_id : 0;
    return true;
}

bool TFolderView::MountWritable(const std::string& Folder, std::uint64_t Mount) {
    if (Mount != 0) {
        const auto Known = FMountWritable.find(Mount);
        if (Known != FMountWritable.end())
            return Known->second;
    }
    struct statfs Info;
    const bool Writable = Door::StatFs(Folder.c_str(), Info) == 0 && ModeAccessHoldsOn(Info);
    if (Mount != 0)
        FMountWritable.emplace(Mount, Writable);
    return Writable;
}

TFolderView::~TFolderView() {
    if (FOpenFd >= 0)
        Door::Close(FOpenFd);
}

bool TFolderView::MayWrite(const std::string& Path, TFolder& Folder,
                           const std::optional<TName>& File, TModeAccess Told) {
    if (!File)
        return AskAccess(Path);
    int Access = File->Access;
    if (File->Access == TName::NotAsked) {
        const int Known = Folder.RightsByMode ? AccessErrorOf(Told) : -1;
        Access = Known >= 0 ? Known : AskAccess(Path) ? 0 : errno;
        if (File->Place != TName::NotListed && Folder.Listing)
            Folder.Listing->SetAccess(File->Place, static_cast<std::uint8_t>(Access));
    }
    errno = Access;
    return Access == 0;
}

bool TFolderView::AskAccess(const std::string& Path) {
    // A tag is saved through a descriptor open for reading and writing.
    constexpr int Rights = R_OK | W_OK;
    // The folder stays open and each name is asked within it, with neither
    // copied.
    const auto Sep = LastPathSeparator(Path);
    if (FOpenFd < 0 || !DirectlyIn(Path, Sep, FOpenSpelling)) {
        std::string Folder = FolderPart(Path);
        if (FOpenFd < 0 || Folder != FOpenSpelling) {
            if (FOpenFd >= 0)
                Door::Close(FOpenFd);
            FOpenSpelling = std::move(Folder);
            FOpenFd = Door::Open(FOpenSpelling.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    }
    if (FOpenFd < 0)
        return Door::AccessAt(AT_FDCWD, Path.c_str(), Rights, AT_EACCESS) == 0;
    const char* Name = Path.c_str() + (Sep == std::string::npos ? 0 : Sep + 1);
    return Door::AccessAt(FOpenFd, Name, Rights, AT_EACCESS) == 0;
}

std::string_view TFolderView::TFolder::Key(std::string_view Name, std::string& Folded) const {
    if (!IgnoresCase)
        return Name;
    Folded = FoldLetterCase(Name);
    return Folded;
}

std::optional<TFolderView::TName> TFolderView::TFolder::Find(std::string_view Name) const {
    std::string Folded;
    const std::string_view K = Key(Name, Folded);
    if (!Taken.empty()) {
        const auto Now = Taken.find(K);
        if (Now != Taken.end())
            return Now->second;
    }
    if (!Listing)
        return std::nullopt;
    const std::size_t I = Listing->IndexOf(K);
    if (I == Listing->Size() || (!Freed.empty() && Freed[I]))
        return std::nullopt;
    return Listing->At(I);
}

std::shared_ptr<TFolderView::TListing>
TFolderView::TListing::Make(const std::vector<std::string_view>& Keys,
                            const std::vector<TName>& Names, THashOf Hash) {
    std::vector<std::uint64_t> Whole(Keys.size());
    for (std::size_t I = 0; I < Keys.size(); ++I)
        Whole[I] = Hash(Keys[I]);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> Order(Keys.size());
    std::vector<std::uint32_t> Kept;
    std::shared_ptr<TListing> Listing;
    // Two names whose 48 bits meet (in a folder of a million names, about
    // one time in 560) are most likely kept apart by another seed.
    for (std::uint8_t Seed = 0; !Listing && Seed < Seeds; ++Seed) {
        for (std::size_t I = 0; I < Order.size(); ++I)
            Order[I] = {Spread(Whole[I], Seed) & HashBits, static_cast<std::uint32_t>(I)};
        // By hash, and of one hash in listing order.
        std::sort(Order.begin(), Order.end());
        Listing.reset(new TListing(Hash, Seed));
        Kept.clear();
        Kept.reserve(Order.size());
        Listing->FSlots.reserve(Order.size());
        for (std::size_t I = 0; Listing && I < Order.size(); ++I) {
            const auto [H, At] = Order[I];
            if (I > 0 && Order[I - 1].first == H) {
                if (Keys[Order[I - 1].second] != Keys[At])
                    Listing.reset();
                continue; // the same key listed again: the first stays
            }
            Kept.push_back(At);
            // Every DT_ type fits in its 8 bits, and every errno in the last 8.
            Listing->FSlots.push_back(H | std::uint64_t{Names[At].Type} << 8 | Names[At].Access);
        }
    }
    if (!Listing)
        return nullptr;
    std::uint64_t Lowest = UINT64_MAX, Highest = 0;
    for (const std::uint32_t At : Kept) {
        Lowest = std::min(Lowest, Names[At].Inode);
        Highest = std::max(Highest, Names[At].Inode);
    }
    if (Kept.empty() || Highest - Lowest <= UINT32_MAX) {
        Listing->FLowestInode = Kept.empty() ? 0 : Lowest;
        Listing->FNearInodes.reserve(Kept.size());
        for (const std::uint32_t At : Kept)
            Listing->FNearInodes.push_back(static_cast<std::uint32_t>(Names[At].Inode - Lowest));
    } else {
        Listing->FInodes.reserve(Kept.size());
        for (const std::uint32_t At : Kept)
            Listing->FInodes.push_back(Names[At].Inode);
    }
    return Listing;
}

std::uint64_t TFolderView::TListing::Spread(std::uint64_t Hash, std::uint8_t Seed) {
    // One to one (the finisher of splitmix64), so that only two hashes
    // alike in all 64 bits meet under every seed.
    std::uint64_t Z = Hash ^ (Seed * 0x9E3779B97F4A7C15);
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EB;
    return Z ^ (Z >> 31);
}

std::size_t TFolderView::TListing::IndexOf(std::string_view Key) const {
    const std::uint64_t H = Spread(FHash(Key), FSeed) & HashBits;
    const auto It = std::lower_bound(FSlots.begin(), FSlots.end(), H);
    return It != FSlots.end() && (*It & HashBits) == H
               ? static_cast<std::size_t>(It - FSlots.begin())
               : FSlots.size();
}

TFolderView::TName TFolderView::TListing::At(std::size_t I) const {
    TName Name;
    Name.Inode = FInodes.empty() ? FLowestInode + FNearInodes[I] : FInodes[I];
    Name.Type = static_cast<unsigned char>(FSlots[I] >> 8);
    Name.Access = static_cast<std::uint8_t>(FSlots[I]);
    Name.Place = static_cast<std::uint32_t>(I);
    return Name;
}

void TFolderView::TListing::SetAccess(std::size_t I, std::uint8_t Access) {
    FSlots[I] = (FSlots[I] & ~std::uint64_t{0xFF}) | Access;
}

void TFolderView::TFolder::Move(std::string_view From, const TName& Found, std::string_view To) {
    TName Moved = Found;
    Moved.FromBatch = true;
    Moved.Place = TName::NotListed;
    std::string FromFolded, ToFolded;
    const std::string_view FromKey = Key(From, FromFolded);
    // Found as Find() gives it: a name taken by this batch, or else the
    // listed file at its place, which no taken name stands over.
    if (Found.FromBatch)
        Taken.erase(FromKey);
    if (Listing) {
        // A plan renames most files of a folder: room for a name taken by
        // each, not a table grown again and again.
        if (Freed.empty()) {
            Freed.resize(Listing->Size());
            Taken.reserve(Listing->Size());
        }
        const std::size_t I =
            Found.Place != TName::NotListed ? Found.Place : Listing->IndexOf(FromKey);
        if (I < Freed.size())
            Freed[I] = true;
    }
    const std::string_view ToKey = Key(To, ToFolded);
    if (const auto Now = Taken.find(ToKey); Now != Taken.end()) {
        Now->second = Moved;
        return;
    }
    // The key's bytes live as long as the table, in the same arena.
    auto* Arena = Taken.get_allocator().resource();
    char* Bytes = static_cast<char*>(Arena->allocate(ToKey.size(), 1));
    std::copy(ToKey.begin(), ToKey.end(), Bytes);
    Taken.emplace(std::string_view(Bytes, ToKey.size()), Moved);
}

TFolderView::TFolder& TFolderView::FolderOf(const std::string& Path) {
    const auto Sep = LastPathSeparator(Path);
    if (!FFolders.empty() && DirectlyIn(Path, Sep, FLastSpelling))
        return FFolders[FLast];
    const std::string Folder = FolderPart(Path);
    FLastSpelling = Folder;
    if (FFolders.empty() && FFacts) {
        // A click plans the folders the plan before it kept: room for
        // them all, not tables grown again and again.
        const std::size_t Expected = FFacts->FFolders.size();
        FFolders.reserve(Expected);
        FBySpelling.reserve(Expected);
        FByIdentity.reserve(Expected);
    }
    const auto Known = FBySpelling.find(Folder);
    if (Known != FBySpelling.end())
        return FFolders[FLast = Known->second];
    struct stat Info;
    std::string Identity = Folder; // unknown folders stay apart by spelling
    std::uint64_t Mount = 0;
    const bool Seen = LookAtFolder(Folder, Info, Mount);
    if (Seen)
        Identity = std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino);
    const auto Same = FByIdentity.find(Identity);
    if (Same != FByIdentity.end()) {
        FBySpelling.emplace(Folder, Same->second);
        return FFolders[FLast = Same->second];
    }
    TFolder& F = FFolders.emplace_back(&FArena);
    if (!FFacts || !Seen) {
        Load(F, Folder, Seen ? TFileIdentity::Of(Info).Device : 0);
    } else {
        // A folder kept from an earlier plan serves while its times say
        // that no name in it and none of its rights changed since it was
        // read.
        const auto [It, New] = FFacts->FFolders.try_emplace(Identity);
        TDiskFacts::TKept& Kept = It->second;
        const bool Unchanged = !New && Kept.Settled && Kept.ModifiedSec == Info.st_mtim.tv_sec &&
                               Kept.ModifiedNsec == Info.st_mtim.tv_nsec &&
                               Kept.ChangedSec == Info.st_ctim.tv_sec &&
                               Kept.ChangedNsec == Info.st_ctim.tv_nsec;
        if (Unchanged) {
            F = Kept.Folder;
        } else {
            Load(F, Folder, TFileIdentity::Of(Info).Device);
            timespec Now{};
            ::clock_gettime(CLOCK_REALTIME, &Now);
            Kept = {F,
                    Info.st_mtim.tv_sec,
                    Info.st_mtim.tv_nsec,
                    Info.st_ctim.tv_sec,
                    Info.st_ctim.tv_nsec,
                    Now.tv_sec - Info.st_mtim.tv_sec > 2};
        }
    }
    // Kept folders keep what their file system is; whether the load's
    // looks still hold is asked of the watch by each view, and whether the
    // mount is still writable of the mount once a view (a disk remounted
    // read-only changes no folder's times).
    F.RightsByMode =
        F.RightsByMode && FWatch && FWatch->Holds(Folder) && MountWritable(Folder, Mount);
    FLast = FFolders.size() - 1;
    FByIdentity.emplace(Identity, FLast);
    FBySpelling.emplace(Folder, FLast);
    return F;
}

void TFolderView::Load(TFolder& F, const std::string& Folder, std::uint64_t Device) {
    F.Device = Device;
    DIR* Listing = Door::OpenDir(Folder.c_str());
    if (!Listing)
        return;
    // The names side by side in one string: a folder may hold a hundred
    // thousand, and a string each would stay behind in the allocator.
    std::string Bytes;
    std::vector<std::uint32_t> Starts;
    std::vector<TName> Listed;
    for (;;) {
        errno = 0;
        const dirent* Entry = Door::ReadDir(Listing);
        if (!Entry)
            break;
        const std::string_view Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        Starts.push_back(static_cast<std::uint32_t>(Bytes.size()));
        Bytes += Name;
        Listed.push_back({Entry->d_ino, Entry->d_type, false});
    }
    Starts.push_back(static_cast<std::uint32_t>(Bytes.size()));
    std::vector<std::string_view> Names(Listed.size());
    for (std::size_t I = 0; I < Names.size(); ++I)
        Names[I] = std::string_view(Bytes).substr(Starts[I], Starts[I + 1] - Starts[I]);
    // A listing cut short by an error knows nothing for sure.
    if (errno != 0) {
        Door::CloseDir(Listing);
        return;
    }
    const int Fd = ::dirfd(Listing);
    long Max = 0;
    F.Rules = Device != 0 ? NameRulesOf(Folder, Device, &Max, &F.RightsByMode) : TNameRules::Posix;
    // Some user-space file systems number a listing's entries otherwise
    // than the files: ask one.
    struct stat Own;
    const bool FirstSeen = !Names.empty() && Door::StatAt(Fd, std::string(Names[0]).c_str(), Own,
                                                          AT_SYMLINK_NOFOLLOW) == 0;
    F.InodesTrusted = FirstSeen && Own.st_ino == Listed[0].Inode;
    if (F.Rules == TNameRules::CaseInsensitive) {
        // Decided by the file system's family, not by inode numbers, which
        // some drivers give each spelling of a name anew.
        F.IgnoresCase = true;
    } else {
        // Does the folder ignore letter case? Ask for one name with its
        // letters flipped: only a folder that ignores case finds the same
        // file under it, unless the flipped name is listed too, as another
        // link to that file.
        const auto Probe = std::find_if(Names.begin(), Names.end(), HasAsciiLetter);
        if (Probe != Names.end()) {
            const std::string Flipped = FlipCase(*Probe);
            struct stat Other;
            // The first name, asked above, is usually the one.
            const bool ProbeSeen =
                Probe == Names.begin()
                    ? FirstSeen
                    : Door::StatAt(Fd, std::string(*Probe).c_str(), Own, AT_SYMLINK_NOFOLLOW) == 0;
            F.IgnoresCase = ProbeSeen &&
                            Door::StatAt(Fd, Flipped.c_str(), Other, AT_SYMLINK_NOFOLLOW) == 0 &&
                            Own.st_dev == Other.st_dev && Own.st_ino == Other.st_ino &&
                            std::find(Names.begin(), Names.end(), Flipped) == Names.end();
        }
    }
    Door::CloseDir(Listing);
    std::vector<std::string> Folded; // the keys, where letter case does not count
    if (F.IgnoresCase) {
        Folded.resize(Names.size());
        for (std::size_t I = 0; I < Names.size(); ++I) {
            Folded[I] = FoldLetterCase(Names[I]);
            Names[I] = Folded[I];
        }
    }
    F.Listing = TListing::Make(Names, Listed);
    F.Listed = F.Listing != nullptr;
    // Write and search rights on the folder are what a rename in it needs;
    // a read-only or immutable folder refuses even root.
    F.Writable = Door::AccessAt(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    if (Max <= 0)
        Max = Door::NameMax(Folder.c_str());
    if (Max > 0)
        F.NameMax = static_cast<std::size_t>(Max);
    // Those disks count a name's 255 in UTF-16 units, whatever a user-space
    // driver tells of bytes.
    if (F.Rules == TNameRules::CaseInsensitive)
        F.NameMax = 255;
}

void TDiskFacts::Forget() {
    FFolders.clear();
    FListedTwice.reset();
}

bool TFolderView::TakeRoom(const std::string& Path, std::int64_t Size, std::int64_t Bytes) {
    const TFolder& Folder = FolderOf(Path);
    if (Folder.Device == 0)
        return true; // nothing known: the write decides
    auto [It, New] = FRoom.try_emplace(Folder.Device);
    TRoom& Room = It->second;
    if (New) {
        struct statvfs Info;
        if (Door::StatVfs(FolderPart(Path).c_str(), Info) != 0 || Info.f_frsize == 0) {
            Room.Free = INT64_MAX;
        } else {
            // Root may use the blocks a file system keeps back for it.
            const auto Blocks = ::geteuid() == 0 ? Info.f_bfree : Info.f_bavail;
            Room.Free = static_cast<std::int64_t>(Blocks * Info.f_frsize);
            Room.BlockSize = static_cast<std::int64_t>(Info.f_frsize);
        }
    }
    // A file takes whole blocks: the bytes fit in its last one, or need a
    // block more.
    const auto BlocksFor = [&Room](std::int64_t N) {
        return (N + Room.BlockSize - 1) / Room.BlockSize;
    };
    const std::int64_t Needed = (BlocksFor(Size + Bytes) - BlocksFor(Size)) * Room.BlockSize;
    if (Needed > Room.Free)
        return false;
    Room.Free -= Needed;
    return true;
}
