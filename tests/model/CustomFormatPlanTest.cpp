// Both batches by the user's own format, planned and carried out on real
// files: which formats are refused, the name each tag gives, the record
// each name gives, and the round trip of a rename read back by "Autoset ID3".

#include "ForeignDisk.h"
#include "MediaInfoList.h"
#include "PlannedNames.h"
#include "TestFiles.h"
#include "journal/BatchJournal.h"
#include "names/NameForm.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"
#include "tags/Genres.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Parameterized cases write small files, load them into a list, and check the form's refusal, the
// plan and then the files on disk after the plan is applied. The rename and autoset tests share
// one sequence: the form must have no refusal for the list, the plan is examined, and the run is
// compared with it. The last test chains both batches, so that names made from tags become the
// source of new tags. These 600 bytes stand before the record in the files the tests write, so any
// change outside the record shows in a whole-file comparison.
const std::string Audio(600, '\xAA');

struct TRefusalCase {
    // Becomes the name suffix of the test case, so it holds no blanks or punctuation and must
    // differ within its table.
    const char* Label;
    std::string Format;
    std::string Refusal; // empty: usable
};

class CustomFormatRefusal : public testing::TestWithParam<TRefusalCase> {};

struct TRenameCase {
    const char* Label;
    // Must be usable for a file in the temporary folder: the test asserts an empty refusal before
    // it plans, so refused formats belong in the refusal table.
    std::string Format;
    std::string Tag;
    std::string NewName; // empty: not renamed
    // Compared only when NewName is empty; a case that expects a rename leaves it at its default.
    TRenameReason Reason = TRenameReason::None;
    // Compared only when Reason is FieldEmpty. The Title default says nothing about the other
    // cases.
    TFormatField Missing = TFormatField::Title;
};

class CustomFormatRename : public testing::TestWithParam<TRenameCase> {};

struct TAutosetCase {
    const char* Label;
    std::string Format;
    std::string FileName;
    std::string Before; // the file's record, or none
    TTagAction Action;
    // Compared only when Action is Write; otherwise the file must still end in Before.
    std::string After; // the file's record after the run, when written
    // The fields whose old or new text had to be cut to fit, as tf flags; 0 when nothing is lost.
    std::uint8_t Shortened = 0;
};
// A case whose file is left as it is.
TAutosetCase Refused(const char* Label, std::string Format, std::string FileName,
                     std::string Before) {
    // After stays empty because the test compares a failed file with Before, and Shortened keeps
    // its default 0: a misfit must not report a cut.
    return {Label, std::move(Format), std::move(FileName), std::move(Before), TTagAction::Misfit,
            {}};
}

class CustomFormatAutoset : public testing::TestWithParam<TAutosetCase> {};

// Writes the audio bytes with the record at their end, and returns the path to put in a list. An
// empty Tag gives a file without any record, which the NoTag cases rely on.
std::string Song(const TTempDir& Dir, const std::string& Name, const std::string& Tag) {
    WriteBytes(Dir / Name, Audio + Tag);
    return Dir / Name;
}

} // namespace

TEST_P(CustomFormatRefusal, BothBatchesRefuseAFormatThatCannotBeReadBack) {
    TTempDir Dir;
    TMediaInfoList List;
    List.AddFiles({Song(Dir, "a.mp3", TagBytes("Song", "Band", "Disc"))});
    // The refusal is asked over a list, not of the format alone, since a literal may suit one disk
    // and not another. The exact text is compared, as it names the offending part, and an empty
    // text means usable.
    EXPECT_EQ(TNameForm::Custom(GetParam().Format).RefusalOver(List), GetParam().Refusal);
}

// Percent signs without a closing partner are plain text, so "%title" names no field.
// "%track%%title%" is refused because nothing would mark where the first value ends. The
// 500-character format passes here: its length shows only in the names it gives, and the same
// format fails as TooLong in the rename table.
INSTANTIATE_TEST_SUITE_P(
    Formats, CustomFormatRefusal,
    testing::Values(TRefusalCase{"OnlyLiterals", "Best of", "it names no field"},
                    TRefusalCase{"PercentWithoutClose", "%title", "it names no field"},
                    TRefusalCase{"UnknownField", "%band% - %title%", "%band% is no field"},
                    TRefusalCase{"FieldsTouching", "%track%%title%",
                                 "%track% and %title% have no text between them"},
                    TRefusalCase{"Slash", "%artist%/%title%",
                                 "the text \"/\" would be changed in a name"},
                    TRefusalCase{"ColonOnThisDisk", "%artist%: %title%", ""},
                    TRefusalCase{"FieldNameInAnyCase", "%Artist% - %TITLE%", ""},
                    TRefusalCase{"Long", "%title%" + std::string(493, 'x'), ""}),
    [](const testing::TestParamInfo<TRefusalCase>& Info) { return Info.param.Label; });

