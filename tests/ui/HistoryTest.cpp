// The history of changes through the window: several levels taken back and
// made again, an editor's Save among them, the undo button's menu, an undo
// stopped halfway, and two windows that keep their changes apart across a
// restart.

#include "TestFiles.h"
#include "UiTestSupport.h"
#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"
#include "journal/JournalFile.h"

#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <sys/stat.h>

namespace {

using Strings = std::vector<std::string>;

// Batches are run by pressing a window's own buttons, and most undos are judged by a snapshot of
// the folder or its names from before the change. Undo and Redo work through the fixture's usual
// control lookup; Button and Run take the window as an argument, for the test that has two of them
// open.
class HistoryTest : public MainWindowTest {
protected:
    TTempDir Dir;
    const std::string Audio = std::string(500, '\x44');

    std::string Song(const std::string& Name, const std::string& Tag) {
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    static QToolButton* Button(QWidget* Window, const char* Name) {
        return Window->findChild<QToolButton*>(Name);
    }
    // Runs Method (0 rename, 1 autoset) by Pattern in Window.
    static void Run(QWidget* Window, int Method, int Pattern) {
        Window->findChild<QRadioButton*>(Method ? "rbRenameMethod1" : "rbRenameMethod0")->click();
        // Pattern 0 is artist and title, 1 title and artist, 2 the title alone: Song by Band
        // becomes Band-Song.mp3, Song-Band.mp3 or Song.mp3.
        Window->findChild<QRadioButton*>(("rbRenameOption" + std::to_string(Pattern)).c_str())
            ->click();
        Window->findChild<QPushButton*>("btnRename")->click();
    }
    static void Undo() { Control<QToolButton>("btnUndo")->click(); }
    static void Redo() { Control<QToolButton>("btnRedo")->click(); }
    std::string TagOf(const std::string& Path) {
        const std::string Bytes = ReadBytes(Path);
        return Bytes.substr(Bytes.size() - 128);
    }
};

} // namespace

TEST_F(HistoryTest, EveryChangeIsTakenBackNewestFirstAndMadeAgainAnEditorSaveAmongThem) {
    auto* RedoButton = Control<QToolButton>("btnRedo");
    EXPECT_EQ(RedoButton->geometry(), QRect(186, 2, 23, 22)) << "after the red stop sign";
    EXPECT_FALSE(RedoButton->isEnabled());
    Song("Band-Song.mp3", TagBytes("", "", "Disc"));
    const TFolderSnapshot Start = SnapshotFolder(Dir.Path());
    ListFolder(Dir.Path());
    // The pattern has no album, and setting the tag by it empties "Disc". The last of the three
    // undos below has to bring that back too.
    Run(MainForm, 1, 0); // artist "Band", title "Song"
    Run(MainForm, 0, 1); // "Song-Band.mp3"
    // A Save of the editor: the year.
    WhenModalShown([](QWidget*) {
        auto* Year = EditorControl<QLineEdit>("txtYear");
        Year->selectAll();
        QTest::keyClicks(Year, "1999");
        EditorControl<QPushButton>("btnSave")->click();
    });
    MainForm->itmID3TagInfoClick();
    const std::string Renamed = Dir / "Song-Band.mp3";
    ASSERT_EQ(TagOf(Renamed), TagBytes("Song", "Band", "", "1999"));
    EXPECT_TRUE(Control<QToolButton>("btnUndo")->toolTip().startsWith(
        "Undo last batch: Save ID3 tag, 1 files, "));

    // Each undo hands one change from the undo button over to the redo button, as the two tool
    // tips show.
    Undo();
    EXPECT_EQ(TagOf(Renamed), TagBytes("Song", "Band", ""));
    EXPECT_TRUE(Control<QToolButton>("btnUndo")->toolTip().startsWith(
        "Undo last batch: Rename Files, 1 files, "));
    EXPECT_TRUE(RedoButton->toolTip().startsWith("Redo: Save ID3 tag, 1 files, "));
    Undo();
    EXPECT_EQ(FolderNames(Dir.Path()), Strings{"Band-Song.mp3"});
    EXPECT_EQ(ListedPaths(), Strings{Dir / "Band-Song.mp3"});
    Undo();
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Start) << "bytes and times as they were";
    EXPECT_FALSE(Control<QToolButton>("btnUndo")->isEnabled());

