#include "tags/TagWriter.h"

#include "door/FileHandle.h"
#include "tags/TagFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr auto TagSize = static_cast<std::int64_t>(ID3v1TagSize);

const char* Bytes(const TID3v1Tag& Tag) {
    return reinterpret_cast<const char*>(&Tag);
}

} // namespace

TEndState ReadEndState(TFileHandle& File, std::int64_t SizeBefore, bool Appended,
                       const TID3v1Tag& Old, const TID3v1Tag& New) {
    if (!File.Restat())
        return TEndState::Unreadable;
    const std::int64_t Now = File.Size();
    char End[ID3v1TagSize];
    if (Appended) {
        if (Now < SizeBefore || Now > SizeBefore + TagSize)
            return TEndState::Other;
        const auto Added = static_cast<std::size_t>(Now - SizeBefore);
        if (Added > 0) {
            if (!File.ReadAllAt(End, Added, SizeBefore))
                return TEndState::Unreadable;
            if (std::memcmp(End, Bytes(New), Added) != 0)
                return TEndState::Other;
            return Added == ID3v1TagSize ? TEndState::New : TEndState::Torn;
        }
        // As it was: the size it had, and the end it had (what a short
        // file has of it).
        const auto Kept = static_cast<std::size_t>(std::min(SizeBefore, TagSize));
        if (Kept == 0)
            return TEndState::Old;
        if (!File.ReadAllAt(End, Kept, SizeBefore - static_cast<std::int64_t>(Kept)))
            return TEndState::Unreadable;
        return std::memcmp(End, Bytes(Old), Kept) == 0 ? TEndState::Old : TEndState::Other;
    }
    if (Now != SizeBefore || Now < TagSize)
        return TEndState::Other;
    if (!File.ReadAllAt(End, ID3v1TagSize, Now - TagSize))
        return TEndState::Unreadable;
    if (std::memcmp(End, Bytes(New), ID3v1TagSize) == 0)
        return TEndState::New;
    if (std::memcmp(End, Bytes(Old), ID3v1TagSize) == 0)
        return TEndState::Old;
    for (std::size_t I = 0; I < ID3v1TagSize; ++I)
        if (End[I] != Bytes(Old)[I] && End[I] != Bytes(New)[I])
            return TEndState::Other;
    return TEndState::Torn;
}

bool TTagWriter::Open(const std::string& Path, const TFileIdentity& Expected, TIdentityCheck Check,
                      const char* Changed) {
    return OpenFile(Path, Expected, Check, Changed) && ReadEnd();
}

bool TTagWriter::Open(const std::string& Path) {
    return OpenFile(Path) && ReadEnd();
}

bool TTagWriter::OpenFile(const std::string& Path, const TFileIdentity& Expected,
                          TIdentityCheck Check, const char* Changed) {
    if (!OpenFile(Path)) {
        // A folder or a FIFO in its place, or another file, says more than
        // that the file cannot be opened.
        const int Error = errno;
        const TFileIdentity Now = IdentityAt(Path);
        if (Now.Known() && !Now.IsRegular())
            Fail("\"" + Path + "\" is not a regular file");
        else if (Now.Known() && !Passes(Now, Expected, Check))
            Fail("\"" + Path + "\" " + Changed);
        errno = Error;
        return false;
    }
    if (!Passes(Identity(), Expected, Check)) {
        FFile.Close();
        Fail("\"" + Path + "\" " + Changed);
        return false;
    }
    FChanged = Changed;
    return true;
}

bool TTagWriter::OpenFile(const std::string& Path) {
    FPath = Path;
    FChanged = "changed since it was opened";
    FError.clear();
    FOpenError = 0;
    FEndsInTag = false;
    FEnd = EmptyID3v1Tag();
    if (!FFile.OpenForReadingAndWriting(Path)) {
        FOpenError = errno;
        Fail(OpenFailureText(Path));
        return false;
    }
    return true;
}

bool TTagWriter::ReadEnd() {
    const std::int64_t Size = FFile.Size();
    const auto Kept = static_cast<std::size_t>(std::min(Size, TagSize));
    FEnd = EmptyID3v1Tag();
    if (Kept > 0 && !FFile.ReadAllAt(&FEnd, Kept, Size - static_cast<std::int64_t>(Kept))) {
        const int Error = errno;
        FFile.Close();
        Fail(SystemFailureText(FPath, Error));
        return false;
    }
    KnowEnd(FEnd);
    return true;
}

void TTagWriter::KnowEnd(const TID3v1Tag& End) {
    FEnd = End;
    FEndsInTag = EndsInID3v1Tag(FFile.Size(), FEnd);
}

TTagWriter::TOutcome TTagWriter::Fail(const std::string& Cause, TOutcome Outcome) {
    FError = WriteErrorText(Cause);
    return Outcome;
}

