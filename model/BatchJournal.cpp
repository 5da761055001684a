/*
 * Keeps a record of each disk change in a batch and takes the batch back from those records. The
 * Add methods store where a file was left and a hash of its tag; Undo walks the records and lets
 * UndoOne compare file and record before it changes anything. Begin has to come before a batch's
 * first Add, since it drops the earlier records.
 */
#include "BatchJournal.h"

#include "FileAccess.h"

#include <unordered_map>

// Without the string objects there remain the 128-byte record, a size, a hash and the kind: about
// 152 bytes with padding.
static_assert(sizeof(TBatchJournal::TChange) - 2 * sizeof(std::string) <= 200,
              "an undo must cost at most 200 bytes per changed file beyond its paths");

namespace {

// A change check, not a defence against anyone: FNV-1a over the 128 bytes.
std::uint64_t HashRecord(const TID3v1Tag& Tag) {
    const auto* Bytes = reinterpret_cast<const unsigned char*>(&Tag);
    std::uint64_t Hash = 14695981039346656037ull;
    for (std::size_t I = 0; I < sizeof Tag; ++I)
        Hash = (Hash ^ Bytes[I]) * 1099511628211ull;
    return Hash;
}

} // namespace

void TBatchJournal::Begin(std::vector<std::string> ListBefore) {
    FListBefore = std::move(ListBefore);
    FChanges.clear();
}

void TBatchJournal::Clear() {
    FListBefore.clear();
    FChanges.clear();
}

void TBatchJournal::AddRename(const std::string& OldPath, const std::string& NewPath,
                              const TID3v1Tag& Tag) {
    // The tag as read stands for the file: a rename costs no look at the disk
    // beyond the rename itself, and a file whose tag has changed since is
    // recognised at undo.
    FChanges.push_back({NewPath, OldPath, TKind::Renamed, 0, HashRecord(Tag), EmptyID3v1Tag()});
}

void TBatchJournal::AddTagSave(const std::string& Path, const TTagSave& Save,
                               const TID3v1Tag& Written) {
    const bool Appended = Save.Kind == TTagWrite::Appended;
    // Undo compares the file with this size: appending to 1000 bytes leaves 1128, overwriting
    // leaves 1000.
    const std::int64_t Size =
        Appended ? Save.OldSize + static_cast<std::int64_t>(ID3v1TagSize) : Save.OldSize;
    FChanges.push_back({Path,
                        {},
                        Appended ? TKind::Appended : TKind::Overwritten,
                        Size,
                        HashRecord(StampedID3v1Tag(Written)),
                        Save.Replaced});
}

bool TBatchJournal::UndoOne(const TChange& Change) {
    if (Change.Kind == TKind::Renamed) {
        TID3v1Tag Now;
        ReadID3v1Tag(Change.Path, Now);
        return HashRecord(Now) == Change.LeftHash && RenameNoReplace(Change.Path, Change.OldPath);
    }
    TFileHandle File;
    TID3v1Tag Last;
    // The order matters: the read offset is worked out only after the size has proved to be at
    // least 128, so it cannot be negative. A size of 1128 reads at 1000.
    if (!File.OpenForReadingAndWriting(Change.Path) || File.Size() != Change.Size ||
        Change.Size < static_cast<std::int64_t>(ID3v1TagSize) ||
        File.ReadAt(&Last, sizeof Last, Change.Size - ID3v1TagSize) !=
            static_cast<std::int64_t>(sizeof Last) ||
        HashRecord(Last) != Change.LeftHash)
        return false;
    if (Change.Kind == TKind::Appended)
        return File.Truncate(Change.Size - ID3v1TagSize) && File.Close();
    return File.WriteAllAt(&Change.Replaced, sizeof Change.Replaced, Change.Size - ID3v1TagSize) &&
           File.Close();
}

TBatchJournal::TUndoCount TBatchJournal::Undo(const std::function<void()>& Step) {
    TUndoCount Count;
    // A batch renames a file at most once, so each old name maps to one file.
    std::unordered_map<std::string, std::string> StillMoved;
    // Backwards, because a later change may hold a name that an earlier one needs: after A to B
    // and C to A, A must return to C before B can return to A.
    for (auto It = FChanges.rbegin(); It != FChanges.rend(); ++It) {
        const bool Undone = UndoOne(*It);
        ++(Undone ? Count.Undone : Count.Failed);
        if (!Undone && It->Kind == TKind::Renamed)
            StillMoved.emplace(It->OldPath, It->Path);
        if (Step)
            Step();
    }
    for (std::string& Path : FListBefore)
        if (const auto Found = StillMoved.find(Path); Found != StillMoved.end())
            Path = Found->second;
    FChanges.clear();
    return Count;
}
