#include "journal/JournalEntry.h"

#include "door/FileHandle.h"
#include "door/RenameNoReplace.h"
#include "door/SystemCalls.h"
#include "tags/TagWriter.h"

#include <cerrno>
#include <cstring>

namespace {

const char* const ChangedSince = "changed since the batch";

TOnDisk FromEnd(TEndState State) {
    switch (State) {
    case TEndState::New:
        return TOnDisk::Changed;
    case TEndState::Old:
        return TOnDisk::AsBefore;
    case TEndState::Torn:
        return TOnDisk::Torn;
    case TEndState::Unreadable:
        return TOnDisk::Unreadable;
    case TEndState::Other:
        break;
    }
    return TOnDisk::Other;
}

// Whether a failed look at a file says it is not there, rather than that
// it could not be looked at.
bool Absent(int Error) {
    return Error == ENOENT || Error == ENOTDIR || Error == EINVAL;
}

// Whether the file Now is the one Entry changed: by device and inode, or,
// on a disk whose numbers do not outlive a mount, by what it holds (the
// end the change wrote or found, read next) and, As it was, by its size and
// time. Such a disk keeps a time to two seconds (FAT) or ten milliseconds
// (exFAT), and its driver may tell it finer until the disk is mounted anew.
bool IsTheFile(const TFileIdentity& Now, const TJournalEntry& Entry, bool AsItWas) {
    if (Entry.Rules == TNameRules::Posix)
        return AsItWas ? Now.Unchanged(Entry.Identity) : Now.SameFile(Entry.Identity);
    const TFileIdentity& Was = Entry.Identity;
    const std::int64_t Apart = Now.ModifiedSec - Was.ModifiedSec;
    return Now.IsRegular() && (!AsItWas || (Now.Size == Was.Size && Apart >= -2 && Apart <= 2));
}

TOnDisk ReadTagWrite(const TJournalEntry& Entry) {
    TFileHandle File;
    if (!File.OpenForReading(Entry.Path))
        return Absent(errno) ? TOnDisk::Other : TOnDisk::Unreadable;
    if (!IsTheFile(File.Identity(), Entry, false))
        return TOnDisk::Other;
    return FromEnd(
        ReadEndState(File, Entry.Identity.Size, Entry.Appended, Entry.OldEnd, Entry.NewTag));
}

bool Fail(std::string& Why, std::string Text) {
    Why = std::move(Text);
    return false;
}

bool TakeBackRename(const TJournalEntry& Entry, std::string& Why) {
    if (RenameNoReplace(Entry.NewPath, Entry.Path, Entry.Rules))
        return true;
    const int Error = errno;
    // A failure the call itself cannot vouch for is read back.
    if (Error != EEXIST && ReadOnDisk(Entry) == TOnDisk::AsBefore)
        return true;
    return Fail(Why, Error == EEXIST ? "its old name is taken" : SystemErrorText(Error));
}

bool TakeBackTagWrite(const TJournalEntry& Entry, std::string& Why) {
    TFileHandle File;
    if (!File.OpenForReadingAndWriting(Entry.Path))
        return Fail(Why, errno == ENOENT ? "it is gone" : SystemErrorText(errno));
    if (!IsTheFile(File.Identity(), Entry, false))
        return Fail(Why, ChangedSince);
    const std::int64_t Size = Entry.Identity.Size;
    const auto TagSize = static_cast<std::int64_t>(ID3v1TagSize);
    switch (ReadEndState(File, Size, Entry.Appended, Entry.OldEnd, Entry.NewTag)) {
    case TEndState::Old:
        return true;
    case TEndState::Other:
        return Fail(Why, ChangedSince);
    case TEndState::Unreadable:
        return Fail(Why, SystemErrorText(errno));
    case TEndState::New:
    case TEndState::Torn:
        break;
    }
    const bool PutBack = Entry.Appended
                             ? File.Truncate(Size)
                             : File.WriteAllAt(&Entry.OldEnd, ID3v1TagSize, Size - TagSize);
    int Error = PutBack ? 0 : errno;
    // As the change found it, its time too: the change before it, taken
    // back next, checks the file by it. Where the time cannot be set, that
    // older change finds the file changed and leaves it, as it would.
    if (PutBack)
        File.SetModified(Entry.Identity);
    // Half put back is no state to leave a file in: as the batch left it,
    // it is taken back by the next undo.
    if (!PutBack && !Entry.Appended)
        File.WriteAllAt(&Entry.NewTag, ID3v1TagSize, Size - TagSize);
    if (!File.Close() && Error == 0)
        Error = errno;
    if (Error == 0)
        return true;
    // What the failing calls left is read from the disk.
    if (ReadOnDisk(Entry) == TOnDisk::AsBefore)
        return true;
    return Fail(Why, SystemErrorText(Error));
}

bool MakeRenameAgain(const TJournalEntry& Entry, std::string& Why) {
    switch (ReadOnDisk(Entry)) {
    case TOnDisk::Changed:
        return true;
    case TOnDisk::AsBefore:
        break;
    case TOnDisk::Unreadable:
        return Fail(Why, SystemErrorText(errno));
    case TOnDisk::Torn:
    case TOnDisk::Other:
        return Fail(Why, IdentityAt(Entry.Path).Known() ? ChangedSince : "it is gone");
    }
    // As the batch itself checks a file before it renames it.
    const TFileIdentity Now = IdentityAt(Entry.Path);
    if (!IsTheFile(Now, Entry, true))
        return Fail(Why, ChangedSince);
    if (!RenameNoReplace(Entry.Path, Entry.NewPath, Entry.Rules)) {
        const int Error = errno;
        if (Error != EEXIST && ReadOnDisk(Entry) == TOnDisk::Changed)
            return true;
        return Fail(Why, Error == EEXIST ? "its new name is taken" : SystemErrorText(Error));
    }
    const TFileIdentity Moved = IdentityAt(Entry.NewPath);
    if (!Moved.Known() || IsTheFile(Moved, Entry, false))
        return true;
    // Another program put another file under the old name between the look
    // and the rename: it goes back, never over anything.
    RenameNoReplace(Entry.NewPath, Entry.Path, Entry.Rules);
    return Fail(Why, "replaced by another file as it was renamed");
}

bool MakeTagWriteAgain(const TJournalEntry& Entry, std::string& Why) {
    TTagWriter Writer;
    const bool Opened =
        Entry.Rules == TNameRules::Posix
            ? Writer.Open(Entry.Path, Entry.Identity, TIdentityCheck::Unchanged, ChangedSince)
            : Writer.Open(Entry.Path);
    if (!Opened)
        return Fail(Why, Writer.OpenError() == ENOENT ? "it is gone" : ChangedSince);
    if (!IsTheFile(Writer.Identity(), Entry, true) ||
        std::memcmp(&Writer.End(), &Entry.OldEnd, ID3v1TagSize) != 0)
        return Fail(Why, ChangedSince);
    const TTagWriter::TOutcome Outcome =
        Writer.Write(Entry.NewTag, Entry.Appended ? TTagPlacing::Append : TTagPlacing::Overwrite);
    if (Outcome != TTagWriter::TOutcome::Written)
        return Fail(Why, Writer.Error());
    // As the write first left it: a newer change made again next checks
    // the file by that.
    if (Entry.LeftSec >= 0) {
        TFileHandle File;
        TFileIdentity Left = Entry.Identity;
        Left.ModifiedSec = Entry.LeftSec;
        Left.ModifiedNsec = Entry.LeftNsec;
        if (File.OpenForWriting(Entry.Path) && File.Identity().SameFile(Writer.Identity()))
            File.SetModified(Left);
    }
    return true;
}

} // namespace

