/*
 * Checks reading, overwriting, appending and saving of the 128-byte ID3v1 record at the end of a
 * file, byte for byte on real files. The fixture gives each test a folder and a song path; a test
 * fills the file, calls the tag functions and reads the bytes back. Reading raises no error: it
 * yields the last bytes whatever they are, or zeros, and IsID3v1Tag tells whether they form a tag.
 * The writing functions raise TCorvaneError and are expected to leave the file as it was.
 */
#include "tags/TagFile.h"
#include "CorvaneError.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// Comparing raw bytes also shows leftovers behind a field's closing zero, which a comparison as
// text would miss.
std::string RecordBytes(const TID3v1Tag& Tag) {
    return std::string(reinterpret_cast<const char*>(&Tag), sizeof Tag);
}

// Bytes must hold at least a full record, since the copy takes sizeof Tag bytes without looking at
// the length.
TID3v1Tag RecordFrom(const std::string& Bytes) {
    TID3v1Tag Tag;
    std::memcpy(&Tag, Bytes.data(), sizeof Tag);
    return Tag;
}

TID3v1Tag Read(const std::string& Path) {
    TID3v1Tag Tag;
    // Zeros would not do as filling: a failed read that assigned nothing would then look like the
    // zero record it has to give.
    std::memset(&Tag, 0x55, sizeof Tag); // must be assigned in full
    ReadID3v1Tag(Path, Tag);
    return Tag;
}

// 305 bytes, longer than two records, so a write at a wrong offset damages bytes that the tests
// compare.
const std::string Audio = std::string(300, '\xFF') + "audio";

class TagFileTest : public testing::Test {
protected:
    TTempDir Dir;
    // Built from Dir, so it has to stay declared after it.
    std::string Song = Dir / "song.mp3";
};

} // namespace

TEST_F(TagFileTest, ReadTrimsTitleArtistAlbumOnly) {
    WriteBytes(Song, Audio + TagBytes("  Hello  ", std::string(30, 'A'), std::string(30, ' '),
                                      " 199", "  comment ", 7));
    const TID3v1Tag Tag = Read(Song);
    EXPECT_EQ(std::string(Tag.Header, 3), "TAG");
    // The 5 letters move to the front and 25 zeros fill the field. The length is given each time
    // because a full field, like the artist here, has no closing zero.
    EXPECT_EQ(std::string(Tag.Title, 30), "Hello" + std::string(25, '\0'));
    EXPECT_EQ(std::string(Tag.Artist, 30), std::string(30, 'A'));
    EXPECT_EQ(std::string(Tag.Album, 30), std::string(30, '\0'));
    EXPECT_EQ(std::string(Tag.Year, 4), " 199");
    EXPECT_EQ(TagFieldToStr(Tag.Comment), "  comment ");
    EXPECT_EQ(Tag.Genre, 7);
}

TEST_F(TagFileTest, ReadDropsWhatFollowsAZeroInsideAField) {
    // The s suffix keeps the zero inside the string; a plain literal would end at "ab" and test
    // nothing.
    WriteBytes(Song, Audio + TagBytes("ab\0cd"s, "x", "y"));
    EXPECT_EQ(std::string(Read(Song).Title, 30), "ab" + std::string(28, '\0'));
}

TEST_F(TagFileTest, ReadOfAnUntaggedFileGivesItsLastBytesTrimmed) {
    // 2 + 31 + 95 = 128 bytes. The header takes "XY" and one space, the title the other 30 spaces,
    // and the z's fill the rest, so trimming empties the title alone.
    const std::string Tail = "XY" + std::string(31, ' ') + std::string(95, 'z');
    WriteBytes(Song, Audio + Tail);
    TID3v1Tag Expected = RecordFrom(Tail);
    TrimTagField(Expected.Title);
    TrimTagField(Expected.Artist);
    TrimTagField(Expected.Album);
    const TID3v1Tag Tag = Read(Song);
    EXPECT_EQ(RecordBytes(Tag), RecordBytes(Expected));
    EXPECT_FALSE(IsID3v1Tag(Tag));
}

