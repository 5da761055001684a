// The desktop shortcuts and what a screen reader is told.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "desktop/ShortcutToolTip.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

namespace {

// Keys are sent to the main window or its list, and the effect is read from the rows, the log or
// the dialog that opened. What a screen reader is told is asked of Qt's accessibility interfaces
// directly, so no reader has to run.
class KeyboardTest : public MainWindowTest {
protected:
    TTempDir Dir;
    std::string Song(const std::string& Name, const std::string& Tail = "") {
        // Tail is a tag or nothing. Name may lead into a subfolder, which has to exist already.
        WriteBytes(Dir / Name, std::string(200, '\x11') + Tail);
        return Dir / Name;
    }
    static void Press(QKeySequence Keys) {
        // Shortcuts belong to the active window, so it gets the focus before the keys are sent.
        GiveFocus(MainForm);
        QTest::keySequence(MainForm, Keys);
    }
};

QString AccessibleText(QObject* Object, QAccessible::Text Kind) {
    // The query gives null for an object without an interface; the text returned then shows up in
    // a failed comparison instead of a crash.
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Object);
    return Interface ? Interface->text(Kind) : QString("<no interface>");
}

} // namespace

TEST_F(KeyboardTest, CtrlOAndCtrlShiftOOpenTheTwoDialogs) {
    const std::string A = Song("a.mp3");
    AnswerFileDialog({A});
    Press(QKeySequence("Ctrl+O"));
    EXPECT_EQ(RowTexts(), QStringList{"a.mp3"});

    ASSERT_EQ(::mkdir((Dir / "sub").c_str(), 0755), 0);
    Song("sub/b.mp3");
    // The dialog is answered with the folder itself, not with a file in it. Its songs take the
    // place of the earlier list, so a.mp3 is gone from the rows.
    AnswerFileDialog({Dir / "sub"});
    Press(QKeySequence("Ctrl+Shift+O"));
    EXPECT_EQ(RowTexts(), QStringList{"b.mp3"});
}

