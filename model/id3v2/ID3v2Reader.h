#pragma once

// The ID3v2 tag at the start of a file, read only, as far as an ID3v1 tag
// can hold what it says. Its bytes are read through the door (regular files
// only, the fault seam included) and parsed by TagLib from memory: TagLib
// never opens a file itself here, and its types stay in this one file. Of a
// tag longer than one read, only the frames the text comes from are read
// (id3v2/TextFrames.h), not the pictures between them.

#include <cstdint>
#include <string>

struct TID3v2Text {
    std::string Title, Artist, Album; // UTF-8, from TIT2, TPE1, TALB
    std::string Year;                 // the first four digits of TDRC (TYER)
    std::string Comment;              // the first COMM frame's text
    int Track = 0;                    // from TRCK, before any "/": 1 to 255, else 0
    int Genre = 255;                  // from TCON: 0 to 191, else 255

    bool operator==(const TID3v2Text&) const = default;
};

enum class TID3v2Read : std::uint8_t {
    Found,
    NoTag,      // the file holds no ID3v2 tag
    Unreadable, // the file could not be read (errno says why)
};

TID3v2Read ReadID3v2(const std::string& Path, TID3v2Text& Text);
// The same, the whole tag read and handed to TagLib: what ReadID3v2 gives
// for every file, by the long way. (Where a read fails, ReadID3v2, which
// reads fewer bytes, may not meet the failure.)
TID3v2Read ReadID3v2Whole(const std::string& Path, TID3v2Text& Text);