TEST_F(TagFileTest, ReadOfAShortFileTakesItsBytesFromTheStart) {
    const std::string Fifty = "TAG" + std::string(47, 'q');
    WriteBytes(Song, Fifty);
    const TID3v1Tag Tag = Read(Song);
    EXPECT_TRUE(IsID3v1Tag(Tag));
    // The artist starts at byte 33, after 3 of header and 30 of title. From there the file has 17
    // bytes left, and 78 zeros complete the record.
    EXPECT_EQ(RecordBytes(Tag).substr(33), Fifty.substr(33) + std::string(128 - 50, '\0'));
}

TEST_F(TagFileTest, UnreadablePathsGiveZeroBytesWithoutBlocking) {
    const std::string Zeros(128, '\0');
    WriteBytes(Song, "");
    EXPECT_EQ(RecordBytes(Read(Song)), Zeros) << "empty file";
    EXPECT_EQ(RecordBytes(Read(Dir / "missing.mp3")), Zeros) << "missing file";
    ASSERT_EQ(::mkdir((Dir / "folder.mp3").c_str(), 0755), 0);
    EXPECT_EQ(RecordBytes(Read(Dir / "folder.mp3")), Zeros) << "directory";
    // A FIFO without a writer would block a plain open() or read() forever.
    ASSERT_EQ(::mkfifo((Dir / "x.mp3").c_str(), 0644), 0);
    EXPECT_EQ(RecordBytes(Read(Dir / "x.mp3")), Zeros) << "FIFO";
}

TEST_F(TagFileTest, ReadFollowsASymbolicLinkToAFile) {
    WriteBytes(Song, Audio + TagBytes("T", "A", "B"));
    ASSERT_EQ(::symlink(Song.c_str(), (Dir / "link.mp3").c_str()), 0);
    EXPECT_EQ(TagFieldToStr(Read(Dir / "link.mp3").Title), "T");
}

TEST_F(TagFileTest, WriteReplacesOnlyTheLastRecordAndSetsTheHeader) {
    WriteBytes(Song, Audio + TagBytes("old", "old", "old", "1999", "c", 3));
    TID3v1Tag Tag = RecordFrom(TagBytes("new", "artist", "album", "2001", "note", 9));
    // With the header cleared, the "TAG" found in the file can only come from the writer.
    std::memset(Tag.Header, 0, 3);
    WriteID3v1Tag(Song, Tag);
    EXPECT_EQ(std::string(Tag.Header, 3), "\0\0\0"s) << "the caller's record is not changed";
    EXPECT_EQ(ReadBytes(Song), Audio + TagBytes("new", "artist", "album", "2001", "note", 9));
}

TEST_F(TagFileTest, AppendAddsOneRecordAfterTheLastByte) {
    WriteBytes(Song, Audio);
    AppendID3v1Tag(Song, RecordFrom(TagBytes(" T ", "A", "B")));
    // The spaces around the title reach the disk as given; trimming belongs to reading, as the
    // next check shows.
    EXPECT_EQ(ReadBytes(Song), Audio + TagBytes(" T ", "A", "B"));
    EXPECT_EQ(TagFieldToStr(Read(Song).Title), "T");

    WriteBytes(Song, "");
    AppendID3v1Tag(Song, EmptyID3v1Tag());
    EXPECT_EQ(ReadBytes(Song), "TAG" + std::string(125, '\0'));
}

TEST_F(TagFileTest, WritesOnAMissingFileNameThePathAndCreateNothing) {
    const std::string Missing = Dir / "missing.mp3";
    const std::string Expected = "Error writing to file: Unable to open file \"" + Missing + "\"";
    // The list holds function pointers, so both functions must keep the same signature.
    for (auto Write : {WriteID3v1Tag, AppendID3v1Tag}) {
        try {
            Write(Missing, EmptyID3v1Tag());
            ADD_FAILURE() << "no error raised";
        } catch (const TCorvaneError& Error) {
            EXPECT_EQ(std::string(Error.what()), Expected);
        }
    }
    EXPECT_FALSE(FileExists(Missing));
}

TEST_F(TagFileTest, WritesToAReadOnlyFileFailAndLeaveItUnchanged) {
    const std::string Before = Audio + TagBytes("T", "A", "B");
    WriteBytes(Song, Before);
    TWriteProtect Protect(Song);
    EXPECT_EQ(TagFieldToStr(Read(Song).Title), "T");
    EXPECT_THROW(WriteID3v1Tag(Song, EmptyID3v1Tag()), TCorvaneError);
    EXPECT_THROW(AppendID3v1Tag(Song, EmptyID3v1Tag()), TCorvaneError);
    EXPECT_THROW(SaveID3v1Tag(Song, EmptyID3v1Tag()), TCorvaneError);
    EXPECT_EQ(ReadBytes(Song), Before);
}

