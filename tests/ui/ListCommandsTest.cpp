// Filling and emptying the media list through the window: the open-file and
// folder dialogs, drops from a file manager, remove and clear.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Drives the media list through the same buttons, keys and drop events a user would use, then
// compares the paths, row texts, selection and log lines that result. Files are made on disk
// first, the next dialog's answer or cancellation is queued, and then the button is clicked,
// because the click opens the dialog at once. Between them the tests separate commands that append
// (the file dialog) from those that replace (a folder or a drop), and pin down which actions read
// the files again.
const std::string Audio(200, '\x11');

class ListCommandsTest : public MainWindowTest {
protected:
    TTempDir Dir;

    // Appends the tag after 200 filler bytes because an ID3v1 tag sits at the very end of a file.
    // With Tag left empty the file has no tag at all. Name may contain subfolders, but they must
    // exist already.
    std::string Song(const std::string& Name, const std::string& Tag = "") {
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    void Click(const char* Name) { Control<QToolButton>(Name)->click(); }

    // Builds the uri-list by hand, one CRLF-ended line per URL, so that the encoded bytes reach
    // the window without a detour through QUrl. Qt does not take ownership of the data given to a
    // drop event, so it is deleted here after both events.
    void Drop(const QList<QByteArray>& EncodedUrls) {
        auto* Data = new QMimeData;
        QByteArray List;
        for (const QByteArray& Url : EncodedUrls)
            List += Url + "\r\n";
        Data->setData("text/uri-list", List);
        const QPoint Where(240, 150);
        QDragEnterEvent Enter(Where, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        // The enter event has to come first and be accepted, since Qt delivers a drop to a widget
        // that has agreed to the drag.
        QApplication::sendEvent(MainForm, &Enter);
        ASSERT_TRUE(Enter.isAccepted());
        QDropEvent DropEvent(Where, Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &DropEvent);
        delete Data;
    }
    static QByteArray FileUrl(const std::string& Path) {
        return "file://" + QByteArray::fromStdString(Path).toPercentEncoding("/");
    }
};

} // namespace

TEST_F(ListCommandsTest, AddFilesAppendsInOrderAndListsAFileTwice) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B"));
    const std::string B = Song("b.mp3", TagBytes("T", "", ""));
    AnswerFileDialog({A, B});
    Click("btnAddFiles");
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{A, B}));
    EXPECT_EQ(RowTexts(), (QStringList{"a.mp3", "b.mp3"}));
    // Row 0 is a.mp3, whose title, artist and album are all filled, hence the single OK. Had b.mp3
    // been selected, the log would list its missing artist and album.
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(LogLines(), QStringList{"OK"});

    AnswerFileDialog({A});
    Click("btnAddFiles");
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{A, B, A}));
}

TEST_F(ListCommandsTest, ACancelledOpenDialogStillRebuildsAndSelectsRowZero) {
    const std::string A = Song("a.mp3");
    const std::string B = Song("b.mp3", TagBytes("T", "", ""));
    AnswerFileDialog({A, B});
    Click("btnAddFiles");
    // Moving to row 1 first makes the later checks meaningful: row 0 and the OK line can then come
    // only from the rebuild, not from what was there before.
    SelectRow(1);
    ASSERT_EQ(SelectedRow(), 1);
    ASSERT_EQ(LogLines(),
              (QStringList{"Ther is no artist available.", "There is no album info available."}));
    WriteBytes(A, Audio + TagBytes("T", "A", "B")); // the rebuild reads it again

    CancelNextDialog();
    Click("btnAddFiles");
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{A, B}));
    EXPECT_EQ(SelectedRow(), 0);
    EXPECT_EQ(LogLines(), QStringList{"OK"});
}