TEST_F(KeyboardTest, DeleteRemovesTheSelectedRowAndCtrlLClears) {
    AnswerFileDialog({Song("a.mp3"), Song("b.mp3")});
    Press(QKeySequence("Ctrl+O"));
    SelectRow(1);
    Press(QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(RowTexts(), QStringList{"a.mp3"});
    Press(QKeySequence("Ctrl+L"));
    EXPECT_TRUE(RowTexts().isEmpty());
    // Ctrl+L empties the log along with the list.
    EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(KeyboardTest, ReturnAndF2OnTheListOpenTheTagEditor) {
    AnswerFileDialog({Song("a.mp3", TagBytes("T", "A", "B"))});
    Press(QKeySequence("Ctrl+O"));
    auto* List = Control<QTreeView>("lstMediaNames");
    for (const int K : {int(Qt::Key_Return), int(Qt::Key_F2)}) {
        // Repeated in each round, because the editor had the keyboard in the round before.
        GiveFocus(List);
        bool Opened = false;
        // Set before the key is sent: the key press returns only when the editor is closed, and
        // Cancel in here is what closes it. Comparing the window makes sure it was the tag editor
        // that came.
        WhenModalShown([&Opened](QWidget* Modal) {
            Opened = Modal == ID3TagForm;
            EditorControl<QPushButton>("btnCancel")->click();
        });
        QTest::keyClick(List, static_cast<Qt::Key>(K));
        EXPECT_TRUE(Opened) << "key " << K;
    }
}

TEST_F(KeyboardTest, F1ShowsTheAboutBox) {
    TMessageSeen Seen;
    RecordNextMessageBox(Seen);
    Press(QKeySequence(Qt::Key_F1));
    // Only the beginning is compared, so the rest of the text is free to change.
    EXPECT_TRUE(Seen.Text.startsWith("Corvane 0.6"));
}

TEST_F(KeyboardTest, ToolTipsNameTheShortcutAndTheHintStays) {
    auto* Add = Control<QToolButton>("btnAddFiles");
    EXPECT_EQ(Add->toolTip(), "Add files");
    // The event is sent by hand instead of waiting for the mouse to rest. The button's own toolTip
    // stays the bare "Add files"; the shortcut is added only when the tip is shown.
    QHelpEvent Help(QEvent::ToolTip, QPoint(5, 5), Add->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Add, &Help);
    EXPECT_EQ(QToolTip::text(), TShortcutToolTip::Text("Add files", QKeySequence("Ctrl+O")));
    EXPECT_TRUE(QToolTip::text().contains("Ctrl+O"));
    QToolTip::hideText();
}

TEST_F(KeyboardTest, ScreenReadersGetNamesAndEachRowsStatus) {
    struct TName {
        const char* Control;
        const char* Name;
    };
    for (const TName& N :
         {TName{"btnAddFiles", "Add files"},
          TName{"btnDeleteSelected", "Remove selected from list"},
          TName{"btnAddFolder", "Add folder"}, TName{"btnClear", "Clear list"},
          TName{"btnUndo", "Undo last batch"}, TName{"lstMediaNames", "Media List"},
          TName{"lstLog", "Log"}, TName{"btnRename", "Rename Files"}, TName{"btnCancel", "Cancel"},
          TName{"btnAbout", "About"}, TName{"rbRenameOption2", "SongTitle.mp3"}})
        EXPECT_EQ(AccessibleText(Control<QWidget>(N.Control), QAccessible::Name), N.Name)
            << N.Control;
    // Besides the names listed above, every widget of this window needs one. Widgets of other
    // windows, those without an object name and Qt's internal ones, named "qt_...", are left out.
    for (QWidget* W : MainForm->findChildren<QWidget*>()) {
        const bool Ours = W->window() == MainForm && !W->objectName().isEmpty() &&
                          !W->objectName().startsWith("qt_");
        if (Ours) {
            EXPECT_FALSE(AccessibleText(W, QAccessible::Name).isEmpty())
                << W->objectName().toStdString();
        }
    }

    // One song for each status: title, artist and album make a complete tag, a title alone an
    // incomplete one, and the third file has no tag at all.
    AnswerFileDialog({Song("a.mp3", TagBytes("T", "A", "B")), Song("b.mp3", TagBytes("T", "", "")),
                      Song("c.mp3")});
    Press(QKeySequence("Ctrl+O"));
    QAccessibleInterface* List =
        QAccessible::queryAccessibleInterface(Control<QTreeView>("lstMediaNames"));
    ASSERT_NE(List, nullptr);
    QAccessibleTableInterface* Table = List->tableInterface();
    ASSERT_NE(Table, nullptr);
    QStringList Rows, Columns;
    // The status is the description of the first cell in the row, next to the file name as its
    // name.
    for (int I = 0; I < Table->rowCount(); ++I)
        Rows << Table->cellAt(I, 0)->text(QAccessible::Name) + ": " +
                    Table->cellAt(I, 0)->text(QAccessible::Description);
    EXPECT_EQ(Rows, (QStringList{"a.mp3: tag complete", "b.mp3: tag incomplete", "c.mp3: no tag"}));
    // Each field's cell is read with its column's name.
    for (int C = 0; C < Table->columnCount(); ++C)
        Columns << Table->columnDescription(C);
    EXPECT_EQ(Columns, (QStringList{"Name", "Title", "Artist", "Album", "Year", "Track", "Genre",
                                    "Comment", "Folder"}));
    EXPECT_EQ(Table->cellAt(0, 2)->text(QAccessible::Name), "A");
}

TEST_F(KeyboardTest, TheTagEditorsEditsAreTiedToTheirLabels) {
    for (const char* Edit : {"txtTitle", "txtArtist", "txtAlbum"}) {
        QAccessibleInterface* Interface =
            QAccessible::queryAccessibleInterface(EditorControl<QLineEdit>(Edit));
        ASSERT_NE(Interface, nullptr);
        // Each pair names another object and how it stands to this one.
        const auto Labels = Interface->relations(QAccessible::Label);
        // Exactly one label, and the test ends here otherwise, as first() on an empty list is not
        // allowed.
        ASSERT_EQ(Labels.size(), 1) << Edit;
        EXPECT_FALSE(Labels.first().first->text(QAccessible::Name).isEmpty());
    }
}

TEST_F(KeyboardTest, ARowTooLongToShowHasItsFullPathAsToolTip) {
    const std::string Long = Song(std::string(120, 'x') + ".mp3");
    AnswerFileDialog({Song("short.mp3"), Long});
    Press(QKeySequence("Ctrl+O"));
    auto* View = Control<QTreeView>("lstMediaNames");
    // Gives the tip shown for a row, or an empty text if none came. The earlier tip is hidden
    // first so that it is not taken for this row's, and the event goes to the viewport because the
    // row's rectangle is in the viewport's coordinates.
    auto ToolTipAt = [View](int Row) {
        QToolTip::hideText();
        const QPoint Where = View->visualRect(View->model()->index(Row, 0)).center();
        QHelpEvent Help(QEvent::ToolTip, Where, View->viewport()->mapToGlobal(Where));
        QApplication::sendEvent(View->viewport(), &Help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(ToolTipAt(1), QString::fromStdString(Long));
    EXPECT_EQ(ToolTipAt(0), "Double click for more information") << "a short row keeps the hint";
    QToolTip::hideText();
}

// The frame of the list and of the log shows which of them has the
// keyboard; nothing inside a row changes for it.
TEST_F(KeyboardTest, TheFrameOfTheListAndOfTheLogShowsTheFocus) {
    AnswerFileDialog({Song("a.mp3", TagBytes("T", "A", "B"))});
    Press(QKeySequence("Ctrl+O"));
    auto* List = Control<QTreeView>("lstMediaNames");
    auto* Log = Control<QWidget>("lstLog");
    const QColor Highlight = MainForm->palette().color(QPalette::Highlight);
    // The pixel at the left edge, halfway down, lies on the frame and not on a row.
    auto Edge = [](QWidget* W) { return QColor(W->grab().toImage().pixel(0, W->height() / 2)); };
    // Grabs the row out of the viewport, without the frame, so the two images can differ only by
    // what is drawn inside the row.
    auto Row = [List] {
        return List->viewport()->grab(List->visualRect(List->model()->index(0, 0))).toImage();
    };
    // The log gets the focus first, to have a picture of the row without it; the same row is then
    // compared once the list has the focus.
    GiveFocus(Log);
    const QImage RowWithout = Row();
    EXPECT_NE(Edge(List), Highlight);
    EXPECT_EQ(Edge(Log), Highlight);
    GiveFocus(List);
    EXPECT_EQ(Edge(List), Highlight);
    EXPECT_NE(Edge(Log), Highlight);
    EXPECT_EQ(Row(), RowWithout) << "the row is drawn the same with the focus";
}
