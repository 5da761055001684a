#include "journal/BatchJournal.h"
#include "door/FileHandle.h"
#include "door/SystemCalls.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

std::vector<std::string> TBatchJournal::ListNow() const {
    // A batch renames a file at most once, so each old name maps to one file.
    std::unordered_map<std::string, std::string> Moved;
    for (const TChange& Change : FChanges)
        if (Change.Entry.Kind == TJournalEntry::TKind::Rename && Change.State != TState::NotMade)
            Moved.emplace(Change.Entry.Path, Change.Entry.NewPath);
    std::vector<std::string> Paths = FBatch.ListBefore;
    for (std::string& Path : Paths)
        if (const auto Found = Moved.find(Path); Found != Moved.end())
            Path = Found->second;
    return Paths;
}

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TBatchJournal::TBatchJournal() = default;
TBatchJournal::~TBatchJournal() = default;

void TBatchJournal::KeepIn(const std::string& Folder) {
    FFile = Folder.empty() ? nullptr : std::make_unique<TJournalFile>(Folder);
    FKeepTakenBack = false;
}

void TBatchJournal::KeepAt(const std::string& Folder, const std::string& Name) {
    FFile = std::make_unique<TJournalFile>(Folder, Name);
    FKeepTakenBack = true;
}

TBatchJournal::TRecovery TBatchJournal::Recover() {
    TRecovery Recovery;
    if (!FFile)
        return Recovery;
    TJournalLoad Load = FFile->Load();
    switch (Load.Status) {
    case TJournalLoad::TStatus::None:
        return Recovery;
    case TJournalLoad::TStatus::Unreadable:
        Recovery.Unreadable = true;
        Recovery.Why = Load.Why;
        return Recovery;
    case TJournalLoad::TStatus::SetAside:
        Recovery.SetAside = true;
        Recovery.SetAsideAs = Load.SetAsideAs;
        Recovery.Why = Load.Why;
        return Recovery;
    case TJournalLoad::TStatus::Read:
        break;
    }
    FBatch = std::move(Load.Batch);
    FChanges.clear();
    for (TJournalEntry& Entry : Load.Entries)
        FChanges.push_back({std::move(Entry), TState::Pending});
    Recovery.Found = true;
    Recovery.Unfinished = !Load.Finished;
    FEndedOnDisk = Load.Finished;
    Recovery.CutShort = Load.CutShort;
    Recovery.Damaged = Load.Damaged;
    Recovery.Records = FChanges.size();
    if (Load.Finished && !Load.UndoBegun) {
        FChanged = Load.Changed;
    } else {
        // What a batch that died got done is read from the disk itself,
        // not from marks it may not have had the time to write.
        FChanged = static_cast<std::size_t>(
            std::count_if(FChanges.begin(), FChanges.end(), [](const TChange& Change) {
                const TOnDisk State = ReadOnDisk(Change.Entry);
                return State == TOnDisk::Changed || State == TOnDisk::Torn;
            }));
        if (!Load.Finished)
            Recovery.ChangedOnDisk = FChanged;
    }
    return Recovery;
}

void TBatchJournal::Begin(TBatchKind Kind, std::vector<std::string> ListBefore) {
    TJournalBatch Batch{Kind, NowMs(), std::move(ListBefore)};
    if (FFile)
        FFile->Create(Batch);
    FBatch = std::move(Batch);
    FEndedOnDisk = false;
    FChanges.clear();
    // A batch enters at most one change per listed file; growing the record
    // as it goes would copy it whole, at once, halfway through a large run.
    FChanges.reserve(FBatch.ListBefore.size());
    FChanged = 0;
}

std::size_t TBatchJournal::Enter(TJournalEntry Entry) {
    if (FFile)
        FFile->Add(Entry);
    FChanges.push_back({std::move(Entry), TState::Pending});
    return FChanges.size() - 1;
}

void TBatchJournal::MakeDurable() {
    if (FFile)
        FFile->MakeDurable();
}