TEST(CustomFormatRefusal, ALiteralTheFatFamilyRefusesIsRefusedOnlyForFilesOnSuchADisk) {
    TTempDir Dir;
    const TForeignDisk Stick(Dir, TForeignKind::Fat32);
    if (!Stick.Mounted())
        GTEST_SKIP() << Stick.Missing();
    TMediaInfoList Here, There;
    Here.AddFiles({Song(Dir, "a.mp3", TagBytes("Song", "Band", ""))});
    // The second list mixes both disks: b.mp3 lies in the temporary folder and c.mp3 on the FAT32
    // one. A single file on such a disk is enough for the refusal, and the message must name that
    // disk. The lambda creates c.mp3 before its path is handed to AddFiles.
    There.AddFiles({Song(Dir, "b.mp3", TagBytes("Song", "Band", "")), [&] {
                        WriteBytes(Stick / "c.mp3", Audio + TagBytes("Song", "Band", ""));
                        return Stick / "c.mp3";
                    }()});
    const TNameForm Question = TNameForm::Custom("%artist%? %title%");
    EXPECT_EQ(Question.RefusalOver(Here), "");
    EXPECT_EQ(Question.RefusalOver(There), "its text holds a character that the disk of \"" +
                                               Stick.Path() +
                                               "\" does not take in a name (< > : \" | ? *)");
}

TEST_P(CustomFormatRename, RenameFilesNamesEachFileByTheFormatOrSaysWhyNot) {
    const TRenameCase& C = GetParam();
    TTempDir Dir;
    TMediaInfoList List;
    const std::string Path = Song(Dir, "old.mp3", C.Tag);
    List.AddFiles({Path});
    const TNameForm Form = TNameForm::Custom(C.Format);
    ASSERT_EQ(Form.RefusalOver(List), "");
    const TRenamePlan Plan = PlanRenames(List, Form);
    ASSERT_EQ(Plan.size(), 1u);
    // Asked before the plan is applied, while the file still has the name it was planned from.
    EXPECT_TRUE(NamesAsPlanned(List, Form, Plan));
    TBatchJournal Journal;
    const TRenameRun Run = ApplyRenamePlan(List, Plan, Journal, [] { return true; });
    if (C.NewName.empty()) {
        EXPECT_EQ(Plan[0].Action, TRenameAction::Fail);
        EXPECT_EQ(Plan[0].Reason, C.Reason);
        if (C.Reason == TRenameReason::FieldEmpty) {
            EXPECT_EQ(Plan[0].Missing, C.Missing);
        }
        EXPECT_EQ(Run.Failed, 1);
        // The whole folder is compared, so a stray copy or a half-done rename would fail too, not
        // just a missing old.mp3.
        EXPECT_EQ(FolderNames(Dir.Path()), std::vector<std::string>{"old.mp3"});
        return;
    }
    EXPECT_EQ(Plan[0].Action, TRenameAction::Rename);
    EXPECT_EQ(Run.Renamed, 1);
    EXPECT_EQ(FolderNames(Dir.Path()), std::vector<std::string>{C.NewName});
    EXPECT_EQ(ReadBytes(Dir / C.NewName), Audio + C.Tag) << "a rename changes no byte";
}

