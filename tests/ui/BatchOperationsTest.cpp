// "Rename Files" and "Autoset ID3" on real files.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "journal/JournalFile.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>

#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>

namespace {

using Strings = std::vector<std::string>;

// Works the main window as a user would: Song() puts a file on the disk, List() adds files through
// the file dialog, Run() chooses the options and presses the button. The tests then compare the
// folder, the listed paths, the log and the progress bar.
class BatchTest : public MainWindowTest {
protected:
    TTempDir Dir;
    // Holds no tag, so in a file made by Song() the ID3v1 tag starts at Audio.size().
    std::string Audio = FixtureBytes("untagged.mp3");
    std::vector<int> ProgressSeen;

    void SetUp() override {
        MainWindowTest::SetUp();
        // Qt sends valueChanged only when the value differs, so a value set twice in a row is seen
        // once.
        QObject::connect(Control<QProgressBar>("pbRenameProgress"), &QProgressBar::valueChanged,
                         [this](int Value) { ProgressSeen.push_back(Value); });
    }

    // The name of an existing file overwrites it, which lets a loop start again from the same
    // contents.
    std::string Song(const std::string& Name, const std::string& Tag = "") {
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    void List(const Strings& Paths) {
        // The answer must be ready before the click, since the dialog opens and is answered inside
        // it.
        AnswerFileDialog(Paths);
        Control<QToolButton>("btnAddFiles")->click();
        // Drops whatever adding the files reported, so that only the steps of the next run are
        // compared.
        ProgressSeen.clear();
    }
    // Method 0 renames, any other value sets tags from the names. The patterns 0 to 4 are
    // artist-title, title-artist, title, album-title and artist-album-title.
    void Run(int Method, int Pattern) {
        Control<QRadioButton>(Method ? "rbRenameMethod1" : "rbRenameMethod0")->click();
        Control<QRadioButton>(("rbRenameOption" + std::to_string(Pattern)).c_str())->click();
        Control<QPushButton>("btnRename")->click();
    }
    Strings FilesOnDisk() { return FolderNames(Dir.Path()); }
    int Progress() { return Control<QProgressBar>("pbRenameProgress")->value(); }
};

struct TLibTag {
    std::string Title, Artist, Album;
};

TLibTag TagLibRead(const std::string& Path) {
    TagLib::MPEG::File File(Path.c_str());
    TagLib::ID3v1::Tag* Tag = File.ID3v1Tag(false);
    if (!File.hasID3v1Tag() || !Tag)
        return {"<none>", "", ""};
    return {Tag->title().to8Bit(), Tag->artist().to8Bit(), Tag->album().to8Bit()};
}

} // namespace

TEST_F(BatchTest, RenamingAnEmptyListOnlySaysSo) {
    // A value no run would leave behind: finding 30 again shows that the bar was not touched at
    // all.
    Control<QProgressBar>("pbRenameProgress")->setValue(30);
    Run(0, 0);
    EXPECT_EQ(LogLines(), QStringList{"There are no files to rename"});
    EXPECT_EQ(Progress(), 30);
}

TEST_F(BatchTest, RenameFilesRenamesByThePatternAndListsTheNewPaths) {
    const std::string A = Song("one.mp3", TagBytes("Song", "Band", "Disc"));
    const std::string B = Song("two.MP3", TagBytes("Other", "", "Disc"));
    const std::string C = Song("three.mp3");
    List({A, B, C});
    Run(0, 0);
    // The empty artist of the second file leaves the dash in front, and ".MP3" keeps its capitals.
    // The disk's names come sorted, while the list below keeps the order of adding and loses the
    // file that had no tag.
    EXPECT_EQ(FilesOnDisk(), (Strings{"-Other.MP3", "Band-Song.mp3", "three.mp3"}));
    EXPECT_EQ(ListedPaths(), (Strings{Dir / "Band-Song.mp3", Dir / "-Other.MP3"}));
    EXPECT_EQ(LogLines(), (QStringList{"OK", "2 files renamed", "1 files could not be renamed"}));
    EXPECT_EQ(Control<QProgressBar>("pbRenameProgress")->maximum(), 3);
    // One step for each file, the failed one too, then back to 0.
    EXPECT_EQ(ProgressSeen, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(ReadBytes(Dir / "Band-Song.mp3"), Audio + TagBytes("Song", "Band", "Disc"));
}

TEST_F(BatchTest, EveryPatternRenamesAndTheListFollows) {
    const std::string A = Song("x.mp3", TagBytes("T", "A", "B"));
    List({A});
    const char* Expected[] = {"A-T.mp3", "T-A.mp3", "T.mp3", "B-T.mp3", "A-B-T.mp3"};
    // The file is listed once and renamed five times, each time from the name the last pattern
    // gave. A list entry that kept an old path would make the next round fail.
    for (int Pattern = 0; Pattern < 5; ++Pattern) {
        Run(0, Pattern);
        EXPECT_EQ(FilesOnDisk(), Strings{Expected[Pattern]});
        EXPECT_EQ(ListedPaths(), Strings{Dir / Expected[Pattern]});
    }
}

TEST_F(BatchTest, WhenNothingHasATagTheListEmptiesAndTheLogCounts) {
    // A title of a single space counts as no title: the second file has a tag, yet fails like the
    // first.
    List({Song("a.mp3"), Song("b.mp3", TagBytes(" ", "", ""))});
    Run(0, 0);
    EXPECT_TRUE(ListedPaths().empty());
    // With nothing renamed the first line stays as it was written at the start; after a successful
    // rename it reads "OK".
    EXPECT_EQ(LogLines(), (QStringList{"Rename process started...", "0 files renamed",
                                       "2 files could not be renamed"}));
    EXPECT_EQ(FilesOnDisk(), (Strings{"a.mp3", "b.mp3"}));
}

TEST_F(BatchTest, ANameOfOnlyEmptyFieldsIsNoNameAndATagInLatin1NamesInUtf8) {
    // "SongTitle.mp3" on a tag without a title would name a hidden ".mp3";
    // "Artist-SongTitle.mp3" on one without either would name "-.mp3".
    const std::string A = Song("a.mp3", TagBytes("", "Band", "Disc"));
    const std::string B = Song("b.mp3", TagBytes("", "", "Disc"));
    const std::string C = Song("c.mp3", TagBytes("Jos\xE9", "", "Disc"));
    List({A, B, C});
    Run(0, 2);
    EXPECT_EQ(FilesOnDisk(), (Strings{"Jos\xC3\xA9.mp3", "a.mp3", "b.mp3"}));
    EXPECT_EQ(LogLines().mid(1), (QStringList{"1 files renamed", "2 files could not be renamed"}));
    // A file that failed has left the list but not the disk, so B can be listed again, now for the
    // artist-title pattern, where nothing but the dash would remain.
    Control<QToolButton>("btnClear")->click();
    List({B});
    Run(0, 0);
    EXPECT_EQ(FilesOnDisk(), (Strings{"Jos\xC3\xA9.mp3", "a.mp3", "b.mp3"}));
    EXPECT_EQ(LogLines().mid(1), (QStringList{"0 files renamed", "1 files could not be renamed"}));
}

TEST_F(BatchTest, NoFileIsEverReplacedOrMovedOut) {
    // The first two files ask for the same name, "A-T.mp3". The third asks for "ta-ken.mp3", which
    // a file outside the list already holds.
    const std::string Tagged = TagBytes("T", "A", "B");
    const std::string First = Song("1.mp3", Tagged);
    WriteBytes(Dir / "2.mp3", "different audio" + Tagged);
    const std::string Taken = Song("taken.mp3", TagBytes("ken", "ta", ""));
    WriteBytes(Dir / "ta-ken.mp3", "someone else's file");
    // Each "/" in a field becomes "_", so "AC/DC" and "../../x" make one plain file name and the
    // file stays in its folder.
    const std::string Escape = Song("esc.mp3", TagBytes("../../x", "AC/DC", ""));
    List({First, Dir / "2.mp3", Taken, Escape});
    Run(0, 0);
    EXPECT_EQ(FilesOnDisk(),
              (Strings{"2.mp3", "A-T.mp3", "AC_DC-.._.._x.mp3", "ta-ken.mp3", "taken.mp3"}));
    EXPECT_EQ(ReadBytes(Dir / "A-T.mp3"), Audio + Tagged) << "the first in list order wins";
    EXPECT_EQ(ReadBytes(Dir / "2.mp3"), "different audio" + Tagged);
    EXPECT_EQ(ReadBytes(Dir / "ta-ken.mp3"), "someone else's file");
    EXPECT_EQ(ListedPaths(), (Strings{Dir / "A-T.mp3", Dir / "AC_DC-.._.._x.mp3"}));
    EXPECT_EQ(LogLines().mid(1), (QStringList{"2 files renamed", "2 files could not be renamed"}));
}

TEST_F(BatchTest, AFileThatAlreadyHasItsNameCountsAsRenamed) {
    // The wanted name exists, but it is the file's own, so this is no clash as in the test above.
    const std::string A = Song("A-T.mp3", TagBytes("T", "A", "B"));
    List({A});
    Run(0, 0);
    EXPECT_EQ(ListedPaths(), Strings{A});
    EXPECT_EQ(LogLines(), (QStringList{"OK", "1 files renamed"}));
}

TEST_F(BatchTest, AutosetWritesTagsThatAnotherReaderSeesAndKeepsTheAudio) {
    const std::string Untagged = Song("Band-Song.mp3");
    const std::string Tagged =
        Song("Group-Tune.mp3", TagBytes("old", "old", "old", "1999", "c", 7));
    const std::string Spaced = Song("Artist - Title.mp3");
    // An empty title is accepted when the artist is there. "A-B-C" has one dash too many for this
    // pattern and ".mp3" has no name at all; these two are the failures counted below.
    const std::string Dashed = Song("Song-.mp3");
    const std::string Three = Song("A-B-C.mp3");
    const std::string Bare = Song(".mp3");
    // 31 letters before the dash, one more than the field holds, so the artist loses its last.
    const std::string Long = Song(std::string(31, 'a') + "-" + std::string(30, 'b') + ".mp3");
    List({Untagged, Tagged, Spaced, Dashed, Three, Bare, Long});
    Run(1, 0);

    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{"ID3 tag set to 5 files", "2 files could not be processed"}));
    EXPECT_EQ(ProgressSeen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0}));
    const TLibTag Read = TagLibRead(Untagged);
    EXPECT_EQ(Read.Artist, "Band");
    EXPECT_EQ(Read.Title, "Song");
    EXPECT_EQ(Read.Album, "");
    EXPECT_EQ(TagLibRead(Tagged).Title, "Tune");
    // The pattern decides title, artist and album, so the old album is emptied; year, comment and
    // genre are kept.
    EXPECT_EQ(ReadBytes(Tagged), Audio + TagBytes("Tune", "Group", "", "1999", "c", 7));
    // 63 bytes are "TAG", the title and the artist. The blanks around the dash go to the disk as
    // they are.
    EXPECT_EQ(ReadBytes(Spaced).substr(Audio.size(), 63),
              TagBytes(" Title", "Artist ", "").substr(0, 63));
    EXPECT_EQ(TagFieldToStr(MainForm->MediaList().GetItem(2)->Tag().Artist), "Artist")
        << "the entry shows the text trimmed";
    EXPECT_EQ(TagLibRead(Dashed).Artist, "Song");
    EXPECT_EQ(ReadBytes(Three), Audio);
    EXPECT_EQ(ReadBytes(Bare), Audio);
    // Past "TAG" the title comes first, so the part after the dash stands before the part in front
    // of it.
    EXPECT_EQ(ReadBytes(Long).substr(Audio.size() + 3, 60),
              std::string(30, 'b') + std::string(30, 'a'));
    for (const std::string& Path : {Untagged, Spaced, Dashed, Long})
        EXPECT_EQ(ReadBytes(Path).substr(0, Audio.size()), Audio) << Path;
}

