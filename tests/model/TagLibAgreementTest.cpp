// TagLib, an independent ID3v1 implementation, reads what we write and
// writes what we read, on a real MP3 file made by an MPEG encoder.

#include "TestFiles.h"
#include "tags/TagFile.h"

#include <gtest/gtest.h>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <cstring>
#include <string>

namespace {

// Starts from the empty record, so fields not set here keep its values.
TID3v1Tag MakeTag(const char* Title, const char* Artist, const char* Album) {
    TID3v1Tag Tag = EmptyID3v1Tag();
    StrToTagField(Title, Tag.Title);
    StrToTagField(Artist, Tag.Artist);
    StrToTagField(Album, Tag.Album);
    StrToTagField("2020", Tag.Year);
    return Tag;
}

struct TTagLibView {
    bool HasTag;
    std::string Title, Artist, Album;
};

TTagLibView ReadWithTagLib(const std::string& Path) {
    TagLib::MPEG::File File(Path.c_str());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_TRUE(File.isValid()) << "TagLib does not take " << Path << " for an MPEG file";
    // With false, TagLib does not create a missing tag. The tag belongs to File, so its texts are
    // copied out before File is destroyed.
    TagLib::ID3v1::Tag* Tag = File.ID3v1Tag(false);
    if (!File.hasID3v1Tag() || !Tag)
        return {false, "", "", ""};
    return {true, Tag->title().to8Bit(), Tag->artist().to8Bit(), Tag->album().to8Bit()};
}

class TagLibAgreementTest : public testing::Test {
protected:
    TTempDir Dir;
    std::string Audio = FixtureBytes("untagged.mp3");
    std::string Song = Dir / "song.mp3";
    // Each test works on a copy, so the fixture stays as it is and Audio remains the reference for
    // the bytes before the tag.
    void SetUp() override { WriteBytes(Song, Audio); }
};

} // namespace

// The other tests build on this: with a tag already there, an append would leave two.
TEST_F(TagLibAgreementTest, TheFixtureIsAnUntaggedMpegFile) {
    EXPECT_FALSE(ReadWithTagLib(Song).HasTag);
}

TEST_F(TagLibAgreementTest, TagLibReadsWhatAppendAndWriteStored) {
    AppendID3v1Tag(Song, MakeTag("First Title", "The Artist", "The Album"));
    TTagLibView View = ReadWithTagLib(Song);
    EXPECT_TRUE(View.HasTag);
    EXPECT_EQ(View.Title, "First Title");
    EXPECT_EQ(View.Artist, "The Artist");
    EXPECT_EQ(View.Album, "The Album");

    // Thirty letters fill the artist field with no closing zero, and the empty album shows that
    // nothing of "The Album" is left behind.
    WriteID3v1Tag(Song, MakeTag("Second Title", std::string(30, 'a').c_str(), ""));
    View = ReadWithTagLib(Song);
    EXPECT_EQ(View.Title, "Second Title");
    EXPECT_EQ(View.Artist, std::string(30, 'a'));
    EXPECT_EQ(View.Album, "");

    const std::string Bytes = ReadBytes(Song);
    // Exactly one record longer: the second call replaced the first tag.
    ASSERT_EQ(Bytes.size(), Audio.size() + 128);
    EXPECT_EQ(Bytes.substr(0, Audio.size()), Audio) << "the audio before the tag changed";
}

TEST_F(TagLibAgreementTest, WeReadWhatTagLibStored) {
    {
        // The block closes TagLib's file before our own read. Here true creates the missing tag,
        // and StripOthers leaves ID3v1 as the only kind in the file.
        TagLib::MPEG::File File(Song.c_str());
        TagLib::ID3v1::Tag* Tag = File.ID3v1Tag(true);
        Tag->setTitle("Written By TagLib");
        Tag->setArtist("Someone");
        Tag->setAlbum("Somewhere");
        ASSERT_TRUE(File.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripOthers));
    }
    TID3v1Tag Tag;
    ReadID3v1Tag(Song, Tag);
    EXPECT_TRUE(IsID3v1Tag(Tag));
    EXPECT_EQ(TagFieldToStr(Tag.Title), "Written By TagLib");
    EXPECT_EQ(TagFieldToStr(Tag.Artist), "Someone");
    EXPECT_EQ(TagFieldToStr(Tag.Album), "Somewhere");
}