void TBatchJournal::Settle(std::size_t Index, bool Made) {
    FChanges.at(Index).State = Made ? TState::Made : TState::NotMade;
    FChanged += Made;
    // The record on disk says so too: read back for an undo, it offers
    // nothing of a file the batch left as it was.
    if (!Made && FFile)
        FFile->Withdraw(Index);
}

void TBatchJournal::SettleAsTheDiskHolds(std::size_t Index) {
    TChange& Change = FChanges.at(Index);
    switch (ReadOnDisk(Change.Entry)) {
    case TOnDisk::AsBefore:
        Change.State = TState::NotMade;
        if (FFile)
            FFile->Withdraw(Index);
        return;
    case TOnDisk::Changed:
    case TOnDisk::Torn:
        Change.State = TState::Made;
        break;
    case TOnDisk::Other:
    case TOnDisk::Unreadable:
        break;
    }
    ++FChanged;
}

void TBatchJournal::Withdraw(std::size_t Index) {
    FChanges.at(Index).State = TState::NotMade;
    if (FFile)
        FFile->Withdraw(Index);
}

void TBatchJournal::Finish() {
    if (FFile)
        FFile->Finish(static_cast<std::uint32_t>(FChanged));
    FEndedOnDisk = true;
}

void TBatchJournal::Clear() {
    FBatch = {};
    FChanges.clear();
    FChanged = 0;
    if (FFile)
        FFile->Remove();
}

void TBatchJournal::Forget() {
    FFile.reset();
    FBatch = {};
    std::vector<TChange>().swap(FChanges);
    FChanged = 0;
    FEndedOnDisk = false;
}

