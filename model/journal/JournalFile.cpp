#include "journal/JournalFile.h"

#include "CorvaneError.h"
#include "door/Directories.h"
#include "door/FileHandle.h"
#include "door/SystemCalls.h"
#include "journal/JournalFormat.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than any batch writes (a million files with paths of a few
// hundred bytes write a few hundred megabytes): a larger file is no journal
// of ours, and is not read into memory at all.
constexpr std::int64_t LargestJournal = std::int64_t{2} << 30;

bool WriteAll(int Fd, std::string_view Bytes) {
    while (!Bytes.empty()) {
        const ssize_t Done = Door::Write(Fd, Bytes.data(), Bytes.size());
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0) {
            if (Done == 0)
                errno = ENOSPC;
            return false;
        }
        Bytes.remove_prefix(static_cast<std::size_t>(Done));
    }
    return true;
}

// Makes Folder and the folders above it that are missing; true when it
// made any, since their names must then be made durable too. Error is the
// first failure: the folders below one that could not be made fail only
// for want of it.
bool MakeFolders(const std::string& Folder, int& Error) {
    bool Made = false;
    Error = 0;
    for (std::size_t Slash = Folder.find('/', 1);; Slash = Folder.find('/', Slash + 1)) {
        const std::string Part = Folder.substr(0, Slash);
        if (Door::MkDir(Part.c_str(), 0700) == 0)
            Made = true;
        else if (errno != EEXIST && Error == 0)
            Error = errno;
        if (Slash == std::string::npos)
            break;
    }
    if (Error == 0 || IsDirectory(Folder))
        Error = 0;
    return Made;
}

