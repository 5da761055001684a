// Undo of the last batch, checked against a byte-for-byte picture of the
// folder taken before the batch.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <dirent.h>
#include <map>

namespace {

using TFolder = TFolderSnapshot;

// Each test builds songs in a temporary folder, lists it, runs a batch through the window's own
// controls and then undoes it. Snapshots taken before and after show what really changed on disk.
class UndoTest : public MainWindowTest {
protected:
    TTempDir Dir;
    // The start of every song; a tag, where there is one, is appended and so begins at offset
    // Audio.size().
    const std::string Audio = FixtureBytes("untagged.mp3");

    TFolder Snapshot() { return SnapshotFolder(Dir.Path()); }
    // Count files: most tagged with distinct texts, every seventh untagged,
    // named so that every pattern's name fits.
    void MakeSongs(int Count) {
        // Untagged are the numbers 3, 10, 17 and so on: 7 songs of 50, 3 of 20, and none when
        // Count is 3 or less.
        for (int I = 0; I < Count; ++I) {
            const std::string N = std::to_string(I);
            WriteBytes(Dir / ("Artist" + N + "-Title" + N + ".mp3"),
                       Audio +
                           (I % 7 == 3 ? "" : TagBytes("T" + N, "A" + N, "B" + N, "1999", "c", 5)));
        }
    }
    // Hides the free ListFolder(Folder) inside the fixture and its tests, and always lists Dir.
    void ListFolder() {
        AnswerFileDialog({Dir.Path()});
        Control<QToolButton>("btnAddFolder")->click();
    }
    // Method 0 renames files from their tags; any other value sets tags from the file names. The
    // choices are clicked before btnRename, which starts the batch.
    void Run(int Method, int Pattern) {
        Control<QRadioButton>(Method ? "rbRenameMethod1" : "rbRenameMethod0")->click();
        Control<QRadioButton>(("rbRenameOption" + std::to_string(Pattern)).c_str())->click();
        Control<QPushButton>("btnRename")->click();
    }
    QToolButton* Undo() { return Control<QToolButton>("btnUndo"); }
};

} // namespace

