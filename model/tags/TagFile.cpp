/*
 * Wraps TTagWriter for callers that want a single call and an exception on failure: each write
 * opens its own writer, and the writer's error text becomes the TCorvaneError. The text helpers
 * supply the wording that TTagWriter puts into that error.
 */
#include "tags/TagFile.h"

#include "CorvaneError.h"
#include "door/FileHandle.h"
#include "door/SystemCalls.h"
#include "door/TagReads.h"
#include "tags/TagWriter.h"

#include <cerrno>

namespace {

// Write runs only after a successful Open; a failure of either leaves its reason in Error().
void WriteOrThrow(const std::string& FileName, const TID3v1Tag& Tag, TTagPlacing Placing) {
    TTagWriter Writer;
    if (!Writer.Open(FileName) || Writer.Write(Tag, Placing) != TTagWriter::TOutcome::Written)
        throw TCorvaneError(Writer.Error());
}

} // namespace

std::string WriteErrorText(const std::string& Cause) {
    return "Error writing to file: " + Cause;
}

std::string OpenFailureText(const std::string& Path) {
    return "Unable to open file \"" + Path + "\"";
}

std::string SystemFailureText(const std::string& Path, int Error) {
    return "Unable to write to file \"" + Path + "\": " + SystemErrorText(Error);
}

TID3v1Tag StampedID3v1Tag(TID3v1Tag Tag) {
    Tag.Header[0] = 'T';
    Tag.Header[1] = 'A';
    Tag.Header[2] = 'G';
    return Tag;
}

void ReadID3v1Tag(const std::string& FileName, TID3v1Tag& Tag) {
    Tag = ReadTagAndIdentity(FileName).Tag;
}

void WriteID3v1Tag(const std::string& FileName, TID3v1Tag Tag) {
    // Overwrite replaces the last 128 bytes whether or not they are a tag.
    WriteOrThrow(FileName, Tag, TTagPlacing::Overwrite);
}

void AppendID3v1Tag(const std::string& FileName, TID3v1Tag Tag) {
    WriteOrThrow(FileName, Tag, TTagPlacing::Append);
}

TTagSave SaveID3v1Tag(const std::string& FileName, const TID3v1Tag& Tag) {
    TTagWriter Writer;
    if (!Writer.Open(FileName))
        throw TCorvaneError(Writer.Error());
    // Taken before Write, which closes the file. A 1000-byte file without a tag gives Appended,
    // 1000 and an empty record.
    const TTagSave Save{Writer.EndsInTag() ? TTagWrite::Overwritten : TTagWrite::Appended,
                        Writer.Size(), Writer.EndsInTag() ? Writer.End() : EmptyID3v1Tag()};
    // Unknown and Changed throw too, and the caller then gets no TTagSave.
    if (Writer.Write(Tag) != TTagWriter::TOutcome::Written)
        throw TCorvaneError(Writer.Error());
    return Save;
}