TEST_F(BatchTest, AutosetTwiceLeavesExactlyOneTag) {
    const std::string A = Song("Band-Song.mp3");
    List({A});
    // Another program tags the file after it was listed: the list's copy
    // still says "no tag", the file says otherwise, and the file decides.
    WriteBytes(A, Audio + TagBytes("x", "y", "z"));
    Run(1, 0);
    // A tag appended after the foreign one, and not written over it, would make this Audio.size()
    // + 256.
    EXPECT_EQ(FileSize(A), static_cast<std::int64_t>(Audio.size() + 128));
    Run(1, 0);
    const std::string Bytes = ReadBytes(A);
    ASSERT_EQ(Bytes.size(), Audio.size() + 128);
    EXPECT_EQ(Bytes.substr(0, Audio.size()), Audio);
    // 3 + 3 * 30 = 93: the comparison ends before year, comment and genre. The album "z" must be
    // gone.
    EXPECT_EQ(Bytes.substr(Audio.size(), 93), TagBytes("Song", "Band", "").substr(0, 93));
}

TEST_F(BatchTest, AutosetOnAnEmptyListWritesTheZeroLine) {
    Run(1, 2);
    // Unlike a rename, which says that there are no files, this method reports its count even at
    // zero.
    EXPECT_EQ(LogLines(), QStringList{"ID3 tag set to 0 files"});
}