TEST_F(UndoTest, IsAToolButtonThatWaitsForABatch) {
    // Widened by its arrow, which opens the changes kept.
    EXPECT_EQ(Undo()->geometry(), QRect(105, 2, 35, 22));
    EXPECT_EQ(Undo()->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(Undo()->toolTip(), "Undo last batch");
    EXPECT_EQ(Undo()->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(Undo()->icon().isNull());
    // SetUp removed the journal folder, so there is no batch to take back yet.
    EXPECT_FALSE(Undo()->isEnabled());
    MakeSongs(2);
    ListFolder();
    Run(0, 0);
    EXPECT_TRUE(Undo()->isEnabled());
    Undo()->click();
    EXPECT_FALSE(Undo()->isEnabled());
}

TEST_F(UndoTest, RenamesByEveryPatternAreTakenBackByteForByte) {
    MakeSongs(50);
    const TFolder Before = Snapshot();
    for (int Pattern = 0; Pattern < 5; ++Pattern) {
        ListFolder();
        const std::vector<std::string> ListBefore = ListedPaths();
        Run(0, Pattern);
        // Without this check a batch that did nothing would pass the comparison after the undo.
        ASSERT_FALSE(Snapshot() == Before) << "pattern " << Pattern << " renamed nothing";
        Undo()->click();
        EXPECT_TRUE(Snapshot() == Before) << "pattern " << Pattern;
        EXPECT_EQ(ListedPaths(), ListBefore);
        // 50 songs less the 7 untagged ones, which have no texts to build a name from.
        EXPECT_EQ(LogLines().last(), "43 changes undone");
        EXPECT_EQ(SelectedRow(), 0);
    }
}

TEST_F(UndoTest, AutosetIsTakenBackByteForByteWithCtrlZ) {
    MakeSongs(20);
    const TFolder Before = Snapshot();
    ListFolder();
    Run(1, 0);
    ASSERT_FALSE(Snapshot() == Before);
    // The key press is a shortcut, which needs its window to be active.
    GiveFocus(MainForm);
    QTest::keyClick(MainForm, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Snapshot() == Before);
    // All 20 count here, the 3 untagged songs included, since the texts come from the file names.
    EXPECT_EQ(LogLines().last(), "20 changes undone");
}

TEST_F(UndoTest, AFileChangedSinceTheBatchIsLeftAloneAndCounted) {
    MakeSongs(4);
    ListFolder();
    Run(1, 0);
    // The paths are read after the batch, so they name the files as the batch left them.
    const std::string Edited = MainForm->MediaList().GetItem(0)->FileName();
    const std::string Shrunk = MainForm->MediaList().GetItem(1)->FileName();
    // Overwrites two bytes inside the tag and keeps the file's length, so the size alone cannot
    // reveal the edit.
    WriteBytes(Edited, ReadBytes(Edited).replace(Audio.size() + 3, 2, "zz"));
    WriteBytes(Shrunk, Audio); // another program took the tag away
    const std::string EditedBytes = ReadBytes(Edited);
    Undo()->click();
    EXPECT_EQ(ReadBytes(Edited), EditedBytes);
    EXPECT_EQ(ReadBytes(Shrunk), Audio);
    // Of 4 changes, the two altered files are refused and the other two undone; the log gives both
    // counts in this order.
    EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
              (QStringList{"2 changes undone", "2 changes could not be undone"}));
}

TEST_F(UndoTest, ARenameWhoseOldNameIsTakenIsLeftAlone) {
    MakeSongs(2);
    ListFolder();
    // Pattern 2 names a file by its title, so Artist0-Title0.mp3 becomes T0.mp3 and its old name
    // is free for the newcomer.
    Run(0, 2);
    WriteBytes(Dir / "Artist0-Title0.mp3", "a newcomer");
    Undo()->click();
    EXPECT_EQ(ReadBytes(Dir / "Artist0-Title0.mp3"), "a newcomer");
    EXPECT_TRUE(FileExists(Dir / "T0.mp3"));
    // One blocked rename does not stop the other from being taken back.
    EXPECT_TRUE(FileExists(Dir / "Artist1-Title1.mp3"));
    EXPECT_EQ(LogLines().last(), "1 changes could not be undone");
    // The list shows the file where it stayed, not the newcomer.
    EXPECT_EQ(ListedPaths(),
              (std::vector<std::string>{Dir / "Artist1-Title1.mp3", Dir / "T0.mp3"}));
}

TEST_F(UndoTest, ClearingTheListKeepsTheUndoAndANewBatchReplacesIt) {
    MakeSongs(3);
    const TFolder Before = Snapshot();
    ListFolder();
    const std::vector<std::string> ListBefore = ListedPaths();
    Run(0, 0);
    Control<QToolButton>("btnClear")->click();
    EXPECT_TRUE(Undo()->isEnabled());
    Undo()->click();
    EXPECT_TRUE(Snapshot() == Before);
    // Undo also brings back the entries that btnClear removed.
    EXPECT_EQ(ListedPaths(), ListBefore);

    Run(0, 2);
    const TFolder AfterFirst = Snapshot();
    Run(0, 1);
    Undo()->click();
    // The expected state is the one between the two batches, not Before.
    EXPECT_TRUE(Snapshot() == AfterFirst) << "only the last batch is undone";
}

TEST_F(UndoTest, AnAutosetStoppedByAnErrorCanBeUndoneForWhatItWrote) {
    MakeSongs(3);
    const TFolder Before = Snapshot();
    ListFolder();
    const std::string Third = MainForm->MediaList().GetItem(2)->FileName();
    TMessageSeen Seen;
    {
        // The scope confines the protection to the batch, so Protect is gone before the undo
        // writes.
        TWriteProtect Protect(Third);
        // Set up before Run, because the error box opens while the batch is still running.
        RecordNextMessageBox(Seen, 0);
        Run(1, 0);
    }
    // Shows that the batch really met the error; otherwise the test would only repeat a plain
    // undo.
    ASSERT_FALSE(Seen.Text.isEmpty());
    EXPECT_TRUE(Undo()->isEnabled());
    Undo()->click();
    EXPECT_TRUE(Snapshot() == Before);
}
