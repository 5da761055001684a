// An ID3v2 tag longer than one read gives, read frame by frame past its
// pictures, exactly what the whole tag handed to TagLib gives: on tags
// made to hit each step of TagLib's walk (sizes of 2.4 stored plain, frames
// cut by the tag's end, flags that make a frame read past its bytes...),
// on thousands of tags with their frame headers damaged at random, and
// with a fault at every call in turn.

#include "TestFiles.h"
#include "door/FaultInjection.h"
#include "door/FileHandle.h"
#include "id3v2/ID3v2Reader.h"
#include "id3v2/TextFrames.h"

#include <gtest/gtest.h>

#include <random>
#include <unistd.h>

// Found by gtest for its messages.
static void PrintTo(const TID3v2Text& Text, std::ostream* Out) {
    *Out << "{\"" << Text.Title << "\", \"" << Text.Artist << "\", \"" << Text.Album << "\", \""
         << Text.Year << "\", \"" << Text.Comment << "\", " << Text.Track << ", " << Text.Genre
         << "}";
}

namespace {

struct TFrame {
    std::string Id;
    std::string Data;
    unsigned char Flags = 0;    // the frame's second flag byte
    bool PlainSize = false;     // 2.4: the size stored as a plain number
    std::int64_t SizeDelta = 0; // added to the size the header states
};

std::string Latin1(const std::string& Text) {
    return std::string(1, '\0') + Text;
}

// A picture of Size bytes of JPEG-like data.
TFrame Picture(std::size_t Size, unsigned char Flags = 0, bool PlainSize = false) {
    return {"APIC", std::string("\0image/jpeg\0\x03\0", 14) + std::string(Size, '\xD8'), Flags,
            PlainSize};
}

std::string Be32(std::uint32_t N) {
    return {static_cast<char>(N >> 24), static_cast<char>(N >> 16), static_cast<char>(N >> 8),
            static_cast<char>(N)};
}

std::string SyncSafe(std::uint32_t N) {
    return {static_cast<char>((N >> 21) & 0x7F), static_cast<char>((N >> 14) & 0x7F),
            static_cast<char>((N >> 7) & 0x7F), static_cast<char>(N & 0x7F)};
}

struct TTag {
    unsigned char Version = 3;
    unsigned char Flags = 0;
    std::vector<TFrame> Frames;
    std::string Padding = std::string(512, '\0');
    std::int64_t SizeDelta = 0; // added to the size the tag's header states
    std::size_t CutAt = 0;      // the file ends here, when not 0
};

// The file: the tag, then some audio.
std::string FileOf(const TTag& Tag) {
    std::string Frames;
    for (const TFrame& F : Tag.Frames) {
        const auto Size =
            static_cast<std::uint32_t>(static_cast<std::int64_t>(F.Data.size()) + F.SizeDelta);
        Frames += F.Id.substr(0, 4);
        Frames += Tag.Version == 4 && !F.PlainSize ? SyncSafe(Size) : Be32(Size);
        Frames += std::string(1, '\0') + static_cast<char>(F.Flags) + F.Data;
    }
    Frames += Tag.Padding;
    const auto Size =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(Frames.size()) + Tag.SizeDelta);
    std::string File = "ID3" + std::string(1, static_cast<char>(Tag.Version)) + '\0' +
                       static_cast<char>(Tag.Flags) + SyncSafe(Size) + Frames +
                       std::string(3000, '\xAA');
    if (Tag.CutAt != 0)
        File.resize(Tag.CutAt);
    return File;
}

TGathered GatherOf(const std::string& Path, std::string& Tag) {
    TFileHandle File;
    if (!File.OpenForReading(Path))
        return TGathered::Unreadable;
    std::string Head(4096, '\0');
    File.ReadAllAt(Head.data(), Head.size(), 0);
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Head.data());
    const std::int64_t Size = 10 + (Bytes[6] << 21 | Bytes[7] << 14 | Bytes[8] << 7 | Bytes[9]) +
                              (Bytes[3] == 4 && (Bytes[5] & 0x10) ? 10 : 0);
    return GatherTextFrames(File, Bytes, Head.size(), std::min(Size, File.Size()), Tag);
}

struct TCase {
    const char* Name;
    TTag Tag;
    TGathered Way; // how the frames are read
};

