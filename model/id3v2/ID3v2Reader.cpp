#include "id3v2/ID3v2Reader.h"

#include "door/FileHandle.h"
#include "id3v2/TextFrames.h"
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
// The first read: the header and, in most tags, the text frames after it.
constexpr std::size_t HeadSize = 4096;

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

// The size of the tag whose header Header holds, cut at the file's end; 0
// where Header is not that of a tag of version 2.2 to 2.4.
std::int64_t TagSizeOf(const unsigned char* Header, std::int64_t FileSize) {
    const bool Sizes = (Header[6] | Header[7] | Header[8] | Header[9]) < 0x80;
    if (Header[0] != 'I' || Header[1] != 'D' || Header[2] != '3' || Header[3] < 2 ||
        Header[3] > 4 || !Sizes)
        return 0;
    // The tag's size is stored seven bits a byte; a footer follows it in
    // version 2.4 when the flags say so.
    std::int64_t Size = static_cast<std::int64_t>(HeaderSize) +
                        (std::int64_t{Header[6]} << 21 | std::int64_t{Header[7]} << 14 |
                         std::int64_t{Header[8]} << 7 | Header[9]);
    if (Header[3] == 4 && (Header[5] & 0x10))
        Size += static_cast<std::int64_t>(HeaderSize);
    return std::min(Size, FileSize);
}

// What TagLib reads in the tag Bytes hold.
TID3v2Read TextOf(const TagLib::ByteVector& Bytes, TID3v2Text& Text) {
    TagLib::ByteVectorStream Stream(Bytes);
    TagLib::MPEG::File Parsed(&Stream, TagLib::ID3v2::FrameFactory::instance(), false);
    TagLib::ID3v2::Tag* Tag = Parsed.hasID3v2Tag() ? Parsed.ID3v2Tag(false) : nullptr;
    if (!Tag)
        return TID3v2Read::NoTag;
    Text.Title = FirstText(*Tag, "TIT2");
    Text.Artist = FirstText(*Tag, "TPE1");
    Text.Album = FirstText(*Tag, "TALB");
    // Version 2.3's TYER reads as 2.4's TDRC.
    std::string Date = FirstText(*Tag, "TDRC");
    std::size_t Digits = 0;
    while (Digits < Date.size() && Digits < 4 &&
           std::isdigit(static_cast<unsigned char>(Date[Digits])))
        ++Digits;
    Text.Year = Date.substr(0, Digits);
    const TagLib::ID3v2::FrameList& Comments = Tag->frameListMap()["COMM"];
    if (!Comments.isEmpty())
        if (const auto* Comment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(Comments.front()))
            Text.Comment = Utf8(Comment->text());
    const std::string Track = FirstText(*Tag, "TRCK");
    const std::string Number = Track.substr(0, Track.find('/'));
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

// The whole tag of Size bytes read and handed to TagLib.
TID3v2Read ReadWholeTag(TFileHandle& File, std::int64_t Size, TID3v2Text& Text) {
    TagLib::ByteVector Bytes(static_cast<unsigned>(Size), '\0');
    if (!File.ReadAllAt(Bytes.data(), static_cast<std::size_t>(Size), 0))
        return TID3v2Read::Unreadable;
    File.Close();
    return TextOf(Bytes, Text);
}

// The tag at the start of the file Path, its text frames gathered past the
// first HeadSize bytes where Gather says so, else read whole.
TID3v2Read ReadTag(const std::string& Path, TID3v2Text& Text, bool Gather) {
    TFileHandle File;
    if (!File.OpenForReading(Path))
        return errno == EINVAL ? TID3v2Read::NoTag : TID3v2Read::Unreadable;
    if (File.Size() < static_cast<std::int64_t>(HeaderSize))
        return TID3v2Read::NoTag;
    unsigned char Head[HeadSize];
    const auto Have = static_cast<std::size_t>(
        std::min<std::int64_t>(File.Size(), Gather ? HeadSize : HeaderSize));
    if (!File.ReadAllAt(Head, Have, 0))
        return TID3v2Read::Unreadable;
    const std::int64_t Size = TagSizeOf(Head, File.Size());
    if (Size == 0)
        return TID3v2Read::NoTag;
    if (Size <= static_cast<std::int64_t>(Have))
        return TextOf(
            TagLib::ByteVector(reinterpret_cast<const char*>(Head), static_cast<unsigned>(Size)),
            Text);
    std::string Gathered;
    switch (Gather ? GatherTextFrames(File, Head, Have, Size, Gathered) : TGathered::ReadWhole) {
    case TGathered::Frames:
        return TextOf(TagLib::ByteVector(Gathered.data(), static_cast<unsigned>(Gathered.size())),
                      Text);
    case TGathered::ReadWhole:
        return ReadWholeTag(File, Size, Text);
    case TGathered::Unreadable:
        break;
    }
    return TID3v2Read::Unreadable;
}

} // namespace

TID3v2Read ReadID3v2(const std::string& Path, TID3v2Text& Text) {
    return ReadTag(Path, Text, true);
}

TID3v2Read ReadID3v2Whole(const std::string& Path, TID3v2Text& Text) {
    return ReadTag(Path, Text, false);
}