TEST_F(BatchTest, AWmaFileWithAFittingNameGetsATag) {
    WriteBytes(Dir / "Title.wma", "wma bytes");
    List({Dir / "Title.wma"});
    Run(1, 2);
    // A new tag gets genre 255, not the 0 that TagBytes() puts in by default, so it is spelled
    // out.
    EXPECT_EQ(ReadBytes(Dir / "Title.wma"), "wma bytes" + TagBytes("Title", "", "", "", "", 255));
}

TEST_F(BatchTest, AWriteErrorStopsTheRunAndIsReportedWithAChoice) {
    Strings Paths;
    for (const char* Name : {"A-1.mp3", "A-2.mp3", "A-3.mp3", "A-4.mp3", "A-5.mp3"})
        Paths.push_back(Song(Name));
    List(Paths);
    TMessageSeen Seen;
    std::string Why;
    {
        // Protects the third of five files, so the run has work behind it and work ahead of it
        // when it fails. The guard ends with the block, so Why() has to be asked inside it.
        TWriteProtect Protect(Paths[2]);
        Why = Protect.Why();
        RecordNextMessageBox(Seen, 0);
        Run(1, 0);
    }
    EXPECT_EQ(Seen.Caption, "Corvane");
    EXPECT_EQ(Seen.Text, QString::fromStdString("Error writing to file: Unable to open file \"" +
                                                Paths[2] + "\""));
    EXPECT_EQ(Seen.Buttons.size(), 2);
    EXPECT_EQ(TagLibRead(Paths[0]).Title, "1");
    EXPECT_EQ(TagLibRead(Paths[1]).Title, "2");
    // The failed file and the two after it are untouched: a write error ends the run, whereas a
    // name that does not fit is counted and passed over.
    for (int I : {2, 3, 4})
        EXPECT_EQ(ReadBytes(Paths[I]), Audio) << Paths[I];
    // The window was brought up to date before the report showed.
    EXPECT_EQ(Progress(), 0);
    EXPECT_EQ(LogLines().mid(1),
              (QStringList{"ID3 tag set to 2 files",
                           // The log adds the system's reason the box leaves out.
                           QString::fromStdString("Stopped at \"" + Paths[2] +
                                                  "\": " + Seen.Text.toStdString() + ": " + Why)}));
    // The entries follow the disk: the first has its new tag, without an album, and the refused
    // one still counts as untagged.
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msIncomplete);
    EXPECT_EQ(MainForm->MediaList().GetItem(2)->Status(), msNoTag);
    EXPECT_TRUE(MainForm->isVisible());
}