const TFrame Title{"TIT2", Latin1("A Title")};
const TFrame Artist{"TPE1", Latin1("An Artist")};
const TFrame Album{"TALB", Latin1("An Album")};
const TFrame Track{"TRCK", Latin1("7/12")};
const TFrame Genre{"TCON", Latin1("Rock")};
const TFrame Comment{"COMM", std::string("\0eng\0A comment", 14)};
// A long comment, its size over 127 and of no plain ID inside it.
const TFrame LongComment{"COMM", std::string("\0eng\0", 5) + std::string(295, 'x')};

const TCase Cases[] = {
    {"TextThenAPictureThenPadding",
     {3, 0, {Title, Artist, Album, Track, Genre, Comment, Picture(100000)}},
     TGathered::Frames},
    {"APictureFirst", {3, 0, {Picture(50000), Title, Artist, Comment}}, TGathered::Frames},
    {"TextAroundTwoPictures",
     {3, 0, {Title, Picture(20000), Artist, Picture(20000), Album}},
     TGathered::Frames},
    {"Version24SizesOfSevenBits",
     {4, 0, {Title, LongComment, Picture(40000), Artist}},
     TGathered::Frames},
    {"Version24APictureSizedPlain", // 0x00010203 plain: seven bits a byte would end inside it
     {4, 0, {Title, Picture(0x10203 - 14, 0, true), Artist}},
     TGathered::Frames},
    {"Version24APictureSizedPlainThatLandsNowhere",
     {4, 0, {Title, {"APIC", std::string(0x10203, 'a'), 0, true, 0}}, std::string(4, '\0')},
     TGathered::ReadWhole},
    {"Version24ATextSizedPlain",
     {4, 0, {Picture(9000), Title, {"COMM", LongComment.Data, 0, true}, Artist}},
     TGathered::ReadWhole},
    {"Version24ATextSizedPlainBeforeThePicture",
     {4, 0, {{"COMM", LongComment.Data, 0, true}, Picture(9000), Title}},
     TGathered::ReadWhole},
    {"Version24ASizeWithItsTopBitsSet", // 0x0000FFFF: not seven bits a byte
     {4, 0, {Title, Picture(0xFFFF - 14, 0, true), Artist}},
     TGathered::Frames},
    {"TwoTitlesThePictureBetween",
     {3, 0, {{"TIT2", Latin1("First")}, Picture(9000), {"TIT2", Latin1("Second")}}},
     TGathered::Frames},
    {"AYearOf23WithItsDayAcrossAPicture",
     {3, 0, {{"TYER", Latin1("1999")}, Picture(9000), {"TDAT", Latin1("3112")}, Title}},
     TGathered::Frames},
    {"AYearOf24FromTheOldMisspelling",
     {4, 0, {Picture(9000), {"TRDC", Latin1("2004-05-06")}}},
     TGathered::Frames},
    {"NoIdAfterThePicture",
     {3, 0, {Title, Picture(9000), {"ti t", Latin1("junk")}, Artist}},
     TGathered::ReadWhole},
    {"AnEmptyFrameAfterThePicture",
     {3, 0, {Title, Picture(9000), {"TPE2", ""}, Artist}},
     TGathered::ReadWhole},
    {"AFrameLongerThanTheTag",
     {3, 0, {Title, Picture(9000), {"TALB", Latin1("Cut"), 0, false, 100000}}},
     TGathered::ReadWhole},
    {"AFrameCutByTheTagsEnd", // its header and part of it fit: TagLib reads what there is
     {3, 0, {Title, Picture(9000), {"TALB", Latin1("Cut short"), 0, false, 515}}},
     TGathered::ReadWhole},
    {"ATagLongerThanItsFile",
     {3, 0, {Title, Picture(9000), Artist}, std::string(512, '\0'), 0, 5000},
     TGathered::ReadWhole},
    {"ATagSaidShorterThanItsFrames",
     {3, 0, {Title, Picture(9000), Artist, Album}, "", -20},
     TGathered::ReadWhole},
    {"AFrameHeaderInTheLastTenBytes", // TagLib does not read it
     {3, 0, {Title, Picture(9000), {"TPE1", Latin1("x")}}, "", -2},
     TGathered::Frames},
    {"BytesAfterThePadding",
     {3, 0, {Title, Picture(9000)}, std::string(8, '\0') + "TPE1 and more"},
     TGathered::Frames},
    {"ACompressedText", {3, 0, {Picture(9000), {"TIT2", "zlib?", 0x80}}}, TGathered::ReadWhole},
    {"AnEncryptedTextOf24",
     {4, 0, {Picture(9000), {"TIT2", "\x01xxxx", 0x04}}},
     TGathered::ReadWhole},
    {"ATextOf24WithItsLengthGiven",
     {4, 0, {Picture(9000), {"TIT2", std::string("\0\0\0\x05", 4) + Latin1("Hello"), 0x01}}},
     TGathered::ReadWhole},
    {"APictureOf24WithItsLengthGiven",
     {4, 0, {Title, Picture(9000, 0x01), Artist}},
     TGathered::Frames},
    {"AnEmptyPictureOf24WithItsLengthGiven",
     {4, 0, {Title, Picture(9000), {"APIC", "abc", 0x01}, Artist}},
     TGathered::ReadWhole},
    {"AnUnsynchronisedTextOf24",
     {4, 0, {Picture(9000), {"TIT2", Latin1("\xFF x"), 0x02}}},
     TGathered::ReadWhole},
    {"AnUnsynchronisedTag", {3, 0x80, {Title, Picture(9000), Artist}}, TGathered::ReadWhole},
    {"AnExtendedHeader",
     {3, 0x40, {{std::string("\0\0\0\x06", 4), std::string(6, '\0')}, Title, Picture(9000)}},
     TGathered::ReadWhole},
    {"AFooter", {4, 0x10, {Title, Picture(9000), Artist}, ""}, TGathered::ReadWhole},
    {"AnExperimentalTag", {3, 0x20, {Title, Picture(9000), Artist}}, TGathered::Frames},
    {"AFrameOf22In23",
     {3, 0, {Picture(9000), {std::string("TT2\0", 4), Latin1("Old")}}},
     TGathered::ReadWhole},
    {"Version22", {2, 0, {}, std::string(9000, '\0')}, TGathered::ReadWhole},
    {"ATextLongerThanARead",
     {3, 0, {Picture(9000), {"TXXX", Latin1(std::string(20000, 'y'))}, Title}},
     TGathered::Frames},
    {"OnlyAPicture", {4, 0, {Picture(9000)}}, TGathered::Frames},
    {"NoPaddingAtAll", {3, 0, {Title, Picture(9000), Artist}, ""}, TGathered::Frames},
    {"PaddingAlone", {3, 0, {}, std::string(9000, '\0')}, TGathered::Frames},
};