    // Made again, in the order they were first made.
    Redo();
    // The tag was set before the rename, so after one redo the file has its new tag but still its
    // old name.
    EXPECT_EQ(TagOf(Dir / "Band-Song.mp3"), TagBytes("Song", "Band", ""));
    EXPECT_EQ(LogLines().last(), "1 changes made again");
    Redo();
    Redo();
    EXPECT_EQ(TagOf(Renamed), TagBytes("Song", "Band", "", "1999"));
    EXPECT_FALSE(RedoButton->isEnabled());

    // A new change after an undo drops what could have been made again.
    Undo();
    EXPECT_TRUE(RedoButton->isEnabled());
    Run(MainForm, 0, 2); // "Song.mp3"
    EXPECT_FALSE(RedoButton->isEnabled());
}

TEST_F(HistoryTest, TheMenuTakesBackTheChosenChangeAndEveryNewerOne) {
    Song("Band-Song.mp3", TagBytes("Song", "Band", ""));
    const TFolderSnapshot Start = SnapshotFolder(Dir.Path());
    ListFolder(Dir.Path());
    Run(MainForm, 0, 1);
    Run(MainForm, 0, 2);
    // The third batch gives the file the name it started with, so the names alone cannot show that
    // an undo ran; the count in the log can.
    Run(MainForm, 0, 0);
    QMenu* Kept = Control<QToolButton>("btnUndo")->menu();
    ASSERT_TRUE(Kept);
    // Sent by hand, so that the items can be read without opening the menu, which would wait for a
    // user. They are fetched only after it.
    emit Kept->aboutToShow();
    const QList<QAction*> Items = Kept->actions();
    ASSERT_EQ(Items.size(), 3);
    for (QAction* Item : Items)
        EXPECT_TRUE(Item->text().startsWith("Rename Files, 1 files, "))
            << Item->text().toStdString();
    Items.last()->trigger(); // the oldest
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Start);
    EXPECT_EQ(LogLines().last(), "3 changes undone");
}

TEST_F(HistoryTest, AnUndoStopsBetweenTwoFilesAndTheNextCtrlZGoesOn) {
    for (int I = 0; I < 40; ++I)
        Song("Band" + std::to_string(I) + "-Song.mp3",
             TagBytes("Song", "Band" + std::to_string(I), ""));
    const TFolderSnapshot Start = SnapshotFolder(Dir.Path());
    ListFolder(Dir.Path());
    Run(MainForm, 0, 1);
    // Lets events in as often as the undo can, so that the timer below gets its turn during a run
    // this short.
    TBusyCommand::BreatheEvery(0);
    bool Stopped = false;
    QTimer Timer;
    Timer.setInterval(0);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        // Escape is pressed once, and only while the undo is pausing for events, stop requests are
        // being taken and the progress has reached 10. Earlier there might be nothing taken back
        // yet, and the stop would not fall between two files.
        if (!Stopped && TBusyCommand::InBreath() && TStopRequests::Active() &&
            Control<QProgressBar>("pbRenameProgress")->value() >= 10) {
            Stopped = true;
            QTest::keyClick(MainForm, Qt::Key_Escape);
        }
    });
    Timer.start();
    Undo();
    Timer.stop();
    // The setting is static and outlives this test, so it is put back before an assertion can end
    // the test early.
    TBusyCommand::BreatheEvery(30);
    ASSERT_TRUE(Stopped) << "the undo never let the stop in";
    // How many files were done depends on when the stop got in, so only the text around that
    // number is compared.
    const QString Last = LogLines().last();
    EXPECT_TRUE(Last.startsWith("Stopped by the user after ") && Last.endsWith(" of 40 files"))
        << Last.toStdString();
    EXPECT_NE(SnapshotFolder(Dir.Path()), Start) << "the rest waits";
    // The second undo goes on with the same batch: the files left over come back, and the folder
    // is as it was at the start.
    Undo();
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Start);
    // Made again whole: also the files taken back before the stop.
    EXPECT_TRUE(
        Control<QToolButton>("btnRedo")->toolTip().startsWith("Redo: Rename Files, 40 files"))
        << Control<QToolButton>("btnRedo")->toolTip().toStdString();
    Redo();
    EXPECT_EQ(LogLines().last(), "40 changes made again");
    EXPECT_EQ(FolderNames(Dir.Path()).front(), "Song-Band0.mp3");
}