namespace {

// What every change names: its kind, its file, and the file as it was.
TJournalEntry ChangeOf(TJournalEntry::TKind Kind, const std::string& Path,
                       const TFileIdentity& File) {
    TJournalEntry Entry;
    Entry.Kind = Kind;
    Entry.Path = Path;
    Entry.Identity = File;
    return Entry;
}

} // namespace

TJournalEntry TJournalEntry::Rename(const std::string& From, const std::string& To,
                                    const TFileIdentity& File, TNameRules Rules) {
    TJournalEntry Entry = ChangeOf(TKind::Rename, From, File);
    Entry.NewPath = To;
    Entry.Rules = Rules;
    return Entry;
}

TJournalEntry TJournalEntry::TagWrite(const std::string& Path, const TFileIdentity& Before,
                                      bool Appended, const TID3v1Tag& OldEnd,
                                      const TID3v1Tag& NewTag, TNameRules Rules) {
    TJournalEntry Entry = ChangeOf(TKind::TagWrite, Path, Before);
    Entry.Rules = Rules;
    Entry.Appended = Appended;
    Entry.OldEnd = OldEnd;
    Entry.NewTag = NewTag;
    return Entry;
}

bool MakeAgain(const TJournalEntry& Entry, std::string& Why) {
    return Entry.Kind == TJournalEntry::TKind::TagWrite ? MakeTagWriteAgain(Entry, Why)
                                                        : MakeRenameAgain(Entry, Why);
}

TOnDisk ReadOnDisk(const TJournalEntry& Entry) {
    if (Entry.Kind == TJournalEntry::TKind::TagWrite)
        return ReadTagWrite(Entry);
    // A rename moves the file and changes nothing in it: the new name holds
    // it as it was, time and size alike.
    const TFileIdentity AtNew = IdentityAt(Entry.NewPath);
    if (!AtNew.Known() && !Absent(errno))
        return TOnDisk::Unreadable;
    if (AtNew.IsRegular() && IsTheFile(AtNew, Entry, true))
        return TOnDisk::Changed;
    const TFileIdentity AtOld = IdentityAt(Entry.Path);
    if (!AtOld.Known() && !Absent(errno))
        return TOnDisk::Unreadable;
    if (AtOld.Known() && IsTheFile(AtOld, Entry, Entry.Rules != TNameRules::Posix))
        return TOnDisk::AsBefore;
    return TOnDisk::Other;
}

bool TakeBack(const TJournalEntry& Entry, std::string& Why) {
    if (Entry.Kind == TJournalEntry::TKind::TagWrite)
        return TakeBackTagWrite(Entry, Why);
    return TakeBack(Entry, Why, ReadOnDisk(Entry));
}

bool TakeBack(const TJournalEntry& Entry, std::string& Why, TOnDisk Seen) {
    if (Entry.Kind == TJournalEntry::TKind::TagWrite)
        return TakeBackTagWrite(Entry, Why);
    switch (Seen) {
    case TOnDisk::Changed:
    case TOnDisk::Torn:
        return TakeBackRename(Entry, Why);
    case TOnDisk::AsBefore:
        return true;
    case TOnDisk::Unreadable:
        return Fail(Why, SystemErrorText(errno));
    case TOnDisk::Other:
        break;
    }
    return Fail(Why, IdentityAt(Entry.NewPath).Known() ? ChangedSince : "it is gone");
}