void PrintTo(const TCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ID3v2GatherTest : public testing::TestWithParam<TCase> {};

} // namespace

TEST_P(ID3v2GatherTest, TheFramesReadGiveWhatTheWholeTagGives) {
    const TCase& Case = GetParam();
    TTempDir Dir;
    const std::string Path = Dir / "song.mp3";
    const std::string Bytes = FileOf(Case.Tag);
    ASSERT_GT(Bytes.size(), 4096u) << "longer than the first read";
    WriteBytes(Path, Bytes);

    TID3v2Text Whole, Gathered;
    const TID3v2Read WholeRead = ReadID3v2Whole(Path, Whole);
    EXPECT_EQ(ReadID3v2(Path, Gathered), WholeRead);
    EXPECT_EQ(Gathered, Whole);
    std::string Tag;
    EXPECT_EQ(GatherOf(Path, Tag), Case.Way);
    if (Case.Way == TGathered::Frames) {
        EXPECT_EQ(Tag.find("APIC"), std::string::npos) << "no picture is read";
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, ID3v2GatherTest, testing::ValuesIn(Cases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ID3v2Gather, TagsWithTheirFrameHeadersDamagedReadAsWholeTagsRead) {
    // Each tag's frame headers, its own header's flags and size, damaged a
    // byte or three at a time: every step of the walk meets sizes, IDs and
    // flags it did not expect.
    const TTag Bases[] = {
        {3, 0, {Title, Artist, Picture(6000), Album, Comment, Track}},
        {4, 0, {Title, LongComment, Picture(6000), Artist, Genre}},
        {4, 0, {Picture(0x10203 - 14, 0, true), Title, {"TYER", Latin1("2001")}}},
        {3, 0, {{"TYER", Latin1("1999")}, Picture(5000), {"TDAT", Latin1("0101")}, Title}, ""},
    };
    TTempDir Dir;
    const std::string Path = Dir / "song.mp3";
    std::mt19937 Random(20270104);
    int Gathered = 0;
    for (int Round = 0; Round < 1500; ++Round) {
        const TTag& Base = Bases[Round % std::size(Bases)];
        std::string Bytes = FileOf(Base);
        std::vector<std::size_t> Headers = {3, 5, 6, 7, 8, 9};
        for (std::size_t At = 10, I = 0; I < Base.Frames.size(); ++I) {
            for (std::size_t B = 0; B < 10; ++B)
                Headers.push_back(At + B);
            At += 10 + Base.Frames[I].Data.size();
        }
        for (int Damage = 1 + Round % 3; Damage > 0; --Damage) {
            const std::size_t At = Headers[Random() % Headers.size()];
            const unsigned Kind = Random() % 4;
            Bytes[At] = Kind == 0   ? static_cast<char>(Random())
                        : Kind == 1 ? static_cast<char>(Bytes[At] + 1)
                        : Kind == 2 ? static_cast<char>(Bytes[At] - 1)
                                    : static_cast<char>(Bytes[At] ^ 0x80);
        }
        WriteBytes(Path, Bytes);
        TID3v2Text Whole, Fast;
        const TID3v2Read WholeRead = ReadID3v2Whole(Path, Whole);
        ASSERT_EQ(ReadID3v2(Path, Fast), WholeRead) << "round " << Round;
        ASSERT_EQ(Fast, Whole) << "round " << Round;
        std::string Tag;
        Gathered += GatherOf(Path, Tag) == TGathered::Frames;
    }
    EXPECT_GT(Gathered, 150) << "damaged tags are read frame by frame too, not only whole";
}

TEST(ID3v2Gather, AFaultAtAnyReadLeavesTheTagUnreadable) {
    TTempDir Dir;
    const std::string Path = Dir / "song.mp3";
    WriteBytes(Path, FileOf({4, 0, {Title, Picture(20000), Artist, Picture(20000), Album}}));
    TID3v2Text Whole;
    ASSERT_EQ(ReadID3v2Whole(Path, Whole), TID3v2Read::Found);
    std::uint64_t Calls;
    {
        const TFaultScope Count({~std::uint64_t{0}, TFault::Fail, EIO});
        TID3v2Text Text;
        ASSERT_EQ(ReadID3v2(Path, Text), TID3v2Read::Found);
        Calls = Count.Calls();
    }
    ASSERT_GE(Calls, 6u) << "open, look, a read for each stretch of frames, close";
    for (std::uint64_t Call = 1; Call <= Calls; ++Call) {
        TID3v2Text Text;
        TID3v2Read Read;
        int Error;
        {
            const TFaultScope Fault({Call, TFault::Fail, EIO});
            Read = ReadID3v2(Path, Text);
            Error = errno;
            ASSERT_TRUE(Fault.Hit()) << "call " << Call;
        }
        if (Call < Calls) {
            EXPECT_EQ(Read, TID3v2Read::Unreadable) << "call " << Call;
            EXPECT_EQ(Error, EIO) << "call " << Call;
        } else {
            // The close of a file only read loses nothing.
            EXPECT_EQ(Read, TID3v2Read::Found);
            EXPECT_EQ(Text, Whole);
        }
    }
}

TEST(ID3v2Gather, TextFramesThatFillAllATagCanHoldAreReadWhole) {
    // A title, then a frame of text all but filling the 28 bits of a tag's
    // size (a hole of 256 MB on disk): no room is left for the padding
    // after the frames gathered.
    TTempDir Dir;
    const std::string Path = Dir / "song.mp3";
    const std::uint32_t Most = 0x0FFFFFFF;
    const std::string Head = "ID3" + std::string("\3\0\0", 3) + SyncSafe(Most) + "TIT2" + Be32(6) +
                             std::string(2, '\0') + Latin1("Hello") + "TSIZ" +
                             Be32(Most - 16 - 10 - 3) + std::string(2, '\0');
    WriteBytes(Path, Head);
    ASSERT_EQ(::truncate(Path.c_str(), 10 + Most + 400), 0);
    TID3v2Text Whole, Gathered;
    ASSERT_EQ(ReadID3v2Whole(Path, Whole), TID3v2Read::Found);
    EXPECT_EQ(Whole.Title, "Hello");
    EXPECT_EQ(ReadID3v2(Path, Gathered), TID3v2Read::Found);
    EXPECT_EQ(Gathered, Whole);
    std::string Tag;
    EXPECT_EQ(GatherOf(Path, Tag), TGathered::ReadWhole);
}
