/*
 * Reads and writes the tag record in the last bytes of a file. Reading turns a failure into an
 * empty tag, while writing throws TCorvaneError. WriteID3v1Tag and AppendID3v1Tag rely on the
 * caller to know whether the file ends in a tag; SaveID3v1Tag looks first and then takes one of
 * the same two paths.
 */
#include "TagFile.h"

#include "CorvaneError.h"
#include "FileAccess.h"

#include <cerrno>

namespace {

[[noreturn]] void ThrowWriteError(const std::string& Cause) {
    throw TCorvaneError("Error writing to file: " + Cause);
}

[[noreturn]] void ThrowOpenError(const std::string& FileName) {
    ThrowWriteError("Unable to open file \"" + FileName + "\"");
}

[[noreturn]] void ThrowSystemError(const std::string& FileName, int Error) {
    ThrowWriteError("Unable to write to file \"" + FileName + "\": " + SystemErrorText(Error));
}

void OverwriteLastRecord(TFileHandle& File, const std::string& FileName, TID3v1Tag Tag) {
    // A file shorter than a tag cannot end in one; writing at offset 0 would
    // grow it into a file that is all tag and no audio.
    if (File.Size() < static_cast<std::int64_t>(ID3v1TagSize))
        ThrowWriteError("File \"" + FileName + "\" is too short to hold a tag");
    Tag = StampedID3v1Tag(Tag);
    if (!File.WriteAllAt(&Tag, ID3v1TagSize, File.Size() - ID3v1TagSize))
        ThrowSystemError(FileName, errno);
    // Some file systems report a failed write only on closing, so the close counts as part of the
    // write.
    if (!File.Close())
        ThrowSystemError(FileName, errno);
}

void AppendRecord(TFileHandle& File, const std::string& FileName, TID3v1Tag Tag) {
    const std::int64_t OldSize = File.Size();
    Tag = StampedID3v1Tag(Tag);
    if (!File.WriteAllAt(&Tag, ID3v1TagSize, OldSize)) {
        // errno is kept first because Truncate may change it. Cutting back to OldSize removes a
        // partly written record, which would otherwise stay behind the audio.
        const int Error = errno;
        File.Truncate(OldSize);
        ThrowSystemError(FileName, Error);
    }
    if (!File.Close())
        ThrowSystemError(FileName, errno);
}

} // namespace

TID3v1Tag StampedID3v1Tag(TID3v1Tag Tag) {
    Tag.Header[0] = 'T';
    Tag.Header[1] = 'A';
    Tag.Header[2] = 'G';
    return Tag;
}

// The header is not checked: for a file without a tag, Tag receives its last bytes, trimmed as if
// they were text.
void ReadID3v1Tag(const std::string& FileName, TID3v1Tag& Tag) {
    TID3v1Tag Work = EmptyID3v1Tag();
    TFileHandle File;
    if (File.OpenForReading(FileName)) {
        const std::int64_t Size = File.Size();
        const std::int64_t Offset = Size >= static_cast<std::int64_t>(ID3v1TagSize)
                                        ? Size - static_cast<std::int64_t>(ID3v1TagSize)
                                        : 0;
        if (File.ReadAt(&Work, ID3v1TagSize, Offset) < 0)
            Work = EmptyID3v1Tag();
    }
    TrimTextFields(Work);
    Tag = Work;
}

void WriteID3v1Tag(const std::string& FileName, TID3v1Tag Tag) {
    TFileHandle File;
    if (!File.OpenForWriting(FileName))
        ThrowOpenError(FileName);
    OverwriteLastRecord(File, FileName, Tag);
}

void AppendID3v1Tag(const std::string& FileName, TID3v1Tag Tag) {
    TFileHandle File;
    if (!File.OpenForWriting(FileName))
        ThrowOpenError(FileName);
    AppendRecord(File, FileName, Tag);
}

TTagSave SaveID3v1Tag(const std::string& FileName, const TID3v1Tag& Tag) {
    // One handle serves the look and the write, so both meet the same file even if the path is
    // given to another in between. A file of 1000 bytes is read from offset 872; one under 128
    // bytes is not read.
    TFileHandle File;
    if (!File.OpenForReadingAndWriting(FileName))
        ThrowOpenError(FileName);
    TTagSave Save{TTagWrite::Appended, File.Size(), EmptyID3v1Tag()};
    if (File.Size() >= static_cast<std::int64_t>(ID3v1TagSize) &&
        File.ReadAt(&Save.Replaced, ID3v1TagSize, File.Size() - ID3v1TagSize) < 0)
        ThrowSystemError(FileName, errno);
    if (IsID3v1Tag(Save.Replaced)) {
        Save.Kind = TTagWrite::Overwritten;
        OverwriteLastRecord(File, FileName, Tag);
    } else {
        // What was read is no tag and must not reach the caller as the one replaced.
        Save.Replaced = EmptyID3v1Tag();
        AppendRecord(File, FileName, Tag);
    }
    return Save;
}
