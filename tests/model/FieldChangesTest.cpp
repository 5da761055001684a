// The tag editor's Save on several files, in the model: only the changed
// fields are written, every other byte stays, a file that cannot be
// written is named while the others are, and Undo takes it all back.

#include "plans/FieldChanges.h"
#include "MediaInfoList.h"
#include "TestFiles.h"
#include "journal/BatchJournal.h"
#include "tags/Genres.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

// Stands for the audio in front of a tag. No part of it spells TAG, so a file holding nothing else
// ends without an ID3v1 record.
const std::string Audio(400, '\x11');

// Copies sizeof Tag bytes over the struct, so Bytes must hold at least one whole record; a shorter
// string would be read past its end.
TID3v1Tag Record(const std::string& Bytes) {
    TID3v1Tag Tag;
    std::memcpy(&Tag, Bytes.data(), sizeof Tag);
    return Tag;
}

std::string BytesOf(const TID3v1Tag& Tag) {
    return std::string(reinterpret_cast<const char*>(&Tag), sizeof Tag);
}

// Before and After are whole records as bytes, so a case also fails when a field it does not name
// has changed.
struct TChangeCase {
    const char* Label;
    std::string Before;
    TFieldChanges Changes;
    std::string After;
};

class WithChangesTest : public testing::TestWithParam<TChangeCase> {};

TFieldChanges Album(const char* Text) {
    TFieldChanges Changes;
    Changes.Album = Text;
    return Changes;
}
TFieldChanges Track(int N) {
    TFieldChanges Changes;
    Changes.Track = N;
    return Changes;
}
TFieldChanges CommentAndGenre(const char* Text, unsigned char Genre) {
    TFieldChanges Changes;
    Changes.Comment = Text;
    Changes.Genre = Genre;
    return Changes;
}

} // namespace

TEST_P(WithChangesTest, OnlyTheChangedFieldsChange) {
    EXPECT_EQ(BytesOf(WithChanges(Record(GetParam().Before), GetParam().Changes)),
              GetParam().After);
}

// An ID3v1.1 track takes the last two of the comment's 30 bytes, a zero and the number, so setting
// track 3 cuts the 30-character comment to 28. Label becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WithChangesTest,
    testing::Values(
        // Bytes after a field's zero stay too: a record is kept whole.
        TChangeCase{"AlbumOnly", TagBytes("T", "A", std::string("Old\0junk", 8), "1999", "c", 17),
                    Album("New"), TagBytes("T", "A", "New", "1999", "c", 17)},
        TChangeCase{"NothingChanged",
                    TagBytes("T", "A", "B", "1999", ID3v11Comment("c", 4), 200),
                    {},
                    TagBytes("T", "A", "B", "1999", ID3v11Comment("c", 4), 200)},
        TChangeCase{
            "TrackCutsTheComment", TagBytes("T", "A", "B", "", "123456789012345678901234567890", 1),
            Track(3),
            TagBytes("T", "A", "B", "", ID3v11Comment("1234567890123456789012345678", 3), 1)},
        TChangeCase{"TrackTakenAway", TagBytes("T", "A", "B", "", ID3v11Comment("c", 4), 1),
                    Track(0), TagBytes("T", "A", "B", "", "c", 1)},
        TChangeCase{"CommentKeepsTheTrack", TagBytes("T", "A", "B", "", ID3v11Comment("c", 4), 1),
                    CommentAndGenre("new", 8),
                    TagBytes("T", "A", "B", "", ID3v11Comment("new", 4), 8)}),
    [](const testing::TestParamInfo<TChangeCase>& Info) { return Info.param.Label; });

TEST(FieldChanges, SavedToEveryFileEachKeepingItsOtherBytesAndTakenBackByUndo) {
    TTempDir Dir;
    const std::vector<std::string> Paths{Dir / "a.mp3", Dir / "b.mp3", Dir / "c.mp3", Dir / "d.mp3",
                                         Dir / "e.mp3"};
    WriteBytes(Paths[0], Audio + TagBytes("Ta", "Aa", "Old", "1999", "one", 17));
    WriteBytes(Paths[1], Audio + TagBytes("Tb", "Ab", "Old", "", ID3v11Comment("two", 2), 200));
    WriteBytes(Paths[2], Audio); // no tag
    WriteBytes(Paths[3], Audio + TagBytes("Td", "Ad", "Old"));
    WriteBytes(Paths[4], Audio + TagBytes("Te", "Ae", "Old"));
    TMediaInfoList List;
    // Listed before the two changes below, so that the list knows d.mp3 and e.mp3 in a state the
    // disk no longer has.
    List.AddFiles(Paths);
    // Changed by another program after it was listed; then made a folder.
    WriteBytes(Paths[3], Audio + TagBytes("Td", "Ad", "Theirs"));
    std::filesystem::remove(Paths[4]);
    std::filesystem::create_directory(Paths[4]);
    // Taken after the outside changes, so Before[3] holds the other program's album. The folder
    // gets an empty entry to keep the indexes in step with Paths.
    std::vector<std::string> Before;
    for (const std::string& Path : Paths)
        Before.push_back(std::filesystem::is_regular_file(Path) ? ReadBytes(Path) : "");

    TFieldChanges Changes = Album("New");
    Changes.Genre = 8;
    TBatchJournal Journal;
    Journal.Begin(TBatchKind::SaveTag, Paths);
    // The callback answers true each time, and the failure of d.mp3 does not keep e.mp3 from being
    // tried: three files written and two failed make up all five.
    const TTagRun Run =
        ApplyFieldChanges(List, PlanFieldChanges(List, Changes), Journal, [] { return true; });
    EXPECT_EQ(Run.Processed, 3);
    EXPECT_EQ(Run.Failed, 2);
    EXPECT_TRUE(Run.Error.empty()) << Run.Error;
    ASSERT_EQ(Run.Failures.size(), 2u);
    EXPECT_EQ(Run.Failures[0].first, Paths[3]);
    EXPECT_NE(Run.Failures[0].second.find("changed on disk since it was opened"), std::string::npos)
        << Run.Failures[0].second;
    EXPECT_EQ(Run.Failures[1].first, Paths[4]);

    EXPECT_EQ(ReadBytes(Paths[0]), Audio + TagBytes("Ta", "Aa", "New", "1999", "one", 8));
    EXPECT_EQ(ReadBytes(Paths[1]),
              Audio + TagBytes("Tb", "Ab", "New", "", ID3v11Comment("two", 2), 8));
    // c.mp3 had no record, so one is added behind the audio with the other fields empty.
    EXPECT_EQ(ReadBytes(Paths[2]), Audio + TagBytes("", "", "New", "", "", 8));
    EXPECT_EQ(ReadBytes(Paths[3]), Before[3]) << "another program's change stays";

    const auto Undone = Journal.Undo();
    EXPECT_EQ(Undone.Undone, 3);
    // Stops before e.mp3, which is a folder with no bytes to read. c.mp3 must lose its whole added
    // record again, and d.mp3, not written by the run, must still hold the other program's change.
    for (std::size_t I = 0; I < 4; ++I)
        EXPECT_EQ(ReadBytes(Paths[I]), Before[I]) << Paths[I];
}