TBatchJournal::TUndoCount TBatchJournal::Undo(const TGoOn& GoOn, const TProgress& Progress) {
    TUndoCount Count;
    if (FChanges.empty())
        return Count;
    // Should the undo be cut short, the next start counts from the disk
    // what is still in effect. At worst, without the mark, it offers what
    // is no longer so, and finds it so when asked.
    if (FFile && FEndedOnDisk)
        FFile->MarkUndoBegun();
    std::vector<TChange> Left;
    // In a history: what was taken back, to be made again by Redo.
    std::vector<TJournalEntry>& TakenBack = FTakenBack;
    TakenBack.clear();
    const std::size_t Changes = FChanges.size();
    // The last change first.
    auto ChangeAt = [&](std::size_t K) -> TChange& { return FChanges[Changes - 1 - K]; };
    TChunkWork Work;
    Work.Act = [&](std::size_t K) {
        const TChange& Change = ChangeAt(K);
        if (Change.State == TState::NotMade)
            return true;
        const TJournalEntry& Entry = Change.Entry;
        const TOnDisk State = ReadOnDisk(Entry);
        // Never made (the batch stopped or died before it), or put back
        // already: nothing to take back.
        if (State == TOnDisk::AsBefore && Change.State == TState::Pending)
            return true;
        std::string Why =
            State == TOnDisk::Unreadable ? SystemErrorText(errno) : "changed since the batch";
        const bool InEffect = State == TOnDisk::Changed || State == TOnDisk::Torn;
        // The time the write left, for Redo to give the file again.
        const TFileIdentity WriteLeft =
            FKeepTakenBack && Entry.Kind == TJournalEntry::TKind::TagWrite ? IdentityAt(Entry.Path)
                                                                           : TFileIdentity{};
        if (InEffect && TakeBack(Entry, Why, State)) {
            ++Count.Undone;
            if (FKeepTakenBack) {
                TakenBack.push_back(Entry);
                if (WriteLeft.Known()) {
                    TakenBack.back().LeftSec = WriteLeft.ModifiedSec;
                    TakenBack.back().LeftNsec = WriteLeft.ModifiedNsec;
                }
            }
            return true;
        }
        ++Count.Failed;
        const bool Renamed = Entry.Kind == TJournalEntry::TKind::Rename;
        Count.NotUndone.emplace_back(Renamed ? Entry.NewPath : Entry.Path, Why);
        Left.push_back(Change);
        return true;
    };
    const TChunkedRun Ran = RunInChunks(Changes, Work, GoOn, Progress);
    Count.Stopped = Ran.End == TChunkedRun::TEnd::Stopped;
    if (Ran.End == TChunkedRun::TEnd::Stopped) {
        // What the stop did not reach stays for the next undo, as it is; a
        // change read back from the disk after a crash is kept only while
        // the disk shows it made, as above.
        for (std::size_t K = Ran.At; K < Changes; ++K) {
            const TChange& Change = ChangeAt(K);
            if (Change.State == TState::NotMade ||
                (Change.State == TState::Pending && ReadOnDisk(Change.Entry) == TOnDisk::AsBefore))
                continue;
            Left.push_back(Change);
        }
    }
    std::reverse(Left.begin(), Left.end());
    // In the order the changes were made.
    std::reverse(TakenBack.begin(), TakenBack.end());
    FChanges = std::move(Left);
    FChanged = FChanges.size();
    if (!FFile)
        return Count;
    // What is left stays on disk for another try; a journal that cannot be
    // rewritten keeps every change, and those taken back read as such.
    const bool AllRenames = std::all_of(TakenBack.begin(), TakenBack.end(), [](const auto& Entry) {
        return Entry.Kind == TJournalEntry::TKind::Rename;
    });
    if (FChanges.empty() && FKeepTakenBack && AllRenames && TakenBack.size() == Changes &&
        FEndedOnDisk && FEarlier.empty()) {
        // Every change it holds was taken back, and a rename needs nothing
        // more to be made again: the journal stays as it is.
    } else if (FChanges.empty() && FKeepTakenBack) {
        // In a history the journal is kept with what was taken back, in the
        // order it was made, to make it again (a tag write with the time it
        // had left).
        try {
            std::vector<TJournalEntry> Entries = TakenBack;
            Entries.insert(Entries.end(), FEarlier.begin(), FEarlier.end());
            FFile->Create(FBatch, Entries);
            FFile->Finish(static_cast<std::uint32_t>(Entries.size()));
            FEndedOnDisk = true;
        } catch (const std::exception& Error) {
            Count.Unrecorded = Error.what();
        }
    } else if (FChanges.empty()) {
        if (!FFile->Remove())
            Count.Unrecorded = SystemErrorText(errno);
    } else {
        try {
            std::vector<TJournalEntry> Entries;
            for (const TChange& Change : FChanges)
                Entries.push_back(Change.Entry);
            FFile->Create(FBatch, Entries);
            FFile->Finish(static_cast<std::uint32_t>(FChanged));
            FEndedOnDisk = true;
        } catch (const std::exception& Error) {
            Count.Unrecorded = Error.what();
        }
    }
    return Count;
}

TBatchJournal::TUndoCount TBatchJournal::Redo(const TGoOn& GoOn, const TProgress& Progress) {
    TUndoCount Count;
    // Should the program die halfway, the next start reads from the disk
    // which of the changes are in effect.
    if (FFile && !FFile->MarkUndoBegun()) {
        Count.Unrecorded = SystemErrorText(errno);
        return Count;
    }
    FEndedOnDisk = true;
    TChunkWork Work;
    std::size_t Made = 0;
    Work.Act = [&](std::size_t I) {
        TChange& Change = FChanges[I];
        std::string Why;
        // One in effect already is part of the change, not made again.
        const bool AlreadyMade = ReadOnDisk(Change.Entry) == TOnDisk::Changed;
        if (AlreadyMade || MakeAgain(Change.Entry, Why)) {
            Change.State = TState::Made;
            ++Made;
            Count.Undone += !AlreadyMade;
        } else {
            ++Count.Failed;
            Count.NotUndone.emplace_back(Change.Entry.Path, Why);
        }
        return true;
    };
    const TChunkedRun Ran = RunInChunks(FChanges.size(), Work, GoOn, Progress);
    Count.Stopped = Ran.End == TChunkedRun::TEnd::Stopped;
    // What was not made again (refused, or not reached) is as before.
    for (TChange& Change : FChanges)
        if (Change.State != TState::Made)
            Change.State = TState::NotMade;
    FChanged = Made;
    return Count;
}
