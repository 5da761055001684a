#include "journal/History.h"

#include "door/SystemCalls.h"
#include "journal/JournalFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>

namespace {

const char* const LegacyJournal = "last-batch.journal";

const char* SuffixOf(THistory::TState State) {
    switch (State) {
    case THistory::TState::Stuck:
        return ".stuck";
    case THistory::TState::TakenBack:
        return ".undone";
    case THistory::TState::InEffect:
        break;
    }
    return ".journal";
}

// A journal's name split: "<window>-<place><suffix>".
struct TJournalName {
    std::string Window;
    std::string Name; // without the suffix
    THistory::TState State = THistory::TState::InEffect;
};

bool IsWindowName(std::string_view Text) {
    return Text.size() > 1 && Text.front() == 'w' &&
           std::all_of(Text.begin() + 1, Text.end(),
                       [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); });
}

bool ReadJournalName(std::string_view File, TJournalName& Out) {
    for (const THistory::TState State :
         {THistory::TState::InEffect, THistory::TState::Stuck, THistory::TState::TakenBack}) {
        const std::string_view Suffix = SuffixOf(State);
        if (File.size() <= Suffix.size() || !File.ends_with(Suffix))
            continue;
        const std::string_view Name = File.substr(0, File.size() - Suffix.size());
        const std::size_t Dash = Name.find('-');
        if (Dash == std::string_view::npos || !IsWindowName(Name.substr(0, Dash)))
            return false;
        const std::string_view Place = Name.substr(Dash + 1);
        if (Place.empty() ||
            !std::all_of(Place.begin(), Place.end(), [](char C) { return C >= '0' && C <= '9'; }))
            return false;
        Out = {std::string(Name.substr(0, Dash)), std::string(Name), State};
        return true;
    }
    return false;
}

std::string NewWindowName() {
    std::random_device Random;
    const std::uint64_t Number = (std::uint64_t{Random()} << 32) ^ Random();
    char Text[24];
    std::snprintf(Text, sizeof Text, "w%016llx", static_cast<unsigned long long>(Number));
    return Text;
}

std::int64_t SizeOf(const std::string& Path) {
    struct stat Info;
    return Door::StatAt(AT_FDCWD, Path.c_str(), Info, AT_SYMLINK_NOFOLLOW) == 0 ? Info.st_size : 0;
}

std::vector<std::string> NamesIn(const std::string& Folder) {
    std::vector<std::string> Names;
    DIR* Listing = Door::OpenDir(Folder.c_str());
    if (!Listing)
        return Names;
    while (const dirent* Entry = Door::ReadDir(Listing))
        Names.emplace_back(Entry->d_name);
    Door::CloseDir(Listing);
    return Names;
}

} // namespace

THistory::THistory() = default;

THistory::~THistory() {
    if (FLock < 0)
        return;
    // Unlinked while it is held: a window that opens it now finds it gone
    // or locked, never free and in use.
    Door::Unlink((FFolder + "/" + FWindow + ".lock").c_str());
    Door::Close(FLock);
}

