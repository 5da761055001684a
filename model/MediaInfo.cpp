/*
 * Judges a media file by its ID3v1 record and keeps the result with the file's path and identity.
 * Setting a new path, refreshing, or handing in a finished read all end in Judge, which overwrites
 * the whole stored state. Only the raw record and a small status are stored; the trimmed tag and
 * the status text are worked out again on request.
 */
#include "MediaInfo.h"

#include "door/FileHandle.h"
#include "names/PathRules.h"
#include "tags/TagFile.h"

#include <cerrno>

namespace {

// Rule 3 names each missing field on a line of its own; the album line ends
// without a line break. Indexed by the bits title-missing (4),
// artist-missing (2), album-missing (1); 7 (nothing present) never applies.
constexpr std::string_view IncompleteTexts[] = {
    "",
    "There is no album info available.",
    "Ther is no artist available.\r\n",
    "Ther is no artist available.\r\nThere is no album info available.",
    "The song has no title.\r\n",
    "The song has no title.\r\nThere is no album info available.",
    "The song has no title.\r\nTher is no artist available.\r\n",
    "",
};

} // namespace

TTagVerdict JudgeTag(const TID3v1Tag& Tag) {
    if (!IsID3v1Tag(Tag))
        return {msNoTag, "Media file has no tag information"};
    const std::string_view Title = TagFieldView(Tag.Title);
    const std::string_view Artist = TagFieldView(Tag.Artist);
    const std::string_view Album = TagFieldView(Tag.Album);
    if (!Title.empty() && !Artist.empty() && !Album.empty())
        return {msComplete, "OK"};
    // The three texts joined keep something after trimming exactly when one
    // of them holds a byte above 32.
    const bool HasText = !TrimControlAndBlanks(Title).empty() ||
                         !TrimControlAndBlanks(Album).empty() ||
                         !TrimControlAndBlanks(Artist).empty();
    if (HasText) {
        // Neither 0 nor 7 can occur here: all three present returned above, and HasText needs one
        // field that is not empty. With only an artist, 4 | 1 = 5 picks the title and album lines.
        const int Missing =
            (Title.empty() ? 4 : 0) | (Artist.empty() ? 2 : 0) | (Album.empty() ? 1 : 0);
        return {msIncomplete, IncompleteTexts[Missing]};
    }
    return {msNoTag, "Media has no TagInfo"};
}

void TMediaInfo::SetFileName(const std::string& Value) {
    // An unchanged path costs no disk access; rereading the same file takes Refresh.
    if (FPath.Equals(Value))
        return;
    FPath = TListedPath(Value);
    LoadInfo();
}

void TMediaInfo::Refresh() {
    LoadInfo();
}

bool TMediaInfo::ReadsTagAt(std::string_view Path) {
    return HasExtension(Path, ".mp3");
}

void TMediaInfo::LoadInfo() {
    const std::string Path = FPath.Str();
    Judge(ReadsTag() ? ReadTagAndIdentity(Path) : LookAt(Path));
}

void TMediaInfo::LoadWithTag(const TListedPath& Path, const TTagRead& Read) {
    FPath = Path;
    // Read is dropped when this entry doesn't read tags; the file is then looked at for its
    // identity alone.
    Judge(ReadsTag() ? Read : LookAt(FPath.Str()));
}

TTagRead TMediaInfo::LookAt(const std::string& Path) {
    TTagRead Look;
    Look.Identity = IdentityAt(Path);
    // errno is taken straight after the failed look, before another call can overwrite it.
    if (!Look.Identity.Known())
        Look.Error = errno;
    return Look;
}

void TMediaInfo::Judge(const TTagRead& Read) {
    // Kept untrimmed; Tag() trims a copy.
    FEnd = Read.End;
    FDevice = Read.Identity.Device;
    FInode = Read.Identity.Inode;
    FSize = Read.Identity.Size;
    FModifiedSec = Read.Identity.ModifiedSec;
    FModifiedNsec = Read.Identity.ModifiedNsec;
    FType = static_cast<std::uint16_t>(Read.Identity.Type);
    FReadError = static_cast<std::uint8_t>(Read.Error);
    FStatus = static_cast<std::uint8_t>(JudgeTag(Read.Tag).Status) & 0xF;
    FAccess = static_cast<std::uint8_t>(Read.Access) & 0xF;
}

std::string_view TMediaInfo::StatusText() const {
    // The text is a literal or a table entry, so it doesn't point into the temporary tag.
    return FPath.Empty() ? std::string_view() : JudgeTag(Tag()).Text;
}

TID3v1Tag TMediaInfo::Tag() const {
    TID3v1Tag Tag = FEnd;
    TrimTextFields(Tag);
    return Tag;
}

// The raw record alone takes 128 of these bytes, leaving 56 for all other fields.
static_assert(sizeof(TMediaInfo) <= 184, "an entry should fit one allocator block of 192 bytes");
