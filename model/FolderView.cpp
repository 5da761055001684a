#include "FolderView.h"

#include "PathRules.h"

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FoldCase(std::string_view Name) {
    std::string Folded(Name);
    for (char& C : Folded)
        C = LowerAscii(C);
    return Folded;
}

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

TFolderView::~TFolderView() {
    if (FOpenFd >= 0)
        ::close(FOpenFd);
}

bool TFolderView::MayWrite(const std::string& Path) {
    // A tag is saved through a descriptor open for reading and writing.
    constexpr int Rights = R_OK | W_OK;
    // The folder stays open and each name is asked within it, with neither
    // copied.
    const auto Sep = LastPathSeparator(Path);
    if (FOpenFd < 0 || !DirectlyIn(Path, Sep, FOpenSpelling)) {
        std::string Folder = FolderPart(Path);
        if (FOpenFd < 0 || Folder != FOpenSpelling) {
            if (FOpenFd >= 0)
                ::close(FOpenFd);
            FOpenSpelling = std::move(Folder);
            FOpenFd = ::open(FOpenSpelling.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
    }
    if (FOpenFd < 0)
        return ::faccessat(AT_FDCWD, Path.c_str(), Rights, AT_EACCESS) == 0;
    const char* Name = Path.c_str() + (Sep == std::string::npos ? 0 : Sep + 1);
    return ::faccessat(FOpenFd, Name, Rights, AT_EACCESS) == 0;
}

std::string TFolderView::TFolder::Key(std::string_view Name) const {
    return IgnoresCase ? FoldCase(Name) : std::string(Name);
}

TFolderView::TName* TFolderView::TFolder::Find(std::string_view Name) {
    const auto Found = IgnoresCase ? Names.find(Key(Name)) : Names.find(Name);
    return Found == Names.end() ? nullptr : &Found->second;
}

void TFolderView::TFolder::Move(std::string_view From, std::string_view To) {
    auto Node = IgnoresCase ? Names.extract(Names.find(Key(From))) : Names.extract(Names.find(From));
    Node.key() = Key(To);
    Node.mapped().FromBatch = true;
    Names.insert(std::move(Node));
}

TFolderView::TFolder& TFolderView::FolderOf(const std::string& Path) {
    const auto Sep = LastPathSeparator(Path);
    if (!FFolders.empty() && DirectlyIn(Path, Sep, FLastSpelling))
        return FFolders[FLast];
    const std::string Folder = FolderPart(Path);
    FLastSpelling = Folder;
    const auto Known = FBySpelling.find(Folder);
    if (Known != FBySpelling.end())
        return FFolders[FLast = Known->second];
    struct stat Info;
    std::string Identity = Folder; // unknown folders stay apart by spelling
    if (::stat(Folder.c_str(), &Info) == 0)
        Identity = std::to_string(Info.st_dev) + ":" + std::to_string(Info.st_ino);
    const auto Same = FByIdentity.find(Identity);
    if (Same != FByIdentity.end()) {
        FBySpelling.emplace(Folder, Same->second);
        return FFolders[FLast = Same->second];
    }
    Load(Folder).Device = Identity == Folder ? 0 : Info.st_dev;
    FLast = FFolders.size() - 1;
    FByIdentity.emplace(Identity, FLast);
    FBySpelling.emplace(Folder, FLast);
    return FFolders.back();
}

TFolderView::TFolder& TFolderView::Load(const std::string& Folder) {
    TFolder& F = FFolders.emplace_back();
    DIR* Listing = ::opendir(Folder.c_str());
    if (!Listing)
        return F;
    std::vector<std::pair<std::string, std::uint64_t>> Entries;
    while (const dirent* Entry = ::readdir(Listing))
        Entries.emplace_back(Entry->d_name, Entry->d_ino);
    // Does the folder ignore letter case? Ask for one name with its letters
    // flipped: only a folder that ignores case finds the same file under it,
    // unless the flipped name is listed too, as another link to that file.
    const auto Probe = std::find_if(Entries.begin(), Entries.end(),
                                    [](const auto& Entry) { return HasAsciiLetter(Entry.first); });
    if (Probe != Entries.end()) {
        const std::string Flipped = FlipCase(Probe->first);
        struct stat Own, Other;
        const int Fd = ::dirfd(Listing);
        F.IgnoresCase =
            ::fstatat(Fd, Probe->first.c_str(), &Own, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstatat(Fd, Flipped.c_str(), &Other, AT_SYMLINK_NOFOLLOW) == 0 &&
            Own.st_dev == Other.st_dev && Own.st_ino == Other.st_ino &&
            std::none_of(Entries.begin(), Entries.end(),
                         [&](const auto& Entry) { return Entry.first == Flipped; });
    }
    ::closedir(Listing);
    F.Names.reserve(Entries.size());
    for (auto& [Name, Inode] : Entries)
        if (Name != "." && Name != "..")
            F.Names.emplace(F.IgnoresCase ? FoldCase(Name) : std::move(Name), TName{Inode, false});
    F.Listed = true;
    // Write and search rights on the folder are what a rename in it needs;
    // a read-only or immutable folder refuses even root.
    F.Writable = ::faccessat(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    const long Max = ::pathconf(Folder.c_str(), _PC_NAME_MAX);
    if (Max > 0)
        F.NameMax = static_cast<std::size_t>(Max);
    return F;
}