TTagWriter::TOutcome TTagWriter::Write(const TID3v1Tag& Tag, TTagPlacing Placing) {
    const TID3v1Tag New = StampedID3v1Tag(Tag);
    const std::int64_t Size = FFile.Size();
    const bool Append =
        Placing == TTagPlacing::Append || (Placing == TTagPlacing::AsTheFileEnds && !FEndsInTag);
    FLandedAt = -1;
    FLandedAfter = EmptyID3v1Tag();
    FEndChanged = false;
    if (!Append && Size < TagSize) {
        // It cannot end in a tag; writing at offset 0 would grow it into a
        // file that is all tag and no audio.
        FFile.Close();
        return Fail("File \"" + FPath + "\" is too short to hold a tag");
    }
    const TOutcome Outcome = Append ? WriteAfterEnd(New, Size) : WriteOverTag(New, Size);
    if (Outcome != TOutcome::Written || !FFile.IsOpen())
        return Outcome;
    if (FFile.Close())
        return TOutcome::Written;
    // The data went out, or some of it: a close that fails (a delayed write
    // error) leaves the outcome to be read from the disk.
    const int Cause = errno;
    const TFileIdentity Was = Identity();
    TFileHandle Check;
    if (!Check.OpenForReading(FPath) || !Check.Identity().SameFile(Was))
        return Fail(SystemFailureText(FPath, Cause) + "; what the file holds could not be read",
                    TOutcome::Unknown);
    return AsTheDiskHolds(ReadEndState(Check, Size, Append, FEnd, New), Cause,
                          "; what its end holds is not sure");
}

TTagWriter::TOutcome TTagWriter::WriteOverTag(const TID3v1Tag& New, std::int64_t Size) {
    // The last look before the write, at the end and the 128 bytes before
    // it, and one byte past it: a file that another program resized, or
    // whose end it changed, since it was read is not written over; and what
    // the look saw tells after the write whether the file was cut short
    // meanwhile (the write would have filled it back with zeros).
    const std::int64_t At = Size - TagSize;
    const std::int64_t From = std::max<std::int64_t>(0, At - TagSize);
    const auto Looked = static_cast<std::size_t>(Size - From);
    char Before[2 * ID3v1TagSize + 1];
    const std::int64_t Read = FFile.ReadAt(Before, Looked + 1, From);
    if (Read < 0) {
        const int Cause = errno;
        FFile.Close();
        return Fail(SystemFailureText(FPath, Cause));
    }
    if (Read != static_cast<std::int64_t>(Looked) ||
        std::memcmp(Before + Looked - ID3v1TagSize, Bytes(FEnd), ID3v1TagSize) != 0) {
        FFile.Close();
        FEndChanged = true;
        return Fail("\"" + FPath + "\" " + FChanged);
    }
    if (!FFile.WriteAllAt(&New, ID3v1TagSize, At)) {
        const int Cause = errno;
        // No half tag: what was there goes back, and then the disk says
        // what is there now.
        FFile.WriteAllAt(&FEnd, ID3v1TagSize, At);
        const TEndState State = ReadEndState(FFile, Size, false, FEnd, New);
        FFile.Close();
        return AsTheDiskHolds(State, Cause, "; its old end could not be put back");
    }
    // The check after the write, one read as the look was: the size it
    // left (no byte past the end, none missing), the record where it went,
    // and the bytes before it as the look saw them. A check that cannot be
    // made leaves the write as the call reported it: done.
    char After[2 * ID3v1TagSize + 1];
    const std::int64_t Again = FFile.ReadAt(After, Looked + 1, From);
    if (Again < 0 || (Again == static_cast<std::int64_t>(Looked) &&
                      std::memcmp(After, Before, Looked - ID3v1TagSize) == 0 &&
                      std::memcmp(After + Looked - ID3v1TagSize, Bytes(New), ID3v1TagSize) == 0))
        return TOutcome::Written;
    FFile.Close();
    return Fail("\"" + FPath + "\" changed while it was written", TOutcome::Changed);
}

TTagWriter::TOutcome TTagWriter::WriteAfterEnd(const TID3v1Tag& New, std::int64_t Size) {
    if (!FFile.AppendAll(&New, ID3v1TagSize)) {
        const int Cause = errno;
        // Only Corvane's own bytes are cut back: where the file ends in
        // them right after the size it had, never over bytes that another
        // program added.
        TEndState State = ReadEndState(FFile, Size, true, FEnd, New);
        if (State == TEndState::Torn || State == TEndState::New) {
            FFile.Truncate(Size);
            State = ReadEndState(FFile, Size, true, FEnd, New);
        }
        FFile.Close();
        return AsTheDiskHolds(State, Cause, "; its old end could not be put back");
    }
    if (!FFile.Restat())
        return TOutcome::Written; // the check cannot be made: as the call said
    const std::int64_t Now = FFile.Size();
    if (Now == Size + TagSize)
        return TOutcome::Written;
    // Another program resized the file around the write. Where the file
    // ends in the record, it went after that program's bytes, and only its
    // own 128 bytes are Corvane's to take back.
    char End[2 * ID3v1TagSize] = {};
    const std::int64_t From = std::max<std::int64_t>(0, Now - 2 * TagSize);
    const auto Count = static_cast<std::size_t>(Now - From);
    if (Now >= TagSize && FFile.ReadAllAt(End, Count, From) &&
        std::memcmp(End + Count - ID3v1TagSize, Bytes(New), ID3v1TagSize) == 0) {
        FLandedAt = Now - TagSize;
        std::memcpy(&FLandedAfter, End, Count - ID3v1TagSize);
    }
    FFile.Close();
    return Fail("\"" + FPath + "\" changed while it was written", TOutcome::Changed);
}

TTagWriter::TOutcome TTagWriter::AsTheDiskHolds(TEndState State, int Cause, const char* Unsure) {
    switch (State) {
    case TEndState::New:
        return TOutcome::Written;
    case TEndState::Old:
        return Fail(SystemFailureText(FPath, Cause));
    case TEndState::Torn:
    case TEndState::Other:
    case TEndState::Unreadable:
        break;
    }
    return Fail(SystemFailureText(FPath, Cause) + Unsure, TOutcome::Unknown);
}