TEST_F(HistoryTest, TwoWindowsKeepTheirChangesApartAndARestartTakesOverOnlyTheOneGone) {
    const std::string Mine = Dir / "mine", Theirs = Dir / "theirs";
    ASSERT_EQ(::mkdir(Mine.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Theirs.c_str(), 0755), 0);
    WriteBytes(Mine + "/a.mp3", Audio + TagBytes("One", "Band", ""));
    WriteBytes(Theirs + "/b.mp3", Audio + TagBytes("Two", "Group", ""));
    ListFolder(Mine);
    Run(MainForm, 0, 0);
    // Made after the first window's batch, so if it took over a live window's change, its undo
    // button would be enabled at once.
    auto Other = std::make_unique<TMainForm>();
    Other->show();
    EXPECT_FALSE(Button(Other.get(), "btnUndo")->isEnabled()) << "a live window's change";
    Other->AddFolder(Theirs);
    Run(Other.get(), 0, 0);
    ASSERT_EQ(FolderNames(Theirs), Strings{"Group-Two.mp3"});

    Undo(); // this window's own change only
    EXPECT_EQ(FolderNames(Mine), Strings{"a.mp3"});
    EXPECT_EQ(FolderNames(Theirs), Strings{"Group-Two.mp3"});

    // The other window is closed and started again: its change comes back.
    Other.reset();
    Other = std::make_unique<TMainForm>();
    ASSERT_TRUE(Button(Other.get(), "btnUndo")->isEnabled());
    EXPECT_TRUE(Button(Other.get(), "btnUndo")
                    ->toolTip()
                    .startsWith("Undo last batch: Rename Files, 1 files, "));
    Button(Other.get(), "btnUndo")->click();
    EXPECT_EQ(FolderNames(Theirs), Strings{"b.mp3"});
    EXPECT_TRUE(Control<QToolButton>("btnRedo")->isEnabled()) << "this window's history stays";
}

TEST_F(HistoryTest, ARecordThatCannotBeReadLeavesTheListAndTheFilesAsTheyAre) {
    Song("Band-Song.mp3", TagBytes("Song", "Band", ""));
    ListFolder(Dir.Path());
    Run(MainForm, 0, 1);
    ASSERT_EQ(ListedPaths(), Strings{Dir / "Song-Band.mp3"});
    // The change's journal replaced by a FIFO, which is never read.
    const std::string State = DefaultJournalFolder();
    std::string Journal;
    // The journal's name is not known beforehand, so it is found by its ending; the last match is
    // taken.
    for (const std::string& Name : FolderNames(State))
        if (Name.ends_with(".journal"))
            Journal = State + "/" + Name;
    // Stops the test here if no journal was found, before anything is unlinked or made under an
    // empty path.
    ASSERT_FALSE(Journal.empty());
    ASSERT_EQ(::unlink(Journal.c_str()), 0);
    // A plain open of a FIFO for reading waits for a writer, and none comes here: an undo that
    // tried it would hang instead of failing.
    ASSERT_EQ(::mkfifo(Journal.c_str(), 0600), 0);
    Undo();
    EXPECT_EQ(FolderNames(Dir.Path()), Strings{"Song-Band.mp3"});
    EXPECT_EQ(ListedPaths(), Strings{Dir / "Song-Band.mp3"}) << "the list stays";
    ::unlink(Journal.c_str());
}
