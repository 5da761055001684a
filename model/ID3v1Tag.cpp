/*
 * Tells whether 128 bytes are a tag by their header alone, and builds the file-end check and the
 * starting record for an edit on that test.
 */
#include "ID3v1Tag.h"

bool EndsInID3v1Tag(std::int64_t FileSize, const TID3v1Tag& End) {
    return FileSize >= static_cast<std::int64_t>(ID3v1TagSize) && IsID3v1Tag(End);
}

bool IsID3v1Tag(const TID3v1Tag& Tag) {
    return TagFieldToStr(Tag.Header) == "TAG";
}

std::string_view TrimControlAndBlanks(std::string_view Text) {
    // Where char is signed, bytes of 128 and above would otherwise compare as negative and be
    // trimmed.
    auto IsBlank = [](char C) { return static_cast<unsigned char>(C) <= 32; };
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

TID3v1Tag TagToEdit(const TID3v1Tag& Copy) {
    if (IsID3v1Tag(Copy))
        return Copy;
    TID3v1Tag Fresh = EmptyID3v1Tag();
    Fresh.Genre = NoGenre;
    return Fresh;
}