// The length cases count the finished name with its extension. "Song" and a blank are 5 bytes and
// ".mp3" is 4, so 246 letters give 255, which still fits, and 247 give 256, which fails. "%%"
// stands for one percent sign, while the lone one in "100% %title%" stays as written. A plain
// ID3v1.0 comment has no track, so %track% is empty there and the file fails rather than getting a
// name with a gap.
INSTANTIATE_TEST_SUITE_P(
    Names, CustomFormatRename,
    testing::Values(
        TRenameCase{"ArtistTitle", "%artist% - %title%", TagBytes("Song", "Band", ""),
                    "Band - Song.mp3"},
        TRenameCase{"PercentPercent", "%%%title%", TagBytes("Song", "", ""), "%Song.mp3"},
        TRenameCase{"PercentStartingNoField", "100% %title%", TagBytes("Song", "", ""),
                    "100% Song.mp3"},
        TRenameCase{"FieldNamesInAnyCase", "%Artist% - %TITLE%", TagBytes("Song", "Band", ""),
                    "Band - Song.mp3"},
        TRenameCase{"ColonOnThisDisk", "%artist%: %title%", TagBytes("Song", "Band", ""),
                    "Band: Song.mp3"},
        TRenameCase{"TrackAsTwoDigits", "%track% - %title%",
                    TagBytes("Song", "", "", "", ID3v11Comment("", 3)), "03 - Song.mp3"},
        TRenameCase{"EveryField", "%genre% %year% %album% %track% %artist% %comment% %title%",
                    TagBytes("T", "Ar", "Al", "1999", ID3v11Comment("C", 123), 17),
                    "Rock 1999 Al 123 Ar C T.mp3"},
        TRenameCase{"ValueWithSlash", "%artist% - %title%", TagBytes("Song", "AC/DC", ""),
                    "AC_DC - Song.mp3"},
        TRenameCase{"EmptyField", "%album% - %title%", TagBytes("Song", "Band", ""), "",
                    TRenameReason::FieldEmpty, TFormatField::Album},
        TRenameCase{"NoTrackInID3v10", "%track% - %title%", TagBytes("Song", "", ""), "",
                    TRenameReason::FieldEmpty, TFormatField::Track},
        TRenameCase{"NoTag", "%title%", "", "", TRenameReason::NoTag},
        TRenameCase{"FormatOf500Characters", "%title%" + std::string(493, 'x'),
                    TagBytes("Song", "", ""), "", TRenameReason::TooLong},
        TRenameCase{"NamePast255Bytes", "%title% " + std::string(247, 'y'),
                    TagBytes("Song", "", ""), "", TRenameReason::TooLong},
        TRenameCase{"NameOf255Bytes", "%title% " + std::string(246, 'y'), TagBytes("Song", "", ""),
                    "Song " + std::string(246, 'y') + ".mp3"}),
    [](const testing::TestParamInfo<TRenameCase>& Info) { return Info.param.Label; });

TEST_P(CustomFormatAutoset, AutosetReadsTheNameBackIntoTheFieldsTheFormatNames) {
    const TAutosetCase& C = GetParam();
    TTempDir Dir;
    TMediaInfoList List;
    const std::string Path = Song(Dir, C.FileName, C.Before);
    List.AddFiles({Path});
    const TNameForm Form = TNameForm::Custom(C.Format);
    ASSERT_EQ(Form.RefusalOver(List), "");
    const TTagPlan Plan = PlanTags(List, Form);
    ASSERT_EQ(Plan.size(), 1u);
    EXPECT_EQ(Plan[0].Action, C.Action);
    EXPECT_EQ(Plan[0].Shortened, C.Shortened);
    TBatchJournal Journal;
    // The plan examined above uses the default disk check; the one carried out is made anew with
    // TDiskCheck::Skip. Both are made from the same untouched file.
    const TTagRun Run =
        ApplyTagPlan(List, PlanTags(List, Form, TDiskCheck::Skip), Journal, [] { return true; });
    if (C.Action != TTagAction::Write) {
        EXPECT_EQ(Run.Failed, 1);
        EXPECT_EQ(ReadBytes(Path), Audio + C.Before) << "a file that fails is not touched";
        return;
    }
    EXPECT_EQ(Run.Processed, 1);
    EXPECT_EQ(ReadBytes(Path), Audio + C.After);
}

