/*
 * Checks what a TMediaInfo makes of the file at its path: the tag, the status drawn from it, the
 * status text and the display name. Most tests write filler plus some tail bytes into a temporary
 * directory, set the path and compare the results. An entry reads when SetFileName gets a path
 * other than its current one, or when Refresh is called, so a test that rewrites a file must do
 * one of these to see the new bytes.
 */
#include "MediaInfo.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

using namespace std::string_literals;

namespace {

// Longer than the 128 bytes an ID3v1 tag takes at the end of a file, so a file of filler alone is
// long enough to hold a tag and still has none.
const std::string Audio(200, '\x11');

struct TStatusCase {
    // Also used as the name of the generated test, so it must be unique and made of letters,
    // digits or underscores.
    const char* Name;
    std::string Tail; // the file's last bytes
    TMediaStatus Status;
    std::string Text;
};

class StatusRulesTest : public testing::TestWithParam<TStatusCase> {
protected:
    TTempDir Dir;
};

} // namespace

TEST_P(StatusRulesTest, FileGivesStatusAndText) {
    const std::string Path = Dir / "song.mp3";
    WriteBytes(Path, Audio + GetParam().Tail);
    TMediaInfo Entry;
    Entry.SetFileName(Path);
    EXPECT_EQ(Entry.Status(), GetParam().Status);
    EXPECT_EQ(Entry.StatusText(), GetParam().Text);
}

// Title, artist and album alone decide: all three give msComplete, some give msIncomplete with one
// sentence for each that is missing, none gives msNoTag. Blanks and tabs count as empty, and a
// year or genre does not help. A tag with blank fields and a file without a "TAG" header share the
// status but differ in text. Texts are compared exactly, so OnlyAlbum keeps its closing line
// break.
INSTANTIATE_TEST_SUITE_P(
    Tags, StatusRulesTest,
    testing::Values(
        TStatusCase{"Complete", TagBytes("T", "A", "B"), msComplete, "OK"},
        TStatusCase{"NoAlbum", TagBytes("T", "A", ""), msIncomplete,
                    "There is no album info available."},
        TStatusCase{"OnlyTitle", TagBytes("T", "", ""), msIncomplete,
                    "Ther is no artist available.\r\nThere is no album info available."},
        TStatusCase{"OnlyAlbum", TagBytes("", "", "B"), msIncomplete,
                    "The song has no title.\r\nTher is no artist available.\r\n"},
        TStatusCase{"OnlyArtist", TagBytes("", "A", ""), msIncomplete,
                    "The song has no title.\r\nThere is no album info available."},
        TStatusCase{"BlankFieldsButYearAndGenre", TagBytes("  ", "\t", " ", "1999", "c", 5),
                    msNoTag, "Media has no TagInfo"},
        TStatusCase{"SmallLetterHeader", "tag" + TagBytes("T", "A", "B").substr(3), msNoTag,
                    "Media file has no tag information"},
        TStatusCase{"NoTag", std::string(128, 'x'), msNoTag, "Media file has no tag information"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(MediaInfo, AMissingFileHasNoTagAndStillShowsItsName) {
    TMediaInfo Entry;
    Entry.SetFileName("/nonexistent/dir/Song One.MP3");
    EXPECT_EQ(Entry.DisplayName(), "Song One.MP3");
    EXPECT_EQ(Entry.Status(), msNoTag);
    EXPECT_EQ(Entry.StatusText(), "Media file has no tag information");
}

TEST(MediaInfo, OnlyMp3FilesAreRead) {
    TTempDir Dir;
    const std::string Tagged = Audio + TagBytes("T", "A", "B");
    for (const char* Name : {"a.mp3", "b.MP3", "c.Mp3", "d.wma", "e", "f.mp3.bak"})
        WriteBytes(Dir / Name, Tagged);
    // A folder with the extension of a song: the file h inside must not be taken for an mp3
    // because of it.
    ASSERT_EQ(::mkdir((Dir / "g.mp3").c_str(), 0755), 0);
    WriteBytes(Dir / "g.mp3/h", Tagged);

    for (const char* Name : {"a.mp3", "b.MP3", "c.Mp3"}) {
        TMediaInfo Entry;
        Entry.SetFileName(Dir / Name);
        EXPECT_EQ(Entry.Status(), msComplete) << Name;
    }
    // These files hold the same tagged bytes as the ones above, so msNoTag comes from the name and
    // not from the content.
    for (const char* Name : {"d.wma", "e", "f.mp3.bak", "g.mp3/h"}) {
        TMediaInfo Entry;
        Entry.SetFileName(Dir / Name);
        EXPECT_EQ(Entry.Status(), msNoTag) << Name;
        const TID3v1Tag Tag = Entry.Tag();
        // The tag of an unread file is zero in all its 128 bytes, not just in the fields that are
        // shown.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Tag), 128), std::string(128, '\0'))
            << Name;
    }
}

TEST(MediaInfo, SetFileNameReadsOnlyANewPathAndRefreshAlwaysReads) {
    TTempDir Dir;
    const std::string Path = Dir / "x.mp3";
    WriteBytes(Path, Audio + TagBytes("T", "A", "B"));
    TMediaInfo Entry;
    Entry.SetFileName(Path);
    ASSERT_EQ(Entry.Status(), msComplete);

    WriteBytes(Path, Audio);
    Entry.SetFileName(Path);
    EXPECT_EQ(Entry.Status(), msComplete) << "same path: not read again";
    Entry.Refresh();
    EXPECT_EQ(Entry.Status(), msNoTag);

    WriteBytes(Path, Audio + TagBytes("T", "", ""));
    // Going to another path and back makes the first path new again, so this reads the file
    // without a Refresh.
    Entry.SetFileName(Dir / "X.mp3"); // another file, or none, by another name
    Entry.SetFileName(Path);
    EXPECT_EQ(Entry.Status(), msIncomplete);
}

TEST(MediaInfo, ANewEntryIsEmpty) {
    const TMediaInfo Entry;
    EXPECT_EQ(Entry.FileName(), "");
    EXPECT_EQ(Entry.DisplayName(), "");
    // An entry without a path counts as complete with no text, whereas one whose file is missing
    // has msNoTag.
    EXPECT_EQ(Entry.Status(), msComplete);
    EXPECT_EQ(Entry.StatusText(), "");
    const TID3v1Tag Tag = Entry.Tag();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Tag), 128), std::string(128, '\0'));
}

TEST(MediaInfo, DisplayNameIsThePartAfterTheLastSlash) {
    TMediaInfo Entry;
    Entry.SetFileName("plain.mp3");
    EXPECT_EQ(Entry.DisplayName(), "plain.mp3");
    // Backslash and colon are ordinary characters in a name; only the slash separates folders.
    Entry.SetFileName("/a\\b/AC:DC-Song.wma");
    EXPECT_EQ(Entry.DisplayName(), "AC:DC-Song.wma");
}
