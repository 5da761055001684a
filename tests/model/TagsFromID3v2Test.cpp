// ID3v1 tags from the files' ID3v2 tags, on files another tool wrote
// (tests/fixtures/make-id3v2.py: versions 2.2, 2.3 and 2.4, text in
// Latin-1, UTF-16 and UTF-8, a tag unsynchronised, a large picture): the
// last 128 bytes exactly as expected, everything before them unchanged,
// the counts, and Undo byte for byte.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "journal/BatchJournal.h"
#include "plans/TagsFromV2Plan.h"
#include "tags/Genres.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// An ID3v1.1 comment: 28 bytes, a zero byte, the track.
struct TExpected {
    TTagAction Action;
    std::string Record; // the last 128 bytes after the run ("" : the file is left as it was)
};

const std::map<std::string, TExpected> Expected = {
    {"v23-latin1.mp3",
     {TTagAction::Write,
      TagBytes("Caf\xE9", "Artist", "Album", "1999", ID3v11Comment("short", 3), 17)}},
    // Cut after its thirtieth letter, each stored as the code page stores it.
    {"v24-utf8.mp3",
     {TTagAction::Write,
      TagBytes("\xDC"
               "berl\xE4nge mit Umlauten \xE4\xF6\xFC und",
               "M\xF6tley Cr\xFC"
               "e",
               "Dr. Feelgood", "2003", ID3v11Comment("A comment longer than 28 bytes", 5), 52)}},
    {"v23-utf16.mp3",
     {TTagAction::Write,
      TagBytes("D\xE9j\xE0 vu", "\xC4rtist", "", "", "thirty bytes of comment here!!", 17)}},
    // Text the code page cannot hold is stored in UTF-8.
    {"v24-japanese.mp3",
     {TTagAction::Write,
      TagBytes("\xE3\x83\xAA\xE3\x83\xB3\xE3\x83\x80\xE3\x83\xAA\xE3\x83\xB3\xE3\x83\x80",
               "\xE3\x83\x96\xE3\x83\xAB\xE3\x83\xBC\xE3\x83\x8F\xE3\x83\xBC\xE3\x83\x84", "", "",
               "", 255)}},
    {"picture.mp3", {TTagAction::Write, TagBytes("With Picture", "", "", "", "", 255)}},
    {"v22.mp3",
     {TTagAction::Write, TagBytes("Old Title", "Old Artist", "Old Album", "1987", "", 52)}},
    {"unsync.mp3",
     {TTagAction::Write, TagBytes("\xFF\xE0 sync \xFF", "Unsynced", "", "", "", 255)}},
    {"differs.mp3", {TTagAction::Write, TagBytes("New Title", "New Band", "", "", "", 255)}},
    {"equal.mp3", {TTagAction::Unchanged, ""}},
    {"no-tag.mp3", {TTagAction::NoSource, ""}},
};

} // namespace