TEST_F(ListCommandsTest, AddFolderReplacesTheListWithTheFoldersMp3FilesInSearchOrder) {
    Song("old.mp3");
    AnswerFileDialog({Dir / "old.mp3"});
    Click("btnAddFiles");

    ASSERT_EQ(::mkdir((Dir / "music").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Dir / "music/sub").c_str(), 0755), 0);
    Song("music/a.mp3");
    // The upper-case extension must be found too, while c.wma must not, which leaves four entries
    // out of the five names in the folder tree.
    Song("music/B.MP3");
    Song("music/c.wma");
    Song("music/sub/d.mp3");
    // A FIFO opened for plain reading blocks until a writer appears. The search lists it by its
    // name, and reading its tag must end with no tag instead of hanging the window.
    ASSERT_EQ(::mkfifo((Dir / "music/sub/x.mp3").c_str(), 0644), 0);

    AnswerFileDialog({Dir / "music"});
    Click("btnAddFolder");
    std::vector<std::string> Found = ListedPaths();
    ASSERT_EQ(Found.size(), 4u);
    // Directory entries come back in whatever order the file system gives, so both orders of the
    // two top-level files are accepted.
    EXPECT_EQ(std::vector<std::string>(Found.begin(), Found.begin() + 2) ==
                      (std::vector<std::string>{Dir / "music/a.mp3", Dir / "music/B.MP3"}) ||
                  std::vector<std::string>(Found.begin(), Found.begin() + 2) ==
                      (std::vector<std::string>{Dir / "music/B.MP3", Dir / "music/a.mp3"}),
              true)
        << "the folder's own files come first";
    // Sorts just the subfolder's part of this copy, so that d.mp3 and x.mp3 have known places. The
    // list itself keeps its own order.
    std::sort(Found.begin() + 2, Found.end());
    EXPECT_EQ(Found[2], Dir / "music/sub/d.mp3");
    EXPECT_EQ(Found[3], Dir / "music/sub/x.mp3");
    // Asks the list again because Found is now sorted: if x.mp3 really stands at index 2 that item
    // is taken, otherwise the one at index 3.
    const TMediaInfo* Fifo = MainForm->MediaList().GetItem(ListedPaths()[2] == Found[3] ? 2 : 3);
    EXPECT_EQ(Fifo->Status(), msNoTag);
    EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(ListCommandsTest, AFolderWithoutMp3FilesEmptiesTheListAndCancelChangesNothing) {
    const std::string A = Song("a.mp3");
    AnswerFileDialog({A});
    Click("btnAddFiles");
    ASSERT_EQ(::mkdir((Dir / "empty").c_str(), 0755), 0);

    // Unlike a cancelled file dialog, which rebuilds the list, a cancelled folder dialog is
    // expected to leave the entries as they are.
    CancelNextDialog();
    Click("btnAddFolder");
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{A});

    AnswerFileDialog({Dir / "empty"});
    Click("btnAddFolder");
    EXPECT_TRUE(ListedPaths().empty());
    EXPECT_TRUE(RowTexts().isEmpty());
}

// A folder whose path is too long to open is named in the log, and stays
// named above the status of the row selected.
TEST_F(ListCommandsTest, AFolderDeeperThanThePathLimitIsNamedInTheLog) {
    const std::string Top = Song("top.mp3");
    const TDeepFolders Deep(Dir.Path(), "deep.mp3");
    AnswerFileDialog({Dir.Path()});
    Click("btnAddFolder");
    EXPECT_EQ(ListedPaths().front(), Top);
    // The first line alone is compared, because the status of the selected row follows it in the
    // same log.
    EXPECT_EQ(LogLines().front(),
              "Not searched, its path is too long: " + QString::fromStdString(Deep.FirstTooLong));
    QTest::keyClick(Control<QTreeView>("lstMediaNames"), Qt::Key_Down);
    EXPECT_EQ(LogLines().front(),
              "Not searched, its path is too long: " + QString::fromStdString(Deep.FirstTooLong));
}

TEST_F(ListCommandsTest, ADropReplacesTheListWithTheDroppedMp3FilesOnly) {
    const std::string Old = Song("old.mp3");
    AnswerFileDialog({Old});
    Click("btnAddFiles");
    const std::string X = Song("x.MP3", TagBytes("T", "A", "B"));
    const std::string Y = Song("y.wma");
    ASSERT_EQ(::mkdir((Dir / "empty").c_str(), 0755), 0);
    // Of the three dropped items only x.MP3 qualifies: y.wma has the wrong extension and the
    // folder holds nothing. The earlier old.mp3 must be gone as well.
    Drop({FileUrl(X), FileUrl(Y), FileUrl(Dir / "empty")});
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{X});
    EXPECT_EQ(SelectedRow(), 0);

    // A drop without a single usable file still replaces the list, leaving it empty.
    Drop({FileUrl(Y)});
    EXPECT_TRUE(ListedPaths().empty());
}