TEST_F(BatchTest, AFullDiskDuringAnAppendLeavesTheFileAsItWas) {
    // Larger than the batch's journal, which the limit must let through.
    const std::string Long(64 * 1024, '\x11');
    WriteBytes(Dir / "Band-Song.mp3", Long);
    const std::string A = Dir / "Band-Song.mp3";
    List({A});
    TMessageSeen Seen;
    {
        // The limit is 65,596 bytes and the file with its tag would need 65,664. There is room for
        // 60 of the tag's 128 bytes, so a part of it can reach the disk and has to be taken off
        // again.
        TFileSizeLimit Full(static_cast<std::int64_t>(Long.size()) + 60);
        RecordNextMessageBox(Seen, 0);
        Run(1, 0);
    }
    EXPECT_TRUE(Seen.Text.startsWith("Error writing to file: ")) << Seen.Text.toStdString();
    EXPECT_EQ(ReadBytes(A), Long);
    EXPECT_FALSE(Control<QToolButton>("btnUndo")->isEnabled()) << "nothing to take back";
}

// Nothing is changed that could not be taken back: a batch whose journal
// cannot be written does not start, and says why.
TEST_F(BatchTest, ABatchWhoseUndoRecordCannotBeWrittenDoesNotStart) {
    for (const int Method : {0, 1}) {
        const std::string A = Song("Band-Song.mp3", TagBytes("Song", "Band", "Disc"));
        List({A});
        TMessageSeen Seen;
        {
            // Set after the file is made and listed, since it holds for every file the process
            // writes. The journal does not fit in 40 bytes.
            TFileSizeLimit Full(40);
            RecordNextMessageBox(Seen, 0);
            // Pattern 1 reads title-artist, the reverse of the file's name, so both methods would
            // have something to change. A file left as it was therefore shows that the batch did
            // not run.
            Run(Method, 1);
        }
        const QString Name = Method == 0 ? "Rename Files" : "Autoset ID3";
        EXPECT_EQ(Seen.Text,
                  Name + " was not started. The record of this batch cannot be kept in \"" +
                      QString::fromStdString(DefaultJournalFolder()) + "\": File too large");
        EXPECT_EQ(LogLines().last(), Name + " was not started");
        EXPECT_EQ(ReadBytes(A), Audio + TagBytes("Song", "Band", "Disc"));
        // Empties the list, so the second round has its file in it only once.
        Control<QToolButton>("btnClear")->click();
    }
}

