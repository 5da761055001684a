#pragma once

// The genres an ID3v1 record names by one byte, and the track number that
// ID3v1.1 keeps in the comment's last byte.

#include "ID3v1Tag.h"

#include <string>
#include <string_view>

// The name of genre Genre in the ID3v1 list of 192 (0 to 191); empty for a
// byte that names none.
std::string_view GenreName(unsigned char Genre);

// The genre as a name or a column shows it: its name, the number of a
// byte that names none, nothing for 255.
std::string GenreText(unsigned char Genre);

// The genre number of Name in the ID3v1 list of 192 genres, letter case
// aside; "(17)" and "17" name number 17. 255 for anything else.
int ID3v1GenreOf(const std::string& Name);

// The track of an ID3v1.1 record (a zero byte before the comment's last,
// which is not zero); 0 for an ID3v1.0 record.
inline int TrackOf(const TID3v1Tag& Tag) {
    return Tag.Comment[28] == '\0' ? static_cast<unsigned char>(Tag.Comment[29]) : 0;
}

// Makes room for a track in Comment: its text ends within 28 bytes, after
// its last whole character there (F11's rule for any cut). True when text
// was cut; bytes 28 and 29 are left to the caller.
bool CutCommentForTrack(char (&Comment)[30]);
