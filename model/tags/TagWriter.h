#pragma once

// One tag write as the batches and the tag editor make it: the file opened
// and checked to be the file expected, its end read, the change known in
// full before it is made (so that it can be entered in the undo record
// first), and the outcome reported as the disk holds it, also when a call
// fails half way.

#include "ID3v1Tag.h"
#include "door/FileHandle.h"

#include <cstdint>
#include <string>

// What the end of a file holds, measured against one write of a tag.
enum class TEndState : std::uint8_t {
    New,        // the written record, where the write put it
    Old,        // what was there before the write (the size it had, the old end)
    Torn,       // part old, part new: a write cut short
    Other,      // neither: the file was changed by someone else, or is gone
    Unreadable, // the end could not be read (errno tells why)
};

// The end of the open File against a write that found it at SizeBefore
// with Old as its last 128 bytes (zero bytes where it had fewer), and that
// put New over the tag or, when Appended, after the last byte.
TEndState ReadEndState(TFileHandle& File, std::int64_t SizeBefore, bool Appended,
                       const TID3v1Tag& Old, const TID3v1Tag& New);

// Where a record goes: over the tag the file ends in, after its last byte,
// or as the file ends when it is opened (over its tag, else after its last
// byte). A ".wma" file's end is never read, so a plan knows only the last.
enum class TTagPlacing : std::uint8_t { Overwrite, Append, AsTheFileEnds };

class TTagWriter {
public:
    enum class TOutcome : std::uint8_t {
        Written,    // the file ends in the new record
        NotWritten, // the file is as it was
        Unknown,    // neither could be made sure of: undo sees to it
        Changed,    // another program changed the file while it was written:
                    // LandedAt() tells where the record went, when the file
                    // ends in it
    };
    // Opens Path for reading and writing and reads its end. False, with
    // the reason in Error(), when it cannot be opened, is no regular file,
    // fails Check against Expected, or its end cannot be read.
    bool Open(const std::string& Path, const TFileIdentity& Expected, TIdentityCheck Check,
              const char* Changed = "changed since it was listed");
    // The same without a check of identity.
    bool Open(const std::string& Path);

    // The two halves of Open: the file opened and checked, then its end
    // read. A caller that holds the end as the disk gave it, and has found
    // the file unchanged since (Identity()), may give it with KnowEnd in
    // place of a read.
    bool OpenFile(const std::string& Path, const TFileIdentity& Expected, TIdentityCheck Check,
                  const char* Changed = "changed since it was listed");
    bool OpenFile(const std::string& Path);
    bool ReadEnd();
    void KnowEnd(const TID3v1Tag& End);

    const TFileIdentity& Identity() const { return FFile.Identity(); }
    std::int64_t Size() const { return FFile.Size(); }
    // Whether the file ends in a tag: a record goes over it, else after the
    // last byte.
    bool EndsInTag() const { return FEndsInTag; }
    // The last 128 bytes as read (zero bytes where a short file has none).
    const TID3v1Tag& End() const { return FEnd; }

    // Writes Tag, header set to "TAG", as Placing says: over the tag only
    // while the end is still the one read, after the last byte as the file
    // is at that moment. A write that fails puts the old end back; an
    // outcome that a failing call leaves uncertain is read back from the
    // disk; a file that another program resized or cut short around the
    // write is Changed and left as it is. Closes the file. Error() tells
    // why when it is not Written.
    TOutcome Write(const TID3v1Tag& Tag, TTagPlacing Placing = TTagPlacing::AsTheFileEnds);

    // After a Changed append that the file ends in: the size the file had
    // just before the record (another program's bytes before it), and the
    // 128 bytes before the record there (zero bytes where fewer). -1 when
    // the record is not where Corvane alone could take it back.
    std::int64_t LandedAt() const { return FLandedAt; }
    const TID3v1Tag& LandedAfter() const { return FLandedAfter; }

    // After NotWritten: the file was not as the end given or read said when
    // the write came (another program wrote it since, on a disk whose
    // coarse times may hide that): read it anew to write it.
    bool EndChanged() const { return FEndChanged; }

    // "Error writing to file: ..." for the last failure.
    const std::string& Error() const { return FError; }
    // Why the file could not be opened (errno), which Error() leaves out
    // ("Unable to open file ..."); 0 when it was opened.
    int OpenError() const { return FOpenError; }

private:
    TOutcome Fail(const std::string& Cause, TOutcome Outcome = TOutcome::NotWritten);
    // The outcome of a write whose call failed with Cause, as State says
    // the disk holds it; Unsure is told when it is neither old nor new.
    TOutcome AsTheDiskHolds(TEndState State, int Cause, const char* Unsure);
    // The write itself, over the tag the file ends in or after its last
    // byte, and the check after it; the file is left open when Written.
    TOutcome WriteOverTag(const TID3v1Tag& New, std::int64_t Size);
    TOutcome WriteAfterEnd(const TID3v1Tag& New, std::int64_t Size);

    std::string FPath;
    TFileHandle FFile;
    bool FEndsInTag = false;
    TID3v1Tag FEnd = EmptyID3v1Tag();
    std::string FError;
    int FOpenError = 0;
    const char* FChanged = "";
    std::int64_t FLandedAt = -1;
    bool FEndChanged = false;
    TID3v1Tag FLandedAfter = EmptyID3v1Tag();
};
