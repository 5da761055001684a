#pragma once

// Reading and writing the ID3v1 record at the end of a file.

#include "ID3v1Tag.h"

#include <cstdint>
#include <string>

// Fills Tag from the file's last 128 bytes (from its start when it is shorter)
// and trims title, artist and album. Never fails: a file that cannot be read,
// or is no regular file, gives 128 zero bytes. The header is not examined.
void ReadID3v1Tag(const std::string& FileName, TID3v1Tag& Tag);

// Writes Tag, header set to "TAG", over the file's last 128 bytes; the size
// stays. Throws TCorvaneError "Error writing to file: ..." when the file
// cannot be opened, is shorter than a tag, or the write fails; a write that
// fails part way puts the old bytes back.
void WriteID3v1Tag(const std::string& FileName, TID3v1Tag Tag);

// Writes Tag, header set to "TAG", after the file's last byte. On failure
// throws like WriteID3v1Tag, and the file keeps its old size: no half tag.
void AppendID3v1Tag(const std::string& FileName, TID3v1Tag Tag);

enum class TTagWrite { Overwritten, Appended };

// What a save did, enough to take it back.
struct TTagSave {
    TTagWrite Kind;
    std::int64_t OldSize;
    TID3v1Tag Replaced; // the record written over; zero bytes after an append
};

// Writes Tag over the file's tag when the file ends in one at this moment,
// and appends it otherwise (TTagWriter, without a check of identity).
TTagSave SaveID3v1Tag(const std::string& FileName, const TID3v1Tag& Tag);

// The record as the write operations put it on disk: header set to "TAG".
TID3v1Tag StampedID3v1Tag(TID3v1Tag Tag);

// The message of every failed write: "Error writing to file: " + Cause.
std::string WriteErrorText(const std::string& Cause);
// "Unable to open file "Path"", the cause of a write that could not open.
std::string OpenFailureText(const std::string& Path);
// "Unable to write to file "Path": " and the system's text of Error.
std::string SystemFailureText(const std::string& Path, int Error);
