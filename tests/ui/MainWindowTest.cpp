// Start-up, the window's controls and the commands that need no files.

#include "UiTestSupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

// Compares the main window with a fixed description: geometry, captions, focus and starting state
// first, then resizing, tab order, the effect of the method choice, the About box and the ways to
// end the program. Controls are looked up by object name, so renaming one breaks these tests even
// if the window looks the same. The layout numbers for the 484 by 407 window are the base to which
// the resizing test adds its offsets, so a layout change has to be made in both places.
TEST_F(MainWindowTest, StartsWithTheLayoutAndChoicesOfTheDescription) {
    EXPECT_EQ(MainForm->objectName(), "MainForm");
    EXPECT_EQ(MainForm->windowTitle(), "Corvane");
    EXPECT_EQ(MainForm->size(), QSize(484, 407));
    EXPECT_EQ(MainForm->minimumSize(), QSize(484, 407)) << "the first size is the least";
    EXPECT_TRUE(MainForm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(MainForm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(MainForm->acceptDrops());

    struct TPlace {
        const char* Name;
        QRect Rect;
    };
    // Geometry is relative to the parent widget, which is why the tool buttons have small
    // coordinates while btnRename is placed within the whole window.
    for (const TPlace& Place :
         {TPlace{"btnRename", {280, 377, 96, 25}}, TPlace{"btnCancel", {379, 377, 96, 25}},
          TPlace{"btnAbout", {16, 377, 96, 25}}, TPlace{"grpRenameOptions", {16, 54, 168, 232}},
          TPlace{"grpMediaList", {190, 54, 285, 232}},
          TPlace{"pbRenameProgress", {16, 297, 459, 10}}, TPlace{"lstLog", {16, 313, 459, 48}},
          TPlace{"rgRenameMethod", {16, 8, 459, 40}}, TPlace{"bvlBottom", {0, 368, 484, 39}},
          TPlace{"btnAddFiles", {1, 2, 23, 22}}, TPlace{"btnDeleteSelected", {24, 2, 23, 22}},
          TPlace{"btnAddFolder", {51, 2, 23, 22}}, TPlace{"btnClear", {78, 2, 23, 22}}})
        EXPECT_EQ(Control<QWidget>(Place.Name)->geometry(), Place.Rect) << Place.Name;
    EXPECT_EQ(Control<QWidget>("lstMediaNames")->width(), 281);

    EXPECT_EQ(Control<QGroupBox>("rgRenameMethod")->title(), "Rename method");
    EXPECT_EQ(Control<QGroupBox>("grpRenameOptions")->title(), "Rename Options");
    EXPECT_EQ(Control<QGroupBox>("grpMediaList")->title(), "Media List");
    const char* Patterns[] = {
        "Artist-SongTitle.mp3", "SongTitle-Artist.mp3",       "SongTitle.mp3",
        "Album-SongTitle.mp3",  "Artist-Album-SongTitle.mp3", "Custom format"};
    // The buttons come back in child order, so the indices below depend on the order in which the
    // window creates them. Index 5 must be the custom format.
    const auto Options = Control<QGroupBox>("grpRenameOptions")->findChildren<QRadioButton*>();
    ASSERT_EQ(Options.size(), 6);
    for (int I = 0; I < 6; ++I) {
        EXPECT_EQ(Options[I]->text(), Patterns[I]);
        // Six rows of equal height, each below the one before.
        EXPECT_EQ(Options[I]->height(), Options[0]->height()) << I;
        if (I > 0) {
            // A step from one row to the next that equals the row height means the rows touch
            // without a gap.
            EXPECT_EQ(Options[I]->y() - Options[I - 1]->y(), Options[0]->height()) << I;
        }
    }
    EXPECT_TRUE(Options[0]->isChecked());
    // The format's edit in the row below its item, usable only while it is chosen.
    auto* Format = Control<QLineEdit>("txtCustomFormat");
    // QRect::bottom() is y + height - 1: for an item at y 100 with height 20 it is 119, so an edit
    // starting at 119 or lower passes.
    EXPECT_GE(Format->y(), Options[5]->geometry().bottom());
    EXPECT_LE(Format->geometry().bottom(), Control<QGroupBox>("grpRenameOptions")->height());
    EXPECT_FALSE(Format->isEnabled());
    Options[5]->click();
    EXPECT_TRUE(Format->isEnabled());
    Options[0]->click();
    EXPECT_FALSE(Format->isEnabled());
    const auto Methods = Control<QGroupBox>("rgRenameMethod")->findChildren<QRadioButton*>();
    ASSERT_EQ(Methods.size(), 3);
    EXPECT_EQ(Methods[0]->text(), "Filename from ID3Tag");
    EXPECT_EQ(Methods[1]->text(), "ID3Tag from Filename");
    EXPECT_EQ(Methods[2]->text(), "ID3Tag from ID3v2");
    EXPECT_TRUE(Methods[0]->isChecked());
    // Three side by side in the group's place, each caption whole.
    for (QRadioButton* Method : Methods) {
        EXPECT_EQ(Method->geometry().top(), Methods[0]->geometry().top());
        EXPECT_GE(Method->width(), Method->sizeHint().width()) << Method->text().toStdString();
    }

    EXPECT_EQ(Control<QPushButton>("btnRename")->text(), "Rename Files");
    EXPECT_EQ(Control<QPushButton>("btnCancel")->text(), "Cancel");
    EXPECT_EQ(Control<QPushButton>("btnAbout")->text(), "About");
    for (const char* Name : {"btnRename", "btnCancel", "btnAbout"}) {
        EXPECT_FALSE(Control<QPushButton>(Name)->icon().isNull()) << Name;
        // In a dialog, Enter presses a default or auto-default button even when the focus is
        // elsewhere. Both properties must be off so that Enter cannot start a rename this way.
        EXPECT_FALSE(Control<QPushButton>(Name)->isDefault()) << Name;
        EXPECT_FALSE(Control<QPushButton>(Name)->autoDefault()) << Name;
    }
    struct THint {
        const char* Name;
        const char* Hint;
    };
    for (const THint& Tool :
         {THint{"btnAddFiles", "Add files"},
          THint{"btnDeleteSelected", "Remove selected from list"},
          THint{"btnAddFolder", "Add folder"}, THint{"btnClear", "Clear list"}}) {
        auto* Button = Control<QToolButton>(Tool.Name);
        EXPECT_EQ(Button->toolTip(), Tool.Hint);
        // Without a focus policy a click on these buttons leaves the keyboard focus where it was,
        // and Tab passes over them.
        EXPECT_EQ(Button->focusPolicy(), Qt::NoFocus) << Tool.Name;
        EXPECT_FALSE(Button->icon().isNull()) << Tool.Name;
    }
    EXPECT_EQ(Control<QWidget>("lstMediaNames")->toolTip(), "Double click for more information");

    EXPECT_TRUE(RowTexts().isEmpty());
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(Control<QProgressBar>("pbRenameProgress")->value(), 0);
    // The second window exists from the start but stays hidden.
    EXPECT_NE(ID3TagForm, nullptr);
    EXPECT_FALSE(ID3TagForm->isVisible());
}

// The window grows: the media list takes all the added width and two
// thirds of the added height, the log the rest, the bottom row stays at
// the bottom with its right-hand buttons at the right; never smaller than
// the first size, and the size is kept for the next run.
TEST_F(MainWindowTest, TheWindowGrowsWithTheListAndTheLogAndRemembersItsSize) {
    // The list's height has no fixed number in these tests, so its distance from the group's
    // bottom is measured before resizing and compared afterwards.
    const int Gap = Control<QWidget>("grpMediaList")->height() -
                    Control<QWidget>("lstMediaNames")->geometry().bottom();
    MainForm->resize(484 + 316, 407 + 300);
    struct TPlace {
        const char* Name;
        QRect Rect;
    };
    // Of the 300 added pixels of height the list group gets 200 and the log 100. So the progress
    // bar and the top of the log move down by 200, and the bottom row by 300. The rename options
    // keep both place and size.
    for (const TPlace& Place : {TPlace{"grpMediaList", {190, 54, 285 + 316, 232 + 200}},
                                TPlace{"lstMediaNames", {0, 0, 281 + 316, 0}},
                                TPlace{"pbRenameProgress", {16, 297 + 200, 459 + 316, 10}},
                                TPlace{"lstLog", {16, 313 + 200, 459 + 316, 48 + 100}},
                                TPlace{"rgRenameMethod", {16, 8, 459 + 316, 40}},
                                TPlace{"grpRenameOptions", {16, 54, 168, 232}},
                                TPlace{"bvlBottom", {0, 368 + 300, 484 + 316, 39}},
                                TPlace{"btnAbout", {16, 377 + 300, 96, 25}},
                                TPlace{"btnRename", {280 + 316, 377 + 300, 96, 25}},
                                TPlace{"btnCancel", {379 + 316, 377 + 300, 96, 25}}}) {
        const QRect Now = Control<QWidget>(Place.Name)->geometry();
        // A height of 0 in the table marks an entry whose position and height are not compared.
        if (Place.Rect.height() == 0) { // only its width is the test's
            EXPECT_EQ(Now.width(), Place.Rect.width()) << Place.Name;
            continue;
        }
        EXPECT_EQ(Now, Place.Rect) << Place.Name;
    }
    // The list keeps its margin at its group's bottom.
    EXPECT_EQ(Control<QWidget>("grpMediaList")->height() -
                  Control<QWidget>("lstMediaNames")->geometry().bottom(),
              Gap);

    // A request below the minimum must be raised to it in both directions.
    MainForm->resize(300, 200);
    EXPECT_EQ(MainForm->size(), QSize(484, 407));

    MainForm->resize(700, 600);
    MainForm->close();
    // Building the windows anew shows that the size was stored outside the old window object, and
    // that closing was enough to store it.
    DestroyWindows();
    CreateWindows();
    MainForm->show();
    EXPECT_EQ(MainForm->size(), QSize(700, 600)) << "remembered";
    // The width is 700 - 484 = 216 more than at first, so the log must be 675 wide: the controls
    // follow the restored size, not just the frame.
    EXPECT_EQ(Control<QWidget>("lstLog")->width(), 459 + 216);
}

TEST_F(MainWindowTest, TabOrderFollowsTheDescription) {
    QStringList Order;
    QWidget* W = Control<QWidget>("btnRename");
    W->setFocus();
    // Seven stops are expected, and the eighth is btnRename again, which shows that the chain
    // closes.
    for (int I = 0; I < 8; ++I) {
        Order << W->objectName();
        W = W->nextInFocusChain();
        // Steps over what Tab would not stop at: widgets without focus or hidden, the disabled
        // format edit, unchecked radio buttons, since a group is entered at its checked one, and
        // Qt's internal helpers. The chain is circular, so the search ends at btnRename at the
        // latest.
        while (W->focusPolicy() == Qt::NoFocus || !W->isVisibleTo(MainForm) || !W->isEnabled() ||
               (qobject_cast<QRadioButton*>(W) && !qobject_cast<QRadioButton*>(W)->isChecked()) ||
               W->objectName().startsWith("qt_"))
            W = W->nextInFocusChain();
    }
    EXPECT_EQ(Order, (QStringList{"btnRename", "btnCancel", "btnAbout", "rbRenameOption0",
                                  "lstMediaNames", "lstLog", "rbRenameMethod0", "btnRename"}));
}

TEST_F(MainWindowTest, TheMethodChoiceSetsTheRenameButtonsCaption) {
    Control<QRadioButton>("rbRenameMethod1")->click();
    EXPECT_EQ(Control<QPushButton>("btnRename")->text(), "Autoset ID3");
    // Reading tags from the file name still needs a pattern, so this method leaves the options
    // enabled and the choice as it was.
    EXPECT_TRUE(Control<QRadioButton>("rbRenameOption0")->isChecked());
    EXPECT_TRUE(Control<QGroupBox>("grpRenameOptions")->isEnabled());
    Control<QRadioButton>("rbRenameMethod2")->click();
    EXPECT_EQ(Control<QPushButton>("btnRename")->text(), "Copy Tags");
    EXPECT_FALSE(Control<QGroupBox>("grpRenameOptions")->isEnabled()) << "no pattern is used";
    // The group is disabled but its choice is kept, so going back to another method finds the same
    // pattern selected.
    EXPECT_TRUE(Control<QRadioButton>("rbRenameOption0")->isChecked()) << "nothing else changes";
    Control<QRadioButton>("rbRenameMethod0")->click();
    EXPECT_EQ(Control<QPushButton>("btnRename")->text(), "Rename Files");
    EXPECT_TRUE(Control<QGroupBox>("grpRenameOptions")->isEnabled());
}

TEST_F(MainWindowTest, AboutShowsTheSixLinesUnderTheApplicationsTitle) {
    TMessageSeen Seen;
    // The recorder has to be in place before the click, because the message box is modal and Seen
    // is read right after the click returns.
    RecordNextMessageBox(Seen);
    Control<QPushButton>("btnAbout")->click();
    EXPECT_EQ(Seen.Caption, "Corvane");
    const QStringList Lines = Seen.Text.split('\n');
    // Stops the test here if the count differs, as the lines below are read by index up to 5.
    ASSERT_EQ(Lines.size(), 6);
    EXPECT_EQ(Lines[0], "Corvane 0.6");
    EXPECT_EQ(Lines[1], QString(41, '='));
    EXPECT_EQ(Lines[2], " Tool for batch renaming mp3 files from it's ID3Tag v1 Info");
    EXPECT_EQ(Lines[3], " *Supports drag_drop");
    EXPECT_EQ(Lines[4], QString(41, '='));
    // The last line needs only to have some text, so its wording can change without touching this
    // test, unlike the five lines above it.
    EXPECT_FALSE(Lines[5].isEmpty());
    EXPECT_EQ(Seen.Buttons.size(), 1);
}

TEST_F(MainWindowTest, EscapeEndsNothingAndCancelEndsTheProgram) {
    // A QDialog closes on Escape by default, and this window must stay open.
    QTest::keyClick(MainForm, Qt::Key_Escape);
    EXPECT_TRUE(MainForm->isVisible());

    // The click is made while the event loop runs, since a request to quit has no effect before
    // the loop has started. An exit code of 0 is a normal end.
    EXPECT_EQ(RunEventLoop([] { Control<QPushButton>("btnCancel")->click(); }), 0);
    EXPECT_FALSE(MainForm->isVisible());
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheProgram) {
    // Calling close() takes the same route as the title bar's button. The loop must end although
    // the hidden tag window still exists.
    EXPECT_EQ(RunEventLoop([] { MainForm->close(); }), 0);
}
