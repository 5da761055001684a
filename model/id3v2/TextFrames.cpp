#include "id3v2/TextFrames.h"

#include "door/FileHandle.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::int64_t HeaderSize = 10; // of the tag and of each frame
constexpr std::size_t Block = 4096;     // read at a time past the head
constexpr std::size_t Padding = 16;     // after the frames of the tag made
constexpr std::size_t MaxTagSize = 0x0FFFFFFF;

// Bytes of the file, [Start, Start + Size): the head at first, then each
// block read past it.
class TWindow {
public:
    TWindow(TFileHandle& File, const unsigned char* Head, std::size_t HeadSize, std::int64_t End)
        : FFile(File), FAt(Head), FSize(HeadSize), FEnd(End) {}

    // Count bytes at Offset at hand (Offset + Count <= the tag's end).
    bool Need(std::int64_t Offset, std::size_t Count) {
        if (Offset >= FStart &&
            Offset + static_cast<std::int64_t>(Count) <= FStart + static_cast<std::int64_t>(FSize))
            return true;
        const auto Size =
            static_cast<std::size_t>(std::min<std::int64_t>(std::max(Count, Block), FEnd - Offset));
        FOwn.resize(Size);
        if (!FFile.ReadAllAt(FOwn.data(), Size, Offset))
            return false;
        FAt = FOwn.data();
        FStart = Offset;
        FSize = Size;
        return true;
    }
    const unsigned char* At(std::int64_t Offset) const { return FAt + (Offset - FStart); }

    // Appends Count bytes at Offset to Out: from the window where it holds
    // them, else read straight into Out.
    bool AppendTo(std::string& Out, std::int64_t Offset, std::size_t Count) {
        if (Count <= Block) {
            if (!Need(Offset, Count))
                return false;
            Out.append(reinterpret_cast<const char*>(At(Offset)), Count);
            return true;
        }
        const std::size_t Was = Out.size();
        Out.resize(Was + Count);
        return FFile.ReadAllAt(Out.data() + Was, Count, Offset);
    }

private:
    TFileHandle& FFile;
    const unsigned char* FAt;
    std::int64_t FStart = 0;
    std::size_t FSize;
    std::int64_t FEnd;
    std::vector<unsigned char> FOwn;
};

bool IsFrameId(const unsigned char* Id) {
    return std::all_of(Id, Id + 4, [](unsigned char C) {
        return (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
    });
}

std::uint32_t BigEndian(const unsigned char* B) {
    return std::uint32_t{B[0]} << 24 | std::uint32_t{B[1]} << 16 | std::uint32_t{B[2]} << 8 | B[3];
}

// A frame size of version 2.4 as TagLib reads it: seven bits a byte, but a
// plain number where a byte has its top bit set, as some writers stored it.
std::uint32_t SyncSafeOrPlain(const unsigned char* B) {
    if ((B[0] | B[1] | B[2] | B[3]) & 0x80)
        return BigEndian(B);
    return std::uint32_t{B[0]} << 21 | std::uint32_t{B[1]} << 14 | std::uint32_t{B[2]} << 7 | B[3];
}

// Whether the frames of this ID go into the text: text frames (TIT2, TPE1,
// TALB, TRCK, TCON, TDRC, and TYER, TDAT and TIME that make the date of
// version 2.3, all kept, so that their counts stay as TagLib counts them)
// and comments. No other frame is ever renamed into one of these.
bool IsTextFrame(const unsigned char* Id) {
    return Id[0] == 'T' || std::equal(Id, Id + 4, "COMM");
}

} // namespace

TGathered GatherTextFrames(TFileHandle& File, const unsigned char* Head, std::size_t HeadSize,
                           std::int64_t TagEnd, std::string& Tag) {
    const unsigned char Version = Head[3];
    // Unsynchronisation (of the whole tag in 2.3, of each frame's bytes in
    // 2.4), an extended header and a footer each move what the walk reads.
    if ((Version != 3 && Version != 4) || (Head[5] & 0xD0) != 0 || TagEnd <= 2 * HeaderSize)
        return TGathered::ReadWhole;
    TWindow Window(File, Head, HeadSize, TagEnd);
    Tag.assign(reinterpret_cast<const char*>(Head), HeaderSize);

    // Whether four bytes at Offset name a frame, as TagLib asks where a
    // size of 2.4 may have been stored plain; false past the tag's end.
    bool Failed = false;
    auto NamesFrame = [&](std::int64_t Offset) {
        if (Offset < 0 || Offset + 4 > TagEnd)
            return false;
        if (!Window.Need(Offset, 4)) {
            Failed = true;
            return false;
        }
        return IsFrameId(Window.At(Offset));
    };

    // TagLib reads frames while a frame's header fits before the last ten
    // bytes, and stops at the first zero byte where a frame would start.
    for (std::int64_t At = HeaderSize; At < TagEnd - HeaderSize;) {
        if (!Window.Need(At, HeaderSize))
            return TGathered::Unreadable;
        unsigned char Frame[HeaderSize];
        std::copy_n(Window.At(At), HeaderSize, Frame);
        if (Frame[0] == 0)
            break;
        // TagLib stops at an ID that is not four capitals or digits, and takes
        // an ID ending in a zero byte as one of version 2.2: both read whole.
        if (!IsFrameId(Frame))
            return TGathered::ReadWhole;
        std::uint32_t Size = Version == 3 ? BigEndian(Frame + 4) : SyncSafeOrPlain(Frame + 4);
        bool PlainSize = false;
        if (Version == 4 && Size > 127 && !NamesFrame(At + HeaderSize + Size)) {
            const std::uint32_t Plain = BigEndian(Frame + 4);
            if (NamesFrame(At + HeaderSize + Plain)) {
                Size = Plain;
                PlainSize = true;
            }
        }
        if (Failed)
            return TGathered::Unreadable;
        const bool LengthGiven = Version == 4 && (Frame[9] & 0x01);
        const std::int64_t Rest = TagEnd - At;
        // TagLib stops at an empty frame and at one longer than the bytes from
        // its header on, and reads one cut by the tag's end as far as it goes.
        if (Size <= (LengthGiven ? 4u : 0u) || HeaderSize + Size > Rest)
            return TGathered::ReadWhole;
        if (IsTextFrame(Frame)) {
            // A frame compressed, encrypted, grouped, unsynchronised or with
            // its length given reads past its own bytes or changes them; a
            // size TagLib took as plain in 2.4 it would take as seven bits a
            // byte among other neighbours.
            if (Frame[9] != 0 || PlainSize)
                return TGathered::ReadWhole;
            if (!Window.AppendTo(Tag, At, HeaderSize + Size))
                return TGathered::Unreadable;
        }
        At += HeaderSize + Size;
    }

    // The frames end in padding, which stops TagLib's walk after the last
    // of them; and with it every frame's header lies before the last ten
    // bytes. A frame of 2.4 that looks past its end for the next frame's ID
    // finds the next one gathered, or padding and then the end: it takes
    // the size it took in the whole tag.
    Tag.append(Padding, '\0');
    const std::size_t Size = Tag.size() - HeaderSize;
    // A tag's size has 28 bits: text frames that fill nearly all of them
    // leave no room for the padding.
    if (Size > MaxTagSize)
        return TGathered::ReadWhole;
    Tag[6] = static_cast<char>((Size >> 21) & 0x7F);
    Tag[7] = static_cast<char>((Size >> 14) & 0x7F);
    Tag[8] = static_cast<char>((Size >> 7) & 0x7F);
    Tag[9] = static_cast<char>(Size & 0x7F);
    return TGathered::Frames;
}
