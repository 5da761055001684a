/*
 * Gives tests real files to work on and ways to make the system refuse them. The temporary folder
 * clears what was made below it when it goes; the free functions handle whole files as byte
 * strings and build ID3v1 records. The guards set a condition in their constructor and lift it in
 * their destructor, so their scope is how long it lasts. A size limit or a dropped capability is
 * not tied to one file: it also meets other work done in that scope.
 */
#include "TestFiles.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sstream>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Reads the flags first and changes one bit, so the other attributes survive. False means the open
// or an ioctl failed, as for a process without the right to set the flag or a file system without
// it.
bool SetImmutable(const std::string& Path, bool On) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0)
        return false;
    int Flags = 0;
    bool Done = ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0;
    if (Done) {
        Flags = On ? (Flags | FS_IMMUTABLE_FL) : (Flags & ~FS_IMMUTABLE_FL);
        Done = ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    }
    ::close(Fd);
    return Done;
}

int RemoveEntry(const char* Path, const struct stat* Info, int, struct FTW*) {
    // An immutable entry cannot be removed, so the flag goes first. Links, pipes and devices are
    // not opened: a link would lead to its target.
    if (S_ISREG(Info->st_mode) || S_ISDIR(Info->st_mode))
        SetImmutable(Path, false);
    if (S_ISDIR(Info->st_mode))
        ::chmod(Path, 0700);
    ::remove(Path);
    // Zero tells nftw to go on, so one entry that will not go does not keep the rest.
    return 0;
}

int OpenUp(const char* Path, const struct stat* Info, int, struct FTW*) {
    if (S_ISDIR(Info->st_mode))
        ::chmod(Path, 0700);
    return 0;
}

} // namespace

