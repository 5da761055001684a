// The last batch outlives the program: a window made anew (as at a start)
// offers to undo it, tells of a batch that never finished, and sets aside a
// journal that makes no sense.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "door/RenameNoReplace.h"
#include "journal/BatchJournal.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <dirent.h>
#include <map>

namespace {

using TFolder = TFolderSnapshot;

class RestartTest : public MainWindowTest {
protected:
    TTempDir Dir;

    std::string Songs = Dir.Path();

    // Count files in Songs, one in four untagged, named in Pieces pieces.
    void MakeSongs(int Count, int Pieces = 2) {
        for (int I = 0; I < Count; ++I) {
            const std::string N = std::to_string(I);
            const std::string Name = Pieces == 1   ? "Title" + N
                                     : Pieces == 2 ? "Artist" + N + "-Title" + N
                                                   : "Artist" + N + "-Album" + N + "-Title" + N;
            WriteBytes(Songs + "/" + Name + ".mp3",
                       std::string(300, 'a') +
                           (I % 4 == 3 ? "" : TagBytes("T" + N, "A" + N, "B" + N, "1999", "c", 5)));
        }
    }
    TFolder Snapshot() const { return SnapshotFolder(Songs); }
    // A batch of renames over the listed files that died after three of
    // its five changes: its journal has no end mark.
    void LeaveUnfinishedBatch() {
        TBatchJournal Journal;
        Journal.KeepIn(DefaultJournalFolder());
        Journal.Begin(TBatchKind::Rename, ListedPaths());
        for (int I = 0; I < 5; ++I) {
            const TMediaInfo& Entry = *MainForm->MediaList().GetItem(I);
            Journal.Enter(TJournalEntry::Rename(Entry.FileName(), Entry.FileName() + ".moved",
                                                Entry.Identity(), TNameRules::Posix));
        }
        Journal.MakeDurable();
        for (int I = 0; I < 3; ++I) {
            const std::string& From = MainForm->MediaList().GetItem(I)->FileName();
            ASSERT_TRUE(RenameNoReplace(From, From + ".moved"));
        }
    }
    static void Restart() {
        DestroyWindows();
        CreateWindows();
        MainForm->show();
    }
    static QToolButton* Undo() { return Control<QToolButton>("btnUndo"); }
};

} // namespace

TEST_F(RestartTest, UndoWorksAfterARestartForBothOperationsAndEveryPattern) {
    for (const int Method : {0, 1})
        for (int Pattern = 0; Pattern < 5; ++Pattern) {
            SCOPED_TRACE("method " + std::to_string(Method) + ", pattern " +
                         std::to_string(Pattern));
            // Names that fit the pattern, for Autoset.
            Songs = Dir / ("songs" + std::to_string(Method) + std::to_string(Pattern));
            ::mkdir(Songs.c_str(), 0755);
            MakeSongs(12, Pattern == 2 ? 1 : Pattern == 4 ? 3 : 2);
            const TFolder Before = Snapshot();
            ListFolder(Songs);
            Control<QRadioButton>(Method ? "rbRenameMethod1" : "rbRenameMethod0")->click();
            Control<QRadioButton>(("rbRenameOption" + std::to_string(Pattern)).c_str())->click();
            Control<QPushButton>("btnRename")->click();
            ASSERT_FALSE(Snapshot() == Before);
            const int Changed = Method == 0 ? 9 : 12;

            Restart();
            EXPECT_TRUE(Undo()->isEnabled());
            // "Undo last batch: Rename Files, 9 files, 2026-12-13 10:04:05"
            const QString Tip = Undo()->toolTip();
            EXPECT_TRUE(Tip.startsWith(
                "Undo last batch: " + QString(Method ? "Autoset ID3" : "Rename Files") + ", " +
                QString::number(Changed) + " files, "))
                << Tip.toStdString();
            EXPECT_EQ(LogLines(), QStringList{}) << "a batch that finished is not told of";
            Undo()->click();
            EXPECT_TRUE(Snapshot() == Before);
            EXPECT_EQ(LogLines().last(), QString::number(Changed) + " changes undone");
            EXPECT_FALSE(Undo()->isEnabled());
            EXPECT_FALSE(FileExists(DefaultJournalFolder() + "/last-batch.journal"))
                << "a journal taken back wholly is cleared";
            Restart();
            EXPECT_FALSE(Undo()->isEnabled());
        }
}

// The program died in the middle of a batch: its journal has no end mark.
// The next start counts on disk what the batch had changed, and Undo takes
// back exactly that.
TEST_F(RestartTest, ABatchThatDidNotFinishIsToldAndTakenBackFromWhatTheDiskShows) {
    MakeSongs(5);
    const TFolder Before = Snapshot();
    ListFolder(Songs);
    LeaveUnfinishedBatch();
    Restart();
    ASSERT_EQ(LogLines().size(), 1);
    EXPECT_TRUE(LogLines()[0].startsWith("The last batch did not finish: Rename Files, started "));
    EXPECT_TRUE(LogLines()[0].endsWith("; 3 of its 5 files are changed on disk"));
    EXPECT_TRUE(Undo()->isEnabled());
    Undo()->click();
    EXPECT_TRUE(Snapshot() == Before);
    EXPECT_EQ(LogLines().last(), "3 changes undone");
}

// Files given at start are listed after the journal is read: the line about
// the batch that did not finish stays above the first file's status.
TEST_F(RestartTest, TheLineAboutTheLastBatchStaysWhenFilesAreGivenAtStart) {
    MakeSongs(5);
    ListFolder(Songs);
    LeaveUnfinishedBatch();
    Restart();
    MainForm->DropFiles({QString::fromStdString(Songs)});
    // The two files the batch had not reached are listed.
    ASSERT_EQ(MainForm->MediaList().Count(), 2);
    ASSERT_EQ(LogLines().size(), 2) << LogLines().join(" | ").toStdString();
    EXPECT_TRUE(LogLines()[0].startsWith("The last batch did not finish: Rename Files, started "));
    EXPECT_EQ(LogLines()[1],
              QString::fromStdString(std::string(MainForm->MediaList().GetItem(0)->StatusText())));
    // An undo acts on that record: the line has said what it had to.
    Undo()->click();
    EXPECT_FALSE(LogLines().join("\n").contains("did not finish"));
}

TEST_F(RestartTest, AJournalThatMakesNoSenseIsSetAsideWithALine) {
    const std::string Journal = DefaultJournalFolder() + "/last-batch.journal";
    ::mkdir(DefaultJournalFolder().substr(0, DefaultJournalFolder().rfind('/')).c_str(), 0700);
    ::mkdir(DefaultJournalFolder().c_str(), 0700);
    WriteBytes(Journal, "written by something else entirely");
    Restart();
    EXPECT_EQ(LogLines(),
              QStringList{QString::fromStdString(
                  "The record of the last batch could not be read (it is not a journal of this "
                  "program) and was set aside as \"" +
                  Journal + ".unreadable\"")});
    EXPECT_FALSE(Undo()->isEnabled());
    EXPECT_EQ(ReadBytes(Journal + ".unreadable"), "written by something else entirely");
}