TEST_F(ListCommandsTest, ADroppedFolderAddsItsMp3FilesWhereItStandsInTheDrop) {
    ASSERT_EQ(::mkdir((Dir / "album").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((Dir / "album/cd2").c_str(), 0755), 0);
    // The file in the subfolder is created before the one above it, so the expected order, Top
    // before Inner, cannot simply follow creation order.
    const std::string Inner = Song("album/cd2/b.mp3");
    const std::string Top = Song("album/a.mp3");
    Song("album/cover.jpg");
    const std::string Before = Song("before.mp3"), After = Song("after.mp3");
    Drop({FileUrl(Before), FileUrl(Dir / "album"), FileUrl(After)});
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Before, Top, Inner, After}));
    EXPECT_EQ(SelectedRow(), 0);
}

TEST_F(ListCommandsTest, ADroppedNameKeepsItsExactBytes) {
    // The lone byte E9 is not valid UTF-8, and the spaces and the percent sign need encoding in
    // the URL. A complete status later shows that the file was opened under exactly this name.
    const std::string Odd = Song("Caf\xE9 100% a b.mp3", TagBytes("T", "A", "B"));
    const std::string Utf8 = Song("\xC3\xA9t\xC3\xA9.mp3");
    Drop({FileUrl(Odd), FileUrl(Utf8)});
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Odd, Utf8}));
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msComplete);
    // A name that is not valid UTF-8 is shown as Latin-1, and a valid one is decoded as UTF-8, so
    // both rows are readable.
    EXPECT_EQ(RowTexts(), (QStringList{QString::fromLatin1("Caf\xE9 100% a b.mp3"),
                                       QString::fromUtf8("\xC3\xA9t\xC3\xA9.mp3")}));
}

TEST_F(ListCommandsTest, RemoveSelectedTakesOutThatEntryAndSelectsRowZero) {
    const std::string A = Song("a.mp3"), B = Song("b.mp3"), C = Song("c.mp3");
    AnswerFileDialog({A, B, C});
    Click("btnAddFiles");
    SelectRow(1);
    Click("btnDeleteSelected");
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{A, C}));
    EXPECT_EQ(SelectedRow(), 0);

    // With no row selected the button must do nothing, even though the list still has entries.
    Control<QTreeView>("lstMediaNames")->clearSelection();
    Click("btnDeleteSelected");
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{A, C}));
}

// Several rows at a time: Shift, Ctrl and Ctrl+A select, the log speaks of
// the current row, and Delete removes every selected row.
TEST_F(ListCommandsTest, SeveralRowsAreSelectedAndRemovedTogether) {
    const std::string A = Song("a.mp3"), B = Song("b.mp3", TagBytes("T", "A", "B")),
                      C = Song("c.mp3"), D = Song("d.mp3");
    AnswerFileDialog({A, B, C, D});
    Click("btnAddFiles");
    auto* List = Control<QTreeView>("lstMediaNames");
    auto SelectedRows = [List] {
        std::vector<int> Rows;
        for (const QModelIndex& Index : List->selectionModel()->selectedRows())
            Rows.push_back(Index.row());
        // The selection model promises no order for its rows, so they are sorted before comparing.
        std::sort(Rows.begin(), Rows.end());
        return Rows;
    };
    SelectRow(0);
    QTest::keyClick(List, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(List->currentIndex().row(), 1);
    // Row 1 is the tagged file and row 0 is untagged, so their statuses differ and the log shows
    // which of the two selected rows it follows.
    const std::string Status(MainForm->MediaList().GetItem(1)->StatusText());
    EXPECT_EQ(LogLines(), QStringList{QString::fromStdString(Status)})
        << "the log speaks of the current row";
    const QRect Last = List->visualRect(List->model()->index(3, 0));
    // The click goes to the viewport because visualRect gives viewport coordinates. Ctrl adds row
    // 3 and keeps rows 0 and 1 selected.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::ControlModifier, Last.center());
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 3}));

    GiveFocus(MainForm);
    QTest::keySequence(MainForm, QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{C});

    AnswerFileDialog({A, B});
    Click("btnAddFiles");
    QTest::keyClick(List, Qt::Key_A, Qt::ControlModifier);
    // The file dialog appended to the one survivor, so the list is C, A, B and Ctrl+A covers rows
    // 0 to 2.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
    Click("btnDeleteSelected");
    EXPECT_TRUE(ListedPaths().empty());
}

TEST_F(ListCommandsTest, RemovingTheLastEntryKeepsItsStatusInTheLog) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", ""));
    AnswerFileDialog({A});
    Click("btnAddFiles");
    Click("btnDeleteSelected");
    EXPECT_TRUE(RowTexts().isEmpty());
    EXPECT_EQ(SelectedRow(), -1);
    // With no row left there is no new status to show, so the text for the removed file, which
    // lacks an album, stays.
    EXPECT_EQ(LogLines(), QStringList{"There is no album info available."});
}