TEST(TagsFromID3v2, EveryVersionAndEncodingGivesExactlyTheRecordB1Says) {
    TTempDir Dir;
    const std::string Make = "/usr/bin/python3 '" + std::string(CORVANE_FIXTURE_DIR) +
                             "/make-id3v2.py' '" + Dir.Path() + "'";
    ASSERT_EQ(std::system(Make.c_str()), 0) << "the fixtures need python3-mutagen";
    std::vector<std::string> Paths;
    std::map<std::string, std::string> Before;
    for (const auto& [Name, What] : Expected) {
        Paths.push_back(Dir / Name);
        Before[Name] = ReadBytes(Dir / Name);
    }
    TMediaInfoList List;
    List.AddFiles(Paths);

    const TTagPlan Plan = PlanTagsFromV2(List);
    ASSERT_EQ(Plan.size(), Paths.size());
    for (std::size_t I = 0; I < Plan.size(); ++I) {
        const std::string Name = Paths[I].substr(Dir.Path().size() + 1);
        EXPECT_EQ(Plan[I].Action, Expected.at(Name).Action) << Name;
    }
    TBatchJournal Journal;
    Journal.Begin(TBatchKind::TagsFromV2, Paths);
    const TTagRun Run = ApplyTagPlan(List, Plan, Journal, [] { return true; });
    EXPECT_EQ(Run.Processed, 9) << "written, or already so";
    EXPECT_EQ(Run.NoSource, 1);
    EXPECT_EQ(Run.Failed, 1);
    EXPECT_TRUE(Run.Error.empty()) << Run.Error;

    for (const auto& [Name, What] : Expected) {
        const std::string Now = ReadBytes(Dir / Name);
        const std::string& Old = Before.at(Name);
        if (What.Record.empty()) {
            EXPECT_EQ(Now, Old) << Name << " is left as it was";
            continue;
        }
        ASSERT_GE(Now.size(), 128u);
        EXPECT_EQ(Now.substr(Now.size() - 128), What.Record) << Name;
        // Nothing before the ID3v1 tag changes: the ID3v2 tag, its padding
        // and the audio stay byte for byte.
        const bool HadTag = Old.size() >= 128 && Old.compare(Old.size() - 128, 3, "TAG") == 0;
        const std::string Kept = HadTag ? Old.substr(0, Old.size() - 128) : Old;
        EXPECT_EQ(Now.substr(0, Now.size() - 128), Kept) << Name;
    }

    const auto Undone = Journal.Undo();
    EXPECT_EQ(Undone.Undone, 8);
    EXPECT_EQ(Undone.Failed, 0);
    for (const auto& [Name, Bytes] : Before)
        EXPECT_EQ(ReadBytes(Dir / Name), Bytes) << Name << " taken back";
}

TEST(TagsFromID3v2, GenresAreFoundByNumberAndByNameInAnyLetterCase) {
    const std::pair<const char*, int> Cases[] = {
        {"(17)", 17},       {"17", 17},     {"Electronic", 52},
        {"electronic", 52}, {"ROCK", 17},   {"Psybient", 191},
        {"192", 255},       {"(999)", 255}, {"Some Unknown Genre", 255},
        {"", 255}};
    for (const auto& [Name, Genre] : Cases)
        EXPECT_EQ(ID3v1GenreOf(Name), Genre) << Name;
}

TEST(TagsFromID3v2, AChosenCodePageThatCannotHoldTheTextTagsNothing) {
    TID3v2Text Text;
    Text.Title = "\xE3\x83\xAA\xE3\x83\xB3";
    TID3v1Tag Record = EmptyID3v1Tag();
    std::string Unstorable;
    EXPECT_EQ(RecordFromID3v2(Text, TTagCodec::Chosen(TCodePage::Windows1252), Record, &Unstorable),
              TFill::Unstorable);
    EXPECT_EQ(Unstorable, Text.Title);
    EXPECT_EQ(RecordFromID3v2(Text, TTagCodec::Chosen(TCodePage::ShiftJis), Record), TFill::Filled);
    EXPECT_EQ(TagFieldToStr(Record.Title), "\x83\x8A\x83\x93");
}

TEST(TagsFromID3v2, FieldsStoredAsUtf8OrCutAreMarkedForThePreview) {
    TID3v2Text Text;
    Text.Title = "Медленная звезда навсегда"; // 48 bytes of UTF-8
    Text.Artist = "Кино";
    Text.Album = "Plain";
    Text.Comment = "A comment longer than thirty bytes";
    TID3v1Tag Record = EmptyID3v1Tag();
    std::uint8_t Shortened = 0, AsUtf8 = 0;
    ASSERT_EQ(RecordFromID3v2(Text, TTagCodec::Automatic(), Record, nullptr, &Shortened, &AsUtf8),
              TFill::Filled);
    EXPECT_EQ(AsUtf8, tfTitle | tfArtist);
    EXPECT_EQ(Shortened, tfTitle | tfComment);
    EXPECT_EQ(TagFieldToStr(Record.Title), "Медленная звезд");
    // In the code page that holds them, neither is UTF-8 nor cut.
    ASSERT_EQ(RecordFromID3v2(Text, TTagCodec::Automatic(TCodePage::Windows1251), Record, nullptr,
                              &Shortened, &AsUtf8),
              TFill::Filled);
    EXPECT_EQ(AsUtf8, 0);
    EXPECT_EQ(Shortened, tfComment);
}