TEST_F(TagFileTest, WriteToAFileShorterThanATagFailsAndLeavesItUnchanged) {
    // 50 bytes leave no room for a record: its start would lie at 50 - 128 = -78. The leading
    // "TAG" must not be taken for one.
    WriteBytes(Song, "TAG" + std::string(47, 'q'));
    try {
        WriteID3v1Tag(Song, EmptyID3v1Tag());
        ADD_FAILURE() << "no error raised";
    } catch (const TCorvaneError& Error) {
        // rfind from position 0 matches only at the start, so this checks the prefix and leaves
        // the reason open.
        EXPECT_EQ(std::string(Error.what()).rfind("Error writing to file: ", 0), 0u);
    }
    EXPECT_EQ(ReadBytes(Song), "TAG" + std::string(47, 'q'));
}

TEST_F(TagFileTest, WritesToFilesThatAreNotRegularFail) {
    ASSERT_EQ(::mkfifo((Dir / "x.mp3").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((Dir / "d.mp3").c_str(), 0755), 0);
    for (const std::string& Path : {Dir / "x.mp3", Dir / "d.mp3"}) {
        EXPECT_THROW(WriteID3v1Tag(Path, EmptyID3v1Tag()), TCorvaneError) << Path;
        EXPECT_THROW(AppendID3v1Tag(Path, EmptyID3v1Tag()), TCorvaneError) << Path;
    }
}

TEST_F(TagFileTest, AnAppendOnAFullDiskLeavesTheFileAtItsOldSize) {
    WriteBytes(Song, Audio);
    std::string Message;
    {
        // The limit is 305 + 50 = 355 bytes, so only 50 of the 128 fit, and a partly written
        // record has to be cut off again. The inner block destroys Full before the checks run.
        TFileSizeLimit Full(static_cast<std::int64_t>(Audio.size()) + 50);
        try {
            AppendID3v1Tag(Song, RecordFrom(TagBytes("T", "A", "B")));
        } catch (const TCorvaneError& Error) {
            Message = Error.what();
        }
    }
    EXPECT_EQ(Message,
              "Error writing to file: Unable to write to file \"" + Song + "\": File too large");
    EXPECT_EQ(ReadBytes(Song), Audio);
}

TEST_F(TagFileTest, NamesThatAreNotUtf8AreReadAndWrittenLikeAnyOther) {
    // Neither byte is valid UTF-8 here, so a path passed through a text conversion would no longer
    // name this file.
    const std::string Latin1 = Dir / "Caf\xE9 \xFF.mp3";
    WriteBytes(Latin1, Audio);
    AppendID3v1Tag(Latin1, RecordFrom(TagBytes("T\xE9", "A", "B")));
    WriteID3v1Tag(Latin1, RecordFrom(TagBytes("T\xE8", "A", "B")));
    EXPECT_EQ(TagFieldToStr(Read(Latin1).Title), "T\xE8");
    // One record, 305 + 128 = 433 bytes: the write replaced what the append had added.
    EXPECT_EQ(FileSize(Latin1), static_cast<std::int64_t>(Audio.size() + 128));
}

TEST_F(TagFileTest, SaveOverwritesATagThatIsThereAndAppendsOtherwise) {
    WriteBytes(Song, Audio);
    EXPECT_EQ(SaveID3v1Tag(Song, RecordFrom(TagBytes("1", "A", "B"))).Kind, TTagWrite::Appended);
    // The second save finds the record of the first and replaces it, so repeated saves do not make
    // the file grow.
    EXPECT_EQ(SaveID3v1Tag(Song, RecordFrom(TagBytes("2", "A", "B"))).Kind, TTagWrite::Overwritten);
    EXPECT_EQ(ReadBytes(Song), Audio + TagBytes("2", "A", "B"));

    // A short file that starts with "TAG" does not end in a tag.
    const std::string Short = "TAG" + std::string(47, 'q');
    WriteBytes(Song, Short);
    EXPECT_EQ(SaveID3v1Tag(Song, EmptyID3v1Tag()).Kind, TTagWrite::Appended);
    EXPECT_EQ(ReadBytes(Song), Short + "TAG" + std::string(125, '\0'));
}
