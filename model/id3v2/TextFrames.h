#pragma once

// The frames of an ID3v2 tag its text is read from (id3v2/ID3v2Reader.h),
// gathered from the file without reading the frames between them: a tag is
// often a picture of hundreds of kilobytes and a few short text frames.
//
// The walk from frame to frame takes TagLib's steps (its tag and frame
// parsers, version 1.13), so that the frames gathered parse in a tag of
// their own as they parse in the whole tag. Wherever a step would depend on
// bytes the walk does not gather, it gives up and the tag is read whole:
// what TagLib makes of the whole tag is what every reading gives, but for
// a read error in bytes the walk passes over, which it never meets.

#include <cstddef>
#include <cstdint>
#include <string>

class TFileHandle;

enum class TGathered : std::uint8_t {
    Frames,     // Tag holds a tag that parses as the whole one would
    ReadWhole,  // the walk gave up: the tag must be read whole
    Unreadable, // a read failed (errno says why)
};

// File is open for reading. Head holds the file's first HeadSize bytes,
// the tag's ten-byte header first (already checked: "ID3", version 2.3 or
// 2.4, its size bytes below 0x80); TagEnd is where the tag ends in the file,
// its stated size cut at the file's. Tag receives the header, its size
// made that of what follows it, the frames the text is read from, in their
// order, and padding.
TGathered GatherTextFrames(TFileHandle& File, const unsigned char* Head, std::size_t HeadSize,
                           std::int64_t TagEnd, std::string& Tag);