TTempDir::TTempDir() {
    // An empty TMPDIR counts as unset; otherwise the folder would be made directly under "/".
    const char* Base = std::getenv("TMPDIR");
    std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/corvane-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so Pattern holds the real name only after this call.
    if (!::mkdtemp(Pattern.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    FPath = Pattern;
}

// FTW_PHYS keeps both walks from following links out of the folder, and FTW_DEPTH hands over a
// folder after its contents, since only an empty one can be removed. The 16 limits the descriptors
// held open, not the depth.
TTempDir::~TTempDir() {
    // Unreadable folders made by a test must be opened before they can be emptied.
    ::nftw(FPath.c_str(), OpenUp, 16, FTW_PHYS);
    ::nftw(FPath.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TTempDir::operator/(std::string_view Name) const {
    return FPath + "/" + std::string(Name);
}

void WriteBytes(const std::string& Path, std::string_view Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    if (!Out)
        throw std::runtime_error("cannot write " + Path);
}

std::string ReadBytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    // A missing file throws, so it cannot pass for an empty one.
    if (!In)
        throw std::runtime_error("cannot read " + Path);
    std::ostringstream Buffer;
    Buffer << In.rdbuf();
    return Buffer.str();
}

TFolderSnapshot SnapshotFolder(const std::string& Folder) {
    TFolderSnapshot Snapshot;
    DIR* Listing = ::opendir(Folder.c_str());
    if (!Listing)
        throw std::runtime_error("cannot list " + Folder);
    while (const dirent* Entry = ::readdir(Listing)) {
        const std::string Name = Entry->d_name;
        if (Name == "." || Name == "..")
            continue;
        struct stat Info;
        const std::string Path = Folder + "/" + Name;
        // lstat does not follow links, so a link to a file is recorded as "" and not with its
        // target's bytes.
        const bool Regular = ::lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
        Snapshot[Name] = Regular ? ReadBytes(Path) : std::string();
    }
    ::closedir(Listing);
    return Snapshot;
}

std::vector<std::string> FolderNames(const std::string& Folder) {
    std::vector<std::string> Names;
    // The map keeps its keys in byte order: "-" before capitals, capitals before small letters.
    // Lists of expected names must be written that way.
    for (const auto& [Name, Bytes] : SnapshotFolder(Folder))
        Names.push_back(Name);
    return Names;
}

// A link counts as there even when its target is gone; FileSize() follows links instead.
bool FileExists(const std::string& Path) {
    struct stat Info;
    return ::lstat(Path.c_str(), &Info) == 0;
}

std::int64_t FileSize(const std::string& Path) {
    struct stat Info;
    // -1 stands for a failed stat, so an empty file, 0, can be told from a missing one.
    return ::stat(Path.c_str(), &Info) == 0 ? Info.st_size : -1;
}

static void PutField(std::string& Out, std::string_view Text, std::size_t Width) {
    std::string Field(Text.substr(0, Width));
    Field.resize(Width, '\0');
    Out += Field;
}

// 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes. "Song" as a title becomes four letters and 26 zero
// bytes.
std::string TagBytes(std::string_view Title, std::string_view Artist, std::string_view Album,
                     std::string_view Year, std::string_view Comment, unsigned char Genre) {
    std::string Out = "TAG";
    PutField(Out, Title, 30);
    PutField(Out, Artist, 30);
    PutField(Out, Album, 30);
    PutField(Out, Year, 4);
    PutField(Out, Comment, 30);
    Out += static_cast<char>(Genre);
    return Out;
}

std::string FixtureBytes(const std::string& Name) {
    return ReadBytes(std::string(CORVANE_FIXTURE_DIR) + "/" + Name);
}

// Unlike ReadBytes(), a file that cannot be opened gives an empty list and no exception.
std::vector<std::string> CorpusLines(const std::string& Name) {
    std::ifstream In(std::string(CORVANE_FIXTURE_DIR) + "/codepages/" + Name + ".txt");
    std::vector<std::string> Found;
    for (std::string Line; std::getline(In, Line);)
        if (!Line.empty())
            Found.push_back(Line);
    return Found;
}

TWriteProtect::TWriteProtect(const std::string& Path) : FPath(Path) {
    FImmutable = SetImmutable(Path, true);
    struct stat Info;
    FFolder = ::stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
    // A folder keeps its search right, so that its files can still be read.
    if (!FImmutable)
        ::chmod(Path.c_str(), FFolder ? 0555 : 0444);
}

// The mode found at the start is not kept: the fallback ends with 0755 or 0644 whatever was set
// before.
TWriteProtect::~TWriteProtect() {
    if (FImmutable)
        SetImmutable(FPath, false);
    else
        ::chmod(FPath.c_str(), FFolder ? 0755 : 0644);
}

std::string TWriteProtect::Why() const {
    // Neither O_CREAT nor O_TRUNC is given, so asking changes nothing. After a failed open no
    // other call comes before strerror, and errno is still the open's.
    const int File = ::open(FPath.c_str(), O_WRONLY);
    if (File >= 0) {
        ::close(File);
        return "";
    }
    return std::strerror(errno);
}

TFileSizeLimit::TFileSizeLimit(std::int64_t MaxBytes) {
    struct rlimit Limit;
    ::getrlimit(RLIMIT_FSIZE, &Limit);
    FOldSoft = Limit.rlim_cur;
    // Only the soft limit goes down. The hard one stays, so the destructor may raise the soft one
    // again without privilege.
    Limit.rlim_cur = static_cast<rlim_t>(MaxBytes);
    // Set before the limit takes hold, because by default this signal ends the process.
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &Limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

TFileSizeLimit::~TFileSizeLimit() {
    struct rlimit Limit;
    ::getrlimit(RLIMIT_FSIZE, &Limit);
    // The limit is lifted before the old handler returns, so no write meets that handler while the
    // limit is low.
    Limit.rlim_cur = static_cast<rlim_t>(FOldSoft);
    ::setrlimit(RLIMIT_FSIZE, &Limit);
    std::signal(SIGXFSZ, FOldHandler);
}

namespace {

bool SetFileRights(bool On) {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[2]{};
    if (::syscall(SYS_capget, &Header, Data) != 0)
        return false;
    // Version 3 spreads the capabilities over two 32-bit words. These are numbers 1 and 2, so both
    // fall in Data[0], as bits 2 and 4. Only the effective set changes; the permitted set keeps
    // them, which is what allows raising them again.
    for (const int Cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        auto& Effective = Data[Cap / 32].effective;
        const auto Bit = 1u << (Cap % 32);
        Effective = On ? (Effective | Bit) : (Effective & ~Bit);
    }
    return ::syscall(SYS_capset, &Header, Data) == 0;
}

} // namespace

TModesHoldForRoot::TModesHoldForRoot() {
    // True only when root really gave the rights up, so the destructor never raises what was not
    // dropped.
    FDropped = ::geteuid() == 0 && SetFileRights(false);
}

TModesHoldForRoot::~TModesHoldForRoot() {
    if (FDropped)
        SetFileRights(true);
}

TDeepFolders::TDeepFolders(const std::string& Root, const std::string& File)
    : FName(200, 'd'), FFile(File) {
    FFolders.push_back(::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string Path = Root;
    // Each level adds 201 bytes. With a Root of 20 bytes and a PATH_MAX of 4096, level 21 (4241
    // bytes) is the first too long and level 23 (4643) ends the loop, so several folders lie
    // beyond the limit.
    while (FFolders.back() >= 0 && Path.size() < PATH_MAX + 400) {
        if (::mkdirat(FFolders.back(), FName.c_str(), 0755) != 0)
            break;
        FFolders.push_back(
            ::openat(FFolders.back(), FName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        Path += "/" + FName;
        // Opened with a slash after it, as a search does.
        if (FirstTooLong.empty() && Path.size() + 1 >= PATH_MAX)
            FirstTooLong = Path;
        const int Made =
            ::openat(FFolders.back(), FFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (Made >= 0)
            ::close(Made);
    }
}

TDeepFolders::~TDeepFolders() {
    // From the deepest level up: a folder must lose its file before its parent's descriptor can
    // remove it. Entry 0 is Root, which is closed but not removed; the constructor always stores
    // it, so size() - 1 cannot wrap.
    for (std::size_t I = FFolders.size() - 1; I > 0; --I) {
        ::unlinkat(FFolders[I], FFile.c_str(), 0);
        ::close(FFolders[I]);
        ::unlinkat(FFolders[I - 1], FName.c_str(), AT_REMOVEDIR);
    }
    if (FFolders[0] >= 0)
        ::close(FFolders[0]);
}

std::string ID3v11Comment(std::string_view Text, unsigned char Track) {
    std::string Comment(Text.substr(0, 28));
    // One more than the 28 bytes kept, so even the longest text is followed by the zero byte that
    // marks an ID3v1.1 track. "short" gives 5 letters, 24 zeros and the track.
    Comment.resize(29, '\0');
    return Comment + static_cast<char>(Track);
}