TEST_F(BatchTest, EndingTheProgramFromTheErrorReportLeavesTheEventLoop) {
    const std::string A = Song("Band-Song.mp3");
    List({A});
    // Lives until the test ends, so the write is still refused when the event loop starts the run.
    TWriteProtect Protect(A);
    TMessageSeen Seen;
    EXPECT_EQ(RunEventLoop([&] {
                  // Answers with "End Program", where the tests above answer 0 and go on. The 1
                  // expected from RunEventLoop() is the loop's result.
                  RecordNextMessageBox(Seen, 1);
                  Run(1, 0);
              }),
              1);
    EXPECT_EQ(Seen.Buttons, (QStringList{"Continue", "End Program"}));
}

// "ID3Tag from ID3v2" through the window: the preview tells each file's
// fate, the run writes what it said and sums it up, and Undo takes it back.
TEST_F(BatchTest, CopyTagsWritesID3v1TagsFromID3v2TagsAsThePreviewSaid) {
    const std::string Make = "/usr/bin/python3 '" + std::string(CORVANE_FIXTURE_DIR) +
                             "/make-id3v2.py' '" + Dir.Path() + "'";
    ASSERT_EQ(std::system(Make.c_str()), 0) << "the fixtures need python3-mutagen";
    // One file for each outcome, and a second that gets a tag with nothing but a title. The rows
    // below follow this order.
    const Strings Paths = {Dir / "v22.mp3", Dir / "equal.mp3", Dir / "no-tag.mp3",
                           Dir / "picture.mp3"};
    // Taken before anything is listed, to compare with after the run and again after Undo.
    Strings Before;
    for (const std::string& Path : Paths)
        Before.push_back(ReadBytes(Path));
    List(Paths);
    // Run() cannot choose this method, so the test presses the buttons itself.
    Control<QRadioButton>("rbRenameMethod2")->click();
    Control<QToolButton>("btnPreview")->setChecked(true);
    auto* View = Control<QTreeView>("lstMediaNames");
    QStringList Said;
    for (int I = 0; I < View->model()->rowCount(); ++I)
        Said << View->model()->index(I, 0).data(Qt::AccessibleDescriptionRole).toString();
    EXPECT_EQ(Said, (QStringList{"will change: Old Artist / Old Title / Old Album, tag added",
                                 "unchanged: already so", "will fail: no ID3v2 tag",
                                 "will change: no artist / With Picture / no album, tag added"}));
    // The columns show the record each file will be given, the folder as it is.
    EXPECT_EQ(View->model()->index(0, 4).data().toString(), "1987");
    EXPECT_EQ(View->model()->index(0, 6).data().toString(), "Electronic");
    EXPECT_EQ(View->model()->index(0, 8).data().toString(), QString::fromStdString(Dir.Path()));
    EXPECT_EQ(LogLines(),
              (QStringList{"Preview", "2 files will be tagged", "1 files already have these tags",
                           "1 files have no ID3v2 tag"}));

    Control<QPushButton>("btnRename")->click();
    // Three files, though the preview promised two: the file that already had these tags counts as
    // done. Undo below speaks of 2 changes, since only two files were written.
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{"ID3v1 written from ID3v2 for 3 files", "1 files have no ID3v2 tag"}));
    EXPECT_EQ(TagLibRead(Dir / "v22.mp3").Title, "Old Title");
    EXPECT_EQ(ReadBytes(Dir / "equal.mp3"), Before[1]);
    EXPECT_EQ(ReadBytes(Dir / "no-tag.mp3"), Before[2]);
    // This tag has artist, title and album; the entries tagged without an album in the write error
    // test are msIncomplete.
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msComplete);

    Control<QToolButton>("btnUndo")->click();
    EXPECT_EQ(LogLines().last(), "2 changes undone");
    // Whole files are compared, so the tags that were added must be gone and not merely emptied.
    for (std::size_t I = 0; I < Paths.size(); ++I)
        EXPECT_EQ(ReadBytes(Paths[I]), Before[I]) << Paths[I];
}