// Why Folder may not hold the journal, or "" when it may. The journal is
// written and acted on as Corvane's own: through a link in the folder's
// place, in another user's folder or in one that others may write in, a
// file of theirs could be written over or taken for a journal.
std::string Unsafe(const std::string& Folder) {
    errno = 0;
    struct stat Info;
    if (Door::StatAt(AT_FDCWD, Folder.c_str(), Info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int Error = errno;
        std::string Why = SystemErrorText(Error);
        errno = Error; // ENOENT: no folder yet
        return Why;
    }
    if (S_ISLNK(Info.st_mode))
        return "it is a link";
    if (!S_ISDIR(Info.st_mode))
        return "it is not a folder";
    if (Info.st_uid != ::geteuid())
        return "it belongs to another user";
    if ((Info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "others may write in it";
    return {};
}

// Creates Path for writing, never through a link and never over a file
// that is there: one left by a run that died, or put there by another
// program, goes first (a link goes itself, not what it names).
int CreateFresh(const std::string& Path) {
    const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const int Fd = Door::Open(Path.c_str(), Flags, 0600);
    if (Fd >= 0 || errno != EEXIST)
        return Fd;
    if (Door::Unlink(Path.c_str()) != 0 && errno != ENOENT)
        return -1;
    return Door::Open(Path.c_str(), Flags, 0600);
}

// The folder part of an absolute path, as written: what follows the last "/".
std::string_view FolderOf(std::string_view Path) {
    return Path.substr(0, Path.rfind('/') + 1);
}

// Why a journal that reads whole must still not be acted on, or "" when it
// may: a batch lists absolute paths, renames a file within its folder, and
// writes a tag over the last 128 bytes of a file that has them. A journal
// another program made could otherwise send Undo to any file.
std::string Nonsense(const TJournalLoad& Load) {
    // Absolute, and no part empty, "." or "..".
    auto Absolute = [](std::string_view Path) {
        if (Path.size() < 2 || Path.front() != '/')
            return false;
        for (std::size_t Start = 1; Start <= Path.size();) {
            std::size_t End = Path.find('/', Start);
            if (End == std::string_view::npos)
                End = Path.size();
            const std::string_view Part = Path.substr(Start, End - Start);
            if (Part.empty() || Part == "." || Part == "..")
                return false;
            Start = End + 1;
        }
        return true;
    };
    for (const std::string& Path : Load.Batch.ListBefore)
        if (!Absolute(Path))
            return "it lists a path that is not absolute and plain";
    for (const TJournalEntry& Entry : Load.Entries) {
        if (!Absolute(Entry.Path))
            return "it names a file by a path that is not absolute and plain";
        switch (Entry.Kind) {
        case TJournalEntry::TKind::Rename:
            if (!Absolute(Entry.NewPath))
                return "it names a file by a path that is not absolute and plain";
            if (FolderOf(Entry.Path) != FolderOf(Entry.NewPath))
                return "it moves a file to another folder";
            break;
        case TJournalEntry::TKind::TagWrite:
            if (Entry.Identity.Size < 0 ||
                (!Entry.Appended && Entry.Identity.Size < static_cast<std::int64_t>(ID3v1TagSize)))
                return "it writes over a tag a file of its size cannot hold";
            break;
        }
    }
    return {};
}

} // namespace

bool SyncFolder(const std::string& Folder) {
    const int Fd = Door::Open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    if (Door::FSync(Fd) != 0) {
        const int Error = errno;
        Door::Close(Fd);
        errno = Error;
        return false;
    }
    return Door::Close(Fd) == 0;
}

std::string PrepareStateFolder(const std::string& Folder, bool* MadeAny) {
    int Error = 0;
    const bool Made = MakeFolders(Folder, Error);
    if (MadeAny)
        *MadeAny = Made;
    if (Error != 0)
        return SystemErrorText(Error);
    return Unsafe(Folder);
}

TJournalFile::TJournalFile(std::string Folder, std::string Name)
    : FFolder(std::move(Folder)), FName(std::move(Name)) {}

TJournalFile::~TJournalFile() {
    Close();
}

std::string TJournalFile::Path() const {
    return FFolder + "/" + FName;
}

void TJournalFile::Close() {
    if (FFd >= 0)
        Door::Close(FFd);
    FFd = -1;
    FPending.clear();
}

void TJournalFile::Throw(int Error) const {
    Refuse(SystemErrorText(Error));
}

void TJournalFile::Refuse(const std::string& Why) const {
    throw TCorvaneError("The record of this batch cannot be kept in \"" + FFolder + "\": " + Why);
}

void TJournalFile::Create(const TJournalBatch& Batch, const std::vector<TJournalEntry>& Entries) {
    Close();
    int Error = 0;
    const bool MadeFolders = MakeFolders(FFolder, Error);
    if (Error != 0)
        Throw(Error);
    if (const std::string Why = Unsafe(FFolder); !Why.empty())
        Refuse(Why);
    const std::string Fresh = Path() + ".new";
    const int Fd = CreateFresh(Fresh);
    if (Fd < 0)
        Throw(errno);
    std::string Bytes = JournalFormat::Start();
    JournalFormat::AppendBatch(Bytes, Batch);
    for (const TJournalEntry& Entry : Entries)
        JournalFormat::AppendEntry(Bytes, Entry);
    // The batch is on the disk before its journal takes the last one's
    // place, and the new name is on the disk before any file is changed.
    const bool Written = WriteAll(Fd, Bytes) && Door::FDataSync(Fd) == 0;
    if (!Written || Door::RenameAt2(Fresh.c_str(), Path().c_str(), 0) != 0) {
        Error = errno;
        Door::Close(Fd);
        Door::Unlink(Fresh.c_str());
        Throw(Error);
    }
    if (!SyncFolder(FFolder) ||
        (MadeFolders && !SyncFolder(FFolder.substr(0, FFolder.rfind('/') + 1)))) {
        Error = errno;
        Door::Close(Fd);
        Throw(Error);
    }
    FFd = Fd;
}

void TJournalFile::Add(const TJournalEntry& Entry) {
    JournalFormat::AppendEntry(FPending, Entry);
}

void TJournalFile::Withdraw(std::size_t Index) {
    JournalFormat::AppendWithdrawal(FPending, static_cast<std::uint32_t>(Index));
}

void TJournalFile::MakeDurable() {
    if (FPending.empty())
        return;
    if (FFd < 0)
        Throw(EBADF);
    const bool Done = WriteAll(FFd, FPending) && Door::FDataSync(FFd) == 0;
    FPending.clear();
    if (!Done)
        Throw(errno);
}

void TJournalFile::Finish(std::uint32_t Changed) {
    if (FFd < 0)
        return;
    JournalFormat::AppendEnd(FPending, Changed);
    WriteAll(FFd, FPending);
    Close();
}

bool TJournalFile::MarkUndoBegun() {
    if (!Unsafe(FFolder).empty())
        return false;
    const int Fd = Door::Open(Path().c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        return false;
    std::string Mark;
    JournalFormat::AppendUndoBegun(Mark);
    const bool Done = WriteAll(Fd, Mark) && Door::FDataSync(Fd) == 0;
    return Door::Close(Fd) == 0 && Done;
}

bool TJournalFile::Remove() {
    Close();
    return Door::Unlink(Path().c_str()) == 0 || errno == ENOENT;
}

TJournalLoad TJournalFile::Load() const {
    TJournalLoad Load;
    TFileHandle File;
    std::string Bytes;
    // Nothing is read through a folder that is not Corvane's own; it stays
    // as it is, for the next start.
    if (const std::string Why = Unsafe(FFolder); !Why.empty()) {
        if (errno == ENOENT)
            return Load;
        Load.Status = TJournalLoad::TStatus::Unreadable;
        Load.Why = "\"" + FFolder + "\": " + Why;
        return Load;
    }
    // A journal the disk will not give now may read at the next start: it
    // stays where it is. A link in its place is no journal of ours.
    if (!File.OpenForReadingNoLink(Path())) {
        if (errno == ELOOP) {
            Load.Why = "it is a link";
            SetAside(Load);
        } else if (errno != ENOENT) {
            Load.Status = TJournalLoad::TStatus::Unreadable;
            Load.Why = SystemErrorText(errno);
        }
        return Load;
    }
    if (File.Size() > LargestJournal) {
        File.Close();
        Load.Why = "it is larger than any batch writes";
        SetAside(Load);
        return Load;
    }
    try {
        Bytes.resize(static_cast<std::size_t>(File.Size()));
    } catch (const std::bad_alloc&) {
        Load.Status = TJournalLoad::TStatus::Unreadable;
        Load.Why = "there is not enough memory to read it";
        return Load;
    }
    if (!Bytes.empty() && !File.ReadAllAt(Bytes.data(), Bytes.size(), 0)) {
        Load.Status = TJournalLoad::TStatus::Unreadable;
        Load.Why = SystemErrorText(errno);
        return Load;
    }
    File.Close();
    JournalFormat::Parse(Bytes, Load);
    if (Load.Status == TJournalLoad::TStatus::Read) {
        Load.Why = Nonsense(Load);
        if (Load.Why.empty())
            return Load;
    }
    SetAside(Load);
    return Load;
}

void TJournalFile::SetAside(TJournalLoad& Load) const {
    // Never acted on, never deleted: out of the way, where it can be looked at.
    Load.Status = TJournalLoad::TStatus::SetAside;
    for (int N = 0; N < 100 && Load.SetAsideAs.empty(); ++N) {
        const std::string Aside =
            Path() + ".unreadable" + (N == 0 ? std::string() : "." + std::to_string(N));
        if (Door::RenameAt2(Path().c_str(), Aside.c_str(), RENAME_NOREPLACE) == 0)
            Load.SetAsideAs = Aside;
        else if (errno != EEXIST)
            break;
    }
}

std::string DefaultJournalFolder() {
    const char* State = std::getenv("XDG_STATE_HOME");
    if (State && State[0] == '/')
        return std::string(State) + "/corvane";
    const char* Home = std::getenv("HOME");
    if (!Home || Home[0] != '/') {
        const passwd* User = ::getpwuid(::getuid());
        Home = User ? User->pw_dir : "/tmp";
    }
    return std::string(Home) + "/.local/state/corvane";
}