// Fields that the format does not name keep their old bytes. A track takes the last two bytes of
// the 30-byte comment, so the thirty-character comment loses "b." and reports tfComment, while
// "kept comment" fits in 28 and reports nothing. Track numbers must fit one byte and not be 0,
// which in ID3v1.1 means no track: "003" gives 3, but "0" and "256" are misfits. With the literal
// " - ", "A - B - C" splits at its first place into "A" and "B - C", and the hyphen in "Bi-2" has
// no blanks around it, so it does not split.
INSTANTIATE_TEST_SUITE_P(
    Names, CustomFormatAutoset,
    testing::Values(
        TAutosetCase{
            "TrackAndTitleKeepTheRest", "%track% - %title%", "11 - Lucky.mp3",
            TagBytes("Old", "Band", "Disc", "1999", "kept comment", 17), TTagAction::Write,
            TagBytes("Lucky", "Band", "Disc", "1999", ID3v11Comment("kept comment", 11), 17)},
        TAutosetCase{
            "ATrackCutsALongComment", "%track% - %title%", "03 - Lucky.mp3",
            TagBytes("Old", "", "", "", "a comment of exactly thirty b."), TTagAction::Write,
            TagBytes("Lucky", "", "", "", ID3v11Comment("a comment of exactly thirty b.", 3)),
            tfComment},
        TAutosetCase{"NoTagGetsOneWithOnlyTheNamedFields", "%artist% - %title%", "Band - Song.mp3",
                     "", TTagAction::Write, TagBytes("Song", "Band", "", "", "", 255)},
        TAutosetCase{"TheLiteralTwiceEndsTheFirstFieldAtItsFirstPlace", "%artist% - %title%",
                     "A - B - C.mp3", TagBytes("", "", ""), TTagAction::Write,
                     TagBytes("B - C", "A", "")},
        TAutosetCase{"AHyphenInsideAValue", "%artist% - %title%", "Bi-2 - Serebro.mp3",
                     TagBytes("", "", ""), TTagAction::Write, TagBytes("Serebro", "Bi-2", "")},
        TAutosetCase{"BlanksAroundPiecesAreTrimmed", "%artist%-%title%", "Band  -  Song.mp3",
                     TagBytes("", "", ""), TTagAction::Write, TagBytes("Song", "Band", "")},
        TAutosetCase{"LeadingZeros", "%track% - %title%", "003 - X.mp3", TagBytes("", "", ""),
                     TTagAction::Write, TagBytes("X", "", "", "", ID3v11Comment("", 3))},
        Refused("TrackZero", "%track% - %title%", "0 - X.mp3", TagBytes("", "", "")),
        Refused("Track256", "%track% - %title%", "256 - X.mp3", TagBytes("", "", "")),
        Refused("TrackNotANumber", "%track% - %title%", "03a - X.mp3", TagBytes("", "", "")),
        Refused("YearOfFiveDigits", "%year% - %title%", "19999 - X.mp3", TagBytes("", "", "")),
        TAutosetCase{"Year", "%year% - %title%", "1999 - X.mp3", TagBytes("", "", "", "2001"),
                     TTagAction::Write, TagBytes("X", "", "", "1999")},
        TAutosetCase{"GenreInOtherLetterCase", "%genre% - %title%", "rOcK - X.mp3",
                     TagBytes("", "", "", "", "", 255), TTagAction::Write,
                     TagBytes("X", "", "", "", "", 17)},
        Refused("GenreUnknown", "%genre% - %title%", "Polka Techno - X.mp3", TagBytes("", "", "")),
        Refused("NameDoesNotMatch", "%artist% - %title%", "Lucky.mp3", TagBytes("", "", "")),
        TAutosetCase{"PercentPercent", "%%%title%", "%Song.mp3", TagBytes("", "", ""),
                     TTagAction::Write, TagBytes("Song", "", "")}),
    [](const testing::TestParamInfo<TAutosetCase>& Info) { return Info.param.Label; });