std::vector<THistory::TNote> THistory::Open(const std::string& Folder) {
    std::vector<TNote> Notes;
    FFolder = Folder;
    FWindow = NewWindowName();
    if (!PrepareStateFolder(Folder).empty())
        return Notes;
    const std::string Lock = Folder + "/" + FWindow + ".lock";
    FLock = Door::Open(Lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (FLock >= 0 && Door::FLock(FLock, LOCK_EX | LOCK_NB) != 0) {
        Door::Close(FLock);
        FLock = -1;
    }
    TakeOver(Notes);
    KeepWithinLimits();
    return Notes;
}

void THistory::TakeOver(std::vector<TNote>& Notes) {
    std::map<std::string, std::vector<TJournalName>> ByWindow;
    std::vector<std::string> Locks;
    bool Legacy = false;
    for (const std::string& File : NamesIn(FFolder)) {
        TJournalName Name;
        if (ReadJournalName(File, Name))
            ByWindow[Name.Window].push_back(Name);
        else if (File.ends_with(".lock") && IsWindowName(File.substr(0, File.size() - 5)))
            Locks.push_back(File.substr(0, File.size() - 5));
        else if (File == LegacyJournal)
            Legacy = true;
    }
    for (const std::string& Window : Locks)
        ByWindow.try_emplace(Window);

    struct TFound {
        std::string File;
        TChange Change;
        std::string Window;
        unsigned long long Place = 0; // the window's own count of its changes
    };
    std::vector<TFound> Found;
    // The journals of this window's own earlier life, and of windows gone.
    auto Consider = [&](const std::string& File, const std::string& Name, TState State,
                        const std::string& Window, unsigned long long Place) {
        TBatchJournal Journal;
        Journal.KeepAt(FFolder, File);
        const TBatchJournal::TRecovery Recovery = Journal.Recover();
        if (Recovery.Unreadable || Recovery.SetAside || Recovery.Damaged || Recovery.CutShort ||
            (Recovery.Found && Recovery.Unfinished))
            Notes.push_back(
                {Recovery, Journal.Kind(), Journal.StartedMs(), Journal.ListBefore().size()});
        if (!Recovery.Found)
            return;
        TChange Change;
        Change.Name = Name;
        Change.Kind = Journal.Kind();
        Change.StartedMs = Journal.StartedMs();
        Change.State = State;
        Change.Files = State == TState::TakenBack ? Recovery.Records : Journal.ChangeCount();
        Found.push_back({File, Change, Window, Place});
    };
    for (const auto& [Window, Journals] : ByWindow) {
        if (Window == FWindow)
            continue;
        const std::string LockPath = FFolder + "/" + Window + ".lock";
        const int Fd = Door::Open(LockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (Fd < 0 && errno != ENOENT)
            continue; // cannot tell whether it lives: left alone
        if (Fd >= 0 && Door::FLock(Fd, LOCK_EX | LOCK_NB) != 0) {
            Door::Close(Fd);
            continue; // a window that lives
        }
        for (const TJournalName& Name : Journals)
            Consider(Name.Name + SuffixOf(Name.State), Name.Name, Name.State, Window,
                     std::strtoull(Name.Name.c_str() + Window.size() + 1, nullptr, 10));
        if (Fd >= 0) {
            Door::Unlink(LockPath.c_str());
            Door::Close(Fd);
        }
    }
    if (Legacy)
        Consider(LegacyJournal, LegacyJournal, TState::InEffect, std::string(), 0);

    // Two changes of one window may start in the same millisecond: its own
    // count of them tells their order then, not the folder's listing.
    std::sort(Found.begin(), Found.end(), [](const TFound& A, const TFound& B) {
        return std::tie(A.Change.StartedMs, A.Window, A.Place) <
               std::tie(B.Change.StartedMs, B.Window, B.Place);
    });
    bool Renamed = false;
    for (TFound& Taken : Found) {
        const std::string From = FFolder + "/" + Taken.File;
        // A change that changed nothing, or whose changes are all gone, is
        // no change to keep.
        if (Taken.Change.Files == 0) {
            Door::Unlink(From.c_str());
            Door::Unlink((FFolder + "/" + Taken.Change.Name + ".part").c_str());
            continue;
        }
        char Place[16];
        std::snprintf(Place, sizeof Place, "%06u", FNextPlace);
        TChange Change = Taken.Change;
        Change.Name = FWindow + "-" + Place;
        // Another window made at the same moment may take it first.
        if (Door::RenameAt2(From.c_str(), (FFolder + "/" + FileName(Change)).c_str(),
                            RENAME_NOREPLACE) != 0)
            continue;
        Renamed = true;
        ++FNextPlace;
        if (Taken.Change.State == TState::InEffect)
            Door::RenameAt2((FFolder + "/" + Taken.Change.Name + ".part").c_str(),
                            (FFolder + "/" + Change.Name + ".part").c_str(), RENAME_NOREPLACE);
        Change.Bytes = SizeOf(FFolder + "/" + FileName(Change));
        FChanges.push_back(std::move(Change));
    }
    if (Renamed)
        SyncFolder(FFolder);
    // A change made after one was taken back (a window that died before
    // its change ended) leaves nothing to make again.
    for (std::size_t I = FChanges.size(); I-- > 0;) {
        if (FChanges[I].State == TState::TakenBack)
            continue;
        for (std::size_t Older = I; Older-- > 0;)
            if (FChanges[Older].State == TState::TakenBack)
                Forget(Older);
        break;
    }
}

std::string THistory::FileName(const TChange& Change) const {
    return Change.Name + SuffixOf(Change.State);
}

void THistory::BeginChange(TBatchJournal& Journal) {
    if (FFolder.empty())
        return;
    char Place[16];
    std::snprintf(Place, sizeof Place, "%06u", FNextPlace++);
    FOpenName = FWindow + "-" + Place;
    Journal.KeepAt(FFolder, FOpenName + ".journal");
}

void THistory::EndChange(const TBatchJournal& Journal) {
    if (FOpenName.empty())
        return;
    const std::string Path = FFolder + "/" + FOpenName + ".journal";
    if (!Journal.HasChanges()) {
        Door::Unlink(Path.c_str());
        FOpenName.clear();
        return;
    }
    // A new change: what was taken back can no longer be made again.
    for (std::size_t I = FChanges.size(); I-- > 0;)
        if (FChanges[I].State == TState::TakenBack)
            Forget(I);
    TChange Change;
    Change.Name = FOpenName;
    Change.Kind = Journal.Kind();
    Change.StartedMs = Journal.StartedMs();
    Change.Files = Journal.ChangeCount();
    Change.Bytes = SizeOf(Path);
    FChanges.push_back(std::move(Change));
    FOpenName.clear();
    KeepWithinLimits();
}

int THistory::NextUndo() const {
    for (std::size_t I = FChanges.size(); I-- > 0;)
        if (FChanges[I].State == TState::InEffect)
            return static_cast<int>(I);
    return -1;
}

int THistory::NextRedo() const {
    for (std::size_t I = 0; I < FChanges.size(); ++I)
        if (FChanges[I].State == TState::TakenBack)
            return static_cast<int>(I);
    return -1;
}

bool THistory::SetState(TChange& Change, TState State) {
    if (Change.State == State)
        return true;
    const std::string From = FFolder + "/" + FileName(Change);
    TChange After = Change;
    After.State = State;
    if (Door::RenameAt2(From.c_str(), (FFolder + "/" + FileName(After)).c_str(),
                        RENAME_NOREPLACE) != 0)
        return false;
    SyncFolder(FFolder);
    Change.State = State;
    return true;
}

std::vector<TJournalEntry> THistory::TakenBackPart(const TChange& Change) const {
    std::vector<TJournalEntry> Entries;
    TBatchJournal Part;
    Part.KeepAt(FFolder, Change.Name + ".part");
    if (!Part.Recover().Found)
        return Entries;
    for (std::size_t I = 0; I < Part.EntryCount(); ++I)
        Entries.push_back(Part.Entry(I));
    return Entries;
}

void THistory::Forget(std::size_t Index) {
    Door::Unlink((FFolder + "/" + FChanges[Index].Name + ".part").c_str());
    Door::Unlink((FFolder + "/" + FileName(FChanges[Index])).c_str());
    FChanges.erase(FChanges.begin() + static_cast<std::ptrdiff_t>(Index));
}

void THistory::KeepWithinLimits() {
    auto Bytes = [this] {
        std::int64_t Sum = 0;
        for (const TChange& Change : FChanges)
            Sum += Change.Bytes;
        return Sum;
    };
    // The newest change stays whatever its size: the batch just run can
    // always be taken back.
    while (FChanges.size() > 1 && (FChanges.size() > MostChanges || Bytes() > MostBytes))
        Forget(0);
}

bool THistory::ReadChange(int Index, TBatchJournal& Journal, TBatchJournal::TUndoCount& Count) {
    Journal.KeepAt(FFolder, FileName(FChanges.at(static_cast<std::size_t>(Index))));
    const TBatchJournal::TRecovery Recovery = Journal.Recover();
    if (Recovery.Found)
        return true;
    Count.Unrecorded = Recovery.Why.empty() ? "it is gone" : Recovery.Why;
    // Gone, or set aside: nothing of it is left to act on. One the disk
    // would not give stays for another try.
    if (!Recovery.Unreadable)
        FChanges.erase(FChanges.begin() + Index);
    return false;
}

TBatchJournal::TUndoCount THistory::Undo(int Index, std::vector<std::string>& ListAfter,
                                         const TGoOn& GoOn, const TProgress& Progress) {
    TBatchJournal::TUndoCount Count;
    TChange& Change = FChanges.at(static_cast<std::size_t>(Index));
    TBatchJournal Journal;
    if (!ReadChange(Index, Journal, Count))
        return Count;
    const std::string Part = FFolder + "/" + Change.Name + ".part";
    const std::vector<TJournalEntry> EarlierPart = TakenBackPart(Change);
    const std::size_t Earlier = EarlierPart.size();
    Journal.TakenBackBefore(EarlierPart);
    Count = Journal.Undo(GoOn, Progress);
    ListAfter = Journal.ListNow();
    if (Count.Stopped && Count.Failed == 0 && !Journal.TakenBack().empty()) {
        // Stopped: what it took back so far is kept for Redo, with what
        // earlier stopped undos of the change took back.
        std::vector<TJournalEntry> Entries = Journal.TakenBack();
        Entries.insert(Entries.end(), EarlierPart.begin(), EarlierPart.end());
        try {
            TJournalFile File(FFolder, Change.Name + ".part");
            File.Create(Journal.Batch(), Entries);
            File.Finish(static_cast<std::uint32_t>(Entries.size()));
        } catch (const std::exception&) {
            // Without it Redo makes again only what the last undo took back.
        }
    } else {
        Door::Unlink(Part.c_str());
    }
    if (Count.Whole() && Count.Unrecorded.empty()) {
        Change.Files = static_cast<std::size_t>(Count.Undone) + Earlier;
        if (Count.Undone == 0 || !SetState(Change, TState::TakenBack))
            Forget(static_cast<std::size_t>(Index));
        return Count;
    }
    if (Count.Whole()) {
        // Taken back, but its record could not be rewritten: never made again.
        Forget(static_cast<std::size_t>(Index));
        return Count;
    }
    Change.Files = Journal.ChangeCount();
    Change.Bytes = SizeOf(FFolder + "/" + FileName(Change));
    // Stopped, it stays in effect for the next Ctrl+Z to go on with; with
    // files it could not take back, Ctrl+Z goes on past it.
    if (!Count.Stopped)
        SetState(Change, TState::Stuck);
    return Count;
}

TBatchJournal::TUndoCount THistory::Redo(int Index, std::vector<std::string>& ListAfter,
                                         const TGoOn& GoOn, const TProgress& Progress) {
    TBatchJournal::TUndoCount Count;
    TChange& Change = FChanges.at(static_cast<std::size_t>(Index));
    // In effect before any file changes: should the program die halfway,
    // the next start counts from the disk what was made again.
    if (!SetState(Change, TState::InEffect)) {
        Count.Unrecorded = SystemErrorText(errno);
        return Count;
    }
    TBatchJournal Journal;
    if (!ReadChange(Index, Journal, Count))
        return Count;
    Count = Journal.Redo(GoOn, Progress);
    ListAfter = Journal.ListNow();
    Change.Files = Journal.ChangeCount();
    Change.Bytes = SizeOf(FFolder + "/" + FileName(Change));
    if (Change.Files == 0)
        SetState(Change, TState::TakenBack);
    return Count;
}
