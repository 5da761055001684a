/*
 * Reads the ID3v2 tag at the start of a file into plain text fields. The ten header bytes are
 * checked first, so a file without a tag costs one small read. Then the tag alone is loaded into
 * memory and the file closed, and TagLib parses that copy. Text is written only once TagLib has
 * found a tag; on NoTag or Unreadable it stays as it came.
 */
#include "id3v2/ID3v2Reader.h"

#include "door/FileHandle.h"
#include "tags/Genres.h"

#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace {

constexpr std::size_t HeaderSize = 10;

std::string Utf8(const TagLib::String& Text) {
    return Text.to8Bit(true);
}

// The first text of frame Id, "" when there is none.
std::string FirstText(TagLib::ID3v2::Tag& Tag, const char* Id) {
    const TagLib::ID3v2::FrameList& Frames = Tag.frameListMap()[Id];
    return Frames.isEmpty() ? std::string() : Utf8(Frames.front()->toString());
}

bool AllDigits(const std::string& Text) {
    // The cast matters: isdigit is undefined for negative values, which UTF-8 bytes above 127
    // become where char is signed.
    return !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char C) {
        return std::isdigit(static_cast<unsigned char>(C));
    });
}

} // namespace

TID3v2Read ReadID3v2(const std::string& Path, TID3v2Text& Text) {
    TFileHandle File;
    unsigned char Header[HeaderSize];
    if (!File.OpenForReading(Path))
        return errno == EINVAL ? TID3v2Read::NoTag : TID3v2Read::Unreadable;
    if (File.Size() < static_cast<std::int64_t>(HeaderSize))
        return TID3v2Read::NoTag;
    if (!File.ReadAllAt(Header, HeaderSize, 0))
        return TID3v2Read::Unreadable;
    // A size byte uses seven bits, so a high bit set in any of the four means this is no tag
    // header.
    const bool Sizes = (Header[6] | Header[7] | Header[8] | Header[9]) < 0x80;
    if (Header[0] != 'I' || Header[1] != 'D' || Header[2] != '3' || Header[3] < 2 ||
        Header[3] > 4 || !Sizes)
        return TID3v2Read::NoTag;
    // The tag's size is stored seven bits a byte; a footer follows it in
    // version 2.4 when the flags say so.
    std::size_t Size = HeaderSize + (std::size_t{Header[6]} << 21 | std::size_t{Header[7]} << 14 |
                                     std::size_t{Header[8]} << 7 | Header[9]);
    // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so 267 with the header and 277 with a footer.
    if (Header[3] == 4 && (Header[5] & 0x10))
        Size += HeaderSize;
    // A damaged size cannot ask for more memory than the file has bytes.
    Size = std::min<std::size_t>(Size, static_cast<std::size_t>(File.Size()));
    TagLib::ByteVector Bytes(static_cast<unsigned>(Size), '\0');
    if (!File.ReadAllAt(Bytes.data(), Size, 0))
        return TID3v2Read::Unreadable;
    File.Close();

    // Parsed works on Stream and owns Tag, so Stream is declared first and outlives it.
    TagLib::ByteVectorStream Stream(Bytes);
    TagLib::MPEG::File Parsed(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* Tag = Parsed.hasID3v2Tag() ? Parsed.ID3v2Tag(false) : nullptr;
    if (!Tag)
        return TID3v2Read::NoTag;
    // A missing text frame empties its field, while Comment, Track and Genre keep the caller's
    // value when their frame is missing.
    Text.Title = FirstText(*Tag, "TIT2");
    Text.Artist = FirstText(*Tag, "TPE1");
    Text.Album = FirstText(*Tag, "TALB");
    // Version 2.3's TYER reads as 2.4's TDRC.
    std::string Date = FirstText(*Tag, "TDRC");
    // Keeps up to four leading digits: "2004-05-01" gives "2004", and a date that starts with a
    // letter gives "".
    std::size_t Digits = 0;
    while (Digits < Date.size() && Digits < 4 &&
           std::isdigit(static_cast<unsigned char>(Date[Digits])))
        ++Digits;
    Text.Year = Date.substr(0, Digits);
    const TagLib::ID3v2::FrameList& Comments = Tag->frameListMap()["COMM"];
    if (!Comments.isEmpty())
        if (const auto* Comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(Comments.front()))
            Text.Comment = Utf8(Comment->text());
    // "5/12" gives "5"; without a slash the whole text is taken.
    const std::string Track = FirstText(*Tag, "TRCK");
    const std::string Number = Track.substr(0, Track.find('/'));
    // The length is checked before stoi, which throws on a number too large for int. "0" and "300"
    // leave Track alone.
    if (AllDigits(Number) && Number.size() <= 3 && std::stoi(Number) >= 1 &&
        std::stoi(Number) <= 255)
        Text.Track = std::stoi(Number);
    // A genre frame may hold several; the first that names an ID3v1 genre.
    const TagLib::ID3v2::FrameList& Genres = Tag->frameListMap()["TCON"];
    if (!Genres.isEmpty())
        if (const auto* Genre =
                dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(Genres.front()))
            for (const TagLib::String& Name : Genre->fieldList())
                if ((Text.Genre = ID3v1GenreOf(Utf8(Name))) != 255)
                    break;
    return TID3v2Read::Found;
}