// Renaming by a format and reading the names back by "Autoset ID3" gives
// each file the fields it had, on real files, for values that are not
// empty, have no blanks at their ends, hold none of the format's literals,
// "/", "\", control or direction characters, and do not start with ".".
TEST(CustomFormatRoundTrip, RenamedFilesReadBackAsTheTagsTheyWereNamedFrom) {
    // All four name %title%, whose numbered ending below keeps the file names apart. Together they
    // use all seven fields and literals of one to three characters.
    const char* Formats[] = {"%artist% - %title%", "%track% - %title%",
                             "%album% [%year%] %track%. %artist% - %title%",
                             "%genre%_%comment% ~ %title%"};
    const std::vector<std::string> Letters = {"a", "Q", "z", "é", "Ж", "ß", "7",
                                              " ", "'", "-", ".", "(", "!"};
    // The fixed seed gives the same sequence of random numbers on each run.
    std::mt19937 Random(20261214);
    auto Value = [&] {
        std::string Text;
        const std::size_t Count = 1 + Random() % 9;
        for (std::size_t I = 0; I < Count; ++I) {
            const std::string& Letter = Letters[Random() % Letters.size()];
            // Ends matter beyond trimming: a value "a -" holds no " - " itself, but followed by
            // that literal it becomes "a - - ", which would be split after "a". Replacing a blank,
            // hyphen or dot at either end with "k" rules this out.
            const bool Edge = I == 0 || I + 1 == Count;
            Text += Edge && (Letter == " " || Letter == "-" || Letter == ".") ? "k" : Letter;
        }
        return Text;
    };
    for (const char* Text : Formats) {
        const TNameForm Form = TNameForm::Custom(Text);
        // Tells whether a value is free of this format's literals. One inside a value would end
        // the field too early when the name is read back.
        auto Clean = [&Form](const std::string& Field) {
            for (const auto& Part : Form.Format().Parts())
                if (!Part.IsField && Field.find(Part.Literal) != std::string::npos)
                    return false;
            return true;
        };
        auto CleanValue = [&] {
            std::string Made = Value();
            while (!Clean(Made))
                Made = Value();
            return Made;
        };
        TTempDir Dir;
        TMediaInfoList List;
        std::vector<std::string> Tags;
        std::vector<std::string> Paths;
        for (int I = 0; I < 60; ++I) {
            // Each its own values: no two files may be given one name.
            const std::string Title = CleanValue() + "k" + std::to_string(I);
            // The values are kept within what a record holds, so that nothing is shortened: at
            // most nine letters of two bytes make 18, and the title's ending adds up to three. The
            // year has four digits from 1000 to 9999, and the track runs from 1 to 255, as 0 would
            // read as no track.
            const std::string Tag = TagBytes(
                Title, CleanValue(), CleanValue(), std::to_string(1000 + Random() % 9000),
                ID3v11Comment(CleanValue(), static_cast<unsigned char>(1 + Random() % 255)),
                static_cast<unsigned char>(Random() % 192));
            // The genre is the record's last byte. A genre name with a slash would be altered in
            // the file name, and one holding a literal would be split wrongly, so such a record is
            // dropped before it enters Tags or Paths, which keeps the two in step.
            const std::string Genre(GenreName(static_cast<unsigned char>(Tag[127])));
            if (Genre.find('/') != std::string::npos || !Clean(Genre))
                continue;
            Tags.push_back(Tag);
            Paths.push_back(Song(Dir, "f" + std::to_string(I) + ".mp3", Tag));
        }
        List.AddFiles(Paths);
        const TRenamePlan Renames = PlanRenames(List, Form);
        TBatchJournal Journal;
        // A single failed rename stops the test here, since the steps below use the new path of
        // each entry.
        ASSERT_EQ(ApplyRenamePlan(List, Renames, Journal, [] { return true; }).Renamed,
                  static_cast<int>(Tags.size()))
            << Text;
        // The tags wiped, then read back from the names alone.
        TMediaInfoList Renamed;
        std::vector<std::string> NewPaths;
        for (std::size_t I = 0; I < Tags.size(); ++I) {
            NewPaths.push_back(Renames[I].NewPath);
            WriteBytes(Renames[I].NewPath, Audio + TagBytes("", "", ""));
        }
        // A fresh list reads the wiped files, so no value from the old records can reach the
        // second plan.
        Renamed.AddFiles(NewPaths);
        const TTagPlan Plan = PlanTags(Renamed, Form, TDiskCheck::Skip);
        TBatchJournal TagJournal;
        ASSERT_EQ(ApplyTagPlan(Renamed, Plan, TagJournal, [] { return true; }).Processed,
                  static_cast<int>(Tags.size()))
            << Text;
        for (std::size_t I = 0; I < Tags.size(); ++I) {
            const std::string After = ReadBytes(NewPaths[I]).substr(Audio.size());
            const std::string& Before = Tags[I];
            for (const auto& Part : Form.Format().Parts()) {
                if (!Part.IsField)
                    continue;
                // Where each field stands in the record: offset and width.
                const std::pair<std::size_t, std::size_t> Spans[] = {
                    {3, 30}, {33, 30}, {63, 30}, {93, 4}, {126, 1}, {127, 1}, {97, 28}};
                // Spans is indexed by the numeric value of TFormatField, so its order must follow
                // that enum: title, artist, album, year, track, genre, comment. The comment is 28
                // bytes wide because these records are ID3v1.1 and carry a track.
                const auto [At, Width] = Spans[static_cast<std::size_t>(Part.Field)];
                // The same text; its bytes are as the list's code page stores it.
                auto Read = [&, At = At, Width = Width](const std::string& Record) {
                    const std::string Field = Record.substr(At, Width);
                    // Track and genre are single bytes and are compared raw, as a zero byte is a
                    // value there. Text ends at its first zero byte, or fills the whole width when
                    // there is none, and both records are decoded by the same codec before they
                    // are compared.
                    return Width == 1 ? Field
                                      : Renamed.Codec().Decode(Field.substr(0, Field.find('\0')));
                };
                EXPECT_EQ(Read(After), Read(Before)) << Text << ": " << FormatFieldName(Part.Field)
                                                     << " of " << ExtractFileName(NewPaths[I]);
            }
        }
    }
}