TEST_F(ListCommandsTest, ClearEmptiesListAndLogButKeepsTheProgressBar) {
    const std::string A = Song("a.mp3");
    AnswerFileDialog({A});
    Click("btnAddFiles");
    // A value other than the starting 0 is needed to tell a bar left alone from one that was
    // reset.
    Control<QProgressBar>("pbRenameProgress")->setValue(40);
    Click("btnClear");
    EXPECT_TRUE(RowTexts().isEmpty());
    EXPECT_EQ(MainForm->MediaList().Count(), 0);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(Control<QProgressBar>("pbRenameProgress")->value(), 40);
}

TEST_F(ListCommandsTest, ArrowKeysMoveTheSelectionAndTheLogFollows) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B"));
    const std::string B = Song("b.mp3", TagBytes("", "", "B"));
    const std::string C = Song("c.mp3");
    AnswerFileDialog({A, B, C});
    Click("btnAddFiles");
    auto* List = Control<QTreeView>("lstMediaNames");
    List->setFocus();
    QTest::keyClick(List, Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 1);
    // A file can have several gaps, and each gets its own line, title before artist. The untagged
    // file in the next row yields one line instead.
    EXPECT_EQ(LogLines(), (QStringList{"The song has no title.", "Ther is no artist available."}));
    QTest::keyClick(List, Qt::Key_Down);
    EXPECT_EQ(LogLines(), QStringList{"Media file has no tag information"});
}

TEST_F(ListCommandsTest, ARebuildShowsADeletedFileAsUntagged) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B"));
    AnswerFileDialog({A});
    Click("btnAddFiles");
    ASSERT_EQ(MainForm->MediaList().GetItem(0)->Status(), msComplete);
    ::unlink(A.c_str());
    // Cancelling the file dialog is used here as the trigger for a rebuild. The entry must survive
    // although its file is gone.
    CancelNextDialog();
    Click("btnAddFiles");
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msNoTag);
    EXPECT_EQ(LogLines(), QStringList{"Media file has no tag information"});
}

TEST_F(ListCommandsTest, BothFileDialogsShowTheirColumnsAndPlacesUncut) {
    Song("a song with a name.mp3");
    ::mkdir((Dir / "a folder").c_str(), 0755);
    // Whether every column but the name, and the side bar, is as wide as
    // what it shows, so that nothing in them ends in an ellipsis.
    auto Uncut = [](QFileDialog* Dialog) {
        // These are the object names inside Qt's own file dialog. A native dialog has no such
        // children, and the check would then fail.
        auto* Tree = Dialog->findChild<QTreeView*>("treeView");
        auto* Sidebar = Dialog->findChild<QListView*>("sidebar");
        auto* Splitter = Dialog->findChild<QSplitter*>("splitter");
        // The dialog's file model fills in the background, so an empty tree means not ready yet,
        // and the caller tries again.
        if (!Tree || !Sidebar || !Splitter || Tree->model()->rowCount(Tree->rootIndex()) == 0)
            return false;
        // QTreeView makes sizeHintForColumn protected while the base class has it public. The call
        // is virtual, so the tree's version still runs.
        const QAbstractItemView* View = Tree;
        for (int Column = 1; Column < Tree->header()->count(); ++Column)
            if (!Tree->header()->isSectionHidden(Column) &&
                Tree->header()->sectionSize(Column) < View->sizeHintForColumn(Column))
                return false;
        return Splitter->sizes().at(0) >= Sidebar->sizeHintForColumn(0) + 2 * Sidebar->frameWidth();
    };
    for (const char* Button : {"btnAddFiles", "btnAddFolder"}) {
        bool Seen = false;
        // Must be set up before the click, which does not return until the modal dialog is closed.
        // The reject at the end of the handler lets it return.
        WhenModalShown([&](QWidget* Modal) {
            auto* Dialog = qobject_cast<QFileDialog*>(Modal);
            ASSERT_NE(Dialog, nullptr);
            Dialog->setDirectory(QString::fromStdString(Dir.Path()));
            Seen = QTest::qWaitFor([&] { return Uncut(Dialog); }, 20000);
            Dialog->reject();
        });
        Click(Button);
        EXPECT_TRUE(Seen) << Button << ": a column or the side bar is cut short";
    }
}
