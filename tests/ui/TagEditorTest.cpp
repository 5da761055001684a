// The tag editor, opened by a double click on a real row and driven as a
// user would: typing, buttons, the Escape key.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "tags/TagFile.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <unistd.h>

namespace {

// Works through key events instead of setText, because QLineEdit's setText clears the modified
// flag and emits no textEdited, so code that watches for user edits would not see the change. The
// old text is selected and deleted first; an empty Text therefore leaves the field empty. The text
// goes in one QChar at a time, so each character meets the field's limits by itself, and one that
// is refused does not stop those after it.
void TypeText(const char* Edit, const QString& Text) {
    auto* Line = EditorControl<QLineEdit>(Edit);
    Line->selectAll();
    QTest::keyClick(Line, Qt::Key_Delete);
    // QTest only knows ASCII keys; other letters arrive as a keyboard
    // layout would deliver them, as a key event carrying the text.
    for (const QChar C : Text) {
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
        QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(C));
        // sendEvent delivers before it returns and does not take ownership, which is why the
        // events can live on the stack.
        QApplication::sendEvent(Line, &Press);
        QApplication::sendEvent(Line, &Release);
    }
}

// Fixture for tests that put files in a folder of their own, list them through the Add button and
// open the editor on a row. Everything done inside the editor runs in a callback while it is open;
// the checks on disk, list and log come after it has closed.
class TagEditorTest : public MainWindowTest {
protected:
    TTempDir Dir;
    // Holds no "TAG" marker and is longer than the 128 bytes of an ID3v1 record, so a file made of
    // this alone counts as untagged.
    const std::string Audio = std::string(300, '\x11');

    // Writes the audio followed by Tail and gives back the full path. With a 128-byte record from
    // TagBytes as Tail the file has 428 bytes and the record starts at byte 300; with no Tail it
    // is an untagged file of 300 bytes.
    std::string Song(const std::string& Name, const std::string& Tail = "") {
        WriteBytes(Dir / Name, Audio + Tail);
        return Dir / Name;
    }
    // The answer has to be in place before the click, since the click is what brings up the file
    // dialog.
    void List(const std::vector<std::string>& Paths) {
        AnswerFileDialog(Paths);
        Control<QToolButton>("btnAddFiles")->click();
    }

    // What the editor showed on opening. Shown stays false when no window came up or when it was
    // another one, so a test that checks it, or a caption, cannot pass without the editor.
    struct TSeen {
        bool Shown = false;
        QString Caption, Button, Title, Artist, Album;
    };

    // Double-clicks row Row; once the editor shows, records what it shows
    // and hands it to Act, which must close it.
    TSeen Edit(int Row, std::function<void()> Act) {
        // The callback below writes into this local by reference, so it must have run before Edit
        // returns. It does because the double click comes back only after Act has closed the
        // editor; an Act that leaves it open would hang the test.
        TSeen Seen;
        WhenModalShown([&Seen, Act](QWidget* Modal) {
            // Everything is read before Act runs, so the result holds the values the editor opened
            // with and not what Act types.
            Seen.Shown = Modal == ID3TagForm;
            Seen.Caption = Modal->windowTitle();
            Seen.Button = EditorControl<QPushButton>("btnSave")->text();
            Seen.Title = EditorControl<QLineEdit>("txtTitle")->text();
            Seen.Artist = EditorControl<QLineEdit>("txtArtist")->text();
            Seen.Album = EditorControl<QLineEdit>("txtAlbum")->text();
            Act();
        });
        auto* View = Control<QTreeView>("lstMediaNames");
        // visualRect is in the viewport's coordinates, so the mouse events go to the viewport and
        // not to the view itself.
        const QPoint Where = View->visualRect(View->model()->index(Row, 0)).center();
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Where);
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, Where);
        return Seen;
    }

    // Static, like Press, so that the callbacks can use it without capturing the fixture. The work
    // is in the free function because the field cases further down are built outside any fixture.
    static void Type(const char* Edit, const QString& Text) { TypeText(Edit, Text); }
    static void Press(const char* Button) { EditorControl<QPushButton>(Button)->click(); }
    // The last 128 bytes, whether or not they are a tag: no marker is checked. The file must have
    // at least 128 bytes, since with fewer the subtraction wraps round and substr throws.
    std::string TagOf(const std::string& Path) {
        const std::string Bytes = ReadBytes(Path);
        return Bytes.substr(Bytes.size() - 128);
    }
};

} // namespace

// Changes one field, empties another and leaves the rest. Comparing the whole file shows that the
// record was replaced where it stood: the size stays 428 bytes, and album, year, comment and genre
// come through unchanged.
TEST_F(TagEditorTest, ShowsTheTagAndSaveReplacesItInPlace) {
    const std::string A = Song("a.mp3", TagBytes("Title", "Artist", "Album", "1999", "note", 17));
    List({A});
    const TSeen Seen = Edit(0, [] {
        Type("txtTitle", "New Title");
        Type("txtArtist", "");
        Press("btnSave");
    });
    EXPECT_TRUE(Seen.Shown);
    EXPECT_EQ(Seen.Caption, "ID3 Tag");
    EXPECT_EQ(Seen.Button, "Save");
    EXPECT_EQ(Seen.Title, "Title");
    EXPECT_EQ(Seen.Artist, "Artist");
    EXPECT_EQ(Seen.Album, "Album");
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("New Title", "", "Album", "1999", "note", 17));
    // All three texts were there when the file was listed, so this status and the single log line
    // can only come from the entry being read again after the save.
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msIncomplete);
    EXPECT_EQ(LogLines(), QStringList{"Ther is no artist available."});
    EXPECT_FALSE(ID3TagForm->isVisible());
}

// A record whose title, artist and album are blank is still a tag: the editor must offer Save, and
// the new record must take the old one's place instead of being appended behind it.
TEST_F(TagEditorTest, ATagWithoutTextsStillShowsSaveAndIsReplaced) {
    const std::string A = Song("a.mp3", TagBytes("", "", "", "2000"));
    List({A});
    const TSeen Seen = Edit(0, [] {
        Type("txtTitle", "T");
        Press("btnSave");
    });
    EXPECT_EQ(Seen.Caption, "ID3 Tag");
    EXPECT_EQ(Seen.Button, "Save");
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("T", "", "", "2000"));
}

TEST_F(TagEditorTest, AnUntaggedFileShowsAddAndGetsATagAppended) {
    // The last 128 bytes are audio that happens to hold text where a title
    // would stand: none of it is shown or written back.
    const std::string Tail = "XYZ" + std::string(" Hello") + std::string(119, '\x01');
    // 3 + 6 + 119 bytes make exactly 128, so "XYZ" stands where the "TAG" marker would be and "
    // Hello" begins where a title would.
    const std::string A = Song("a.mp3", Tail);
    List({A});
    const TSeen Seen = Edit(0, [] {
        Type("txtArtist", "Band");
        Press("btnSave");
    });
    EXPECT_EQ(Seen.Caption, "Media has no TAG!");
    EXPECT_EQ(Seen.Button, "Add");
    EXPECT_EQ((QStringList{Seen.Title, Seen.Artist, Seen.Album}), (QStringList{"", "", ""}));
    const std::string Bytes = ReadBytes(A);
    // 300 bytes of audio, the 128 of Tail and 128 of new tag: 556. Tail is kept as audio and not
    // overwritten.
    ASSERT_EQ(Bytes.size(), Audio.size() + 256);
    EXPECT_EQ(Bytes.substr(0, Audio.size() + 128), Audio + Tail);
    // Genre 255 is how a record says that it has no genre.
    EXPECT_EQ(TagOf(A), TagBytes("", "Band", "", "", "", 255)) << "no year, comment or genre";
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msIncomplete);
}

// A tagged WMA file is still listed as having no tag, so the second round is offered Add with an
// empty title, just like the first. The save must nevertheless find the record written before and
// replace it: the file ends with 3 + 128 bytes and the title "Two", not with two records.
TEST_F(TagEditorTest, AWmaFileGetsOneTagHoweverOftenItIsAdded) {
    WriteBytes(Dir / "a.wma", "wma");
    List({Dir / "a.wma"});
    for (const char* Title : {"One", "Two"}) {
        const TSeen Seen = Edit(0, [Title] {
            Type("txtTitle", Title);
            Press("btnSave");
        });
        EXPECT_EQ(Seen.Button, "Add");
        EXPECT_EQ(Seen.Title, "");
        EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msNoTag);
    }
    EXPECT_EQ(ReadBytes(Dir / "a.wma"), "wma" + TagBytes("Two", "", "", "", "", 255));
}

// Save writes only to the file the editor was opened for, as it was: the
// fields it shows would wipe out whatever another program put there since.
TEST_F(TagEditorTest, SaveWritesNothingToAFileChangedOnDiskSinceItWasOpened) {
    // Its size is the same 428 bytes as the edited file's, so comparing sizes would not reveal
    // that one was swapped for the other.
    const std::string Other = Song("other.mp3", TagBytes("Other", "Band", "Disc", "1984"));
    // Each Change runs while the editor is open, after it has taken its values from the file, and
    // puts something else under the same path.
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Change;
    } Cases[] = {
        {"tagged elsewhere",
         [this](const std::string& A) { WriteBytes(A, Audio + TagBytes("x", "y", "z", "1984")); }},
        {"replaced by another file of the same size",
         [&](const std::string& A) {
             WriteBytes(A + ".new", ReadBytes(Other));
             // The rename puts a different file under the old name in one step, where the first
             // case rewrites the contents of the same file.
             ASSERT_EQ(::rename((A + ".new").c_str(), A.c_str()), 0);
         }},
        {"replaced by a link to another file",
         [&](const std::string& A) {
             // A write through the link would land in the other file, which is why that file's
             // bytes are compared as well as those seen under the edited path.
             ASSERT_EQ(::unlink(A.c_str()), 0);
             ASSERT_EQ(::symlink(Other.c_str(), A.c_str()), 0);
         }},
    };
    for (const auto& Case : Cases) {
        const std::string A = Song("a.mp3", TagBytes("Mine", "Me", "Mine too", "2001"));
        List({A});
        const std::string OtherBefore = ReadBytes(Other);
        TMessageSeen Message;
        Edit(0, [&] {
            Case.Change(A);
            Type("txtTitle", "T");
            // Armed before the button is pressed, because the box comes up during the click.
            RecordNextMessageBox(Message);
            Press("btnSave");
        });
        EXPECT_EQ(Message.Text, QString::fromStdString("Error writing to file: \"" + A +
                                                       "\" changed on disk since it was opened"))
            << Case.Name;
        EXPECT_EQ(ReadBytes(Other), OtherBefore) << Case.Name;
        // Byte 3 is the first of the title, after the "TAG" marker. The typed title would put "T"
        // there, while the contents set by the cases begin with "x" or "O".
        EXPECT_NE(TagOf(A).substr(3, 1), "T") << Case.Name;
        // The entry is read again: it shows the file as it is now.
        EXPECT_EQ(TagFieldToStr(MainForm->MediaList().GetItem(0)->Tag().Title),
                  TagFieldToStr(reinterpret_cast<const TID3v1Tag*>(TagOf(A).data())->Title))
            << Case.Name;
        ::unlink(A.c_str());
        // Empties the list so that the next case's file is row 0, the row that Edit opens and
        // GetItem reads.
        Control<QToolButton>("btnClear")->click();
    }
}

// Checks the count of free bytes beside a field together with what is stored. Room collects the
// title's label before typing, then the title's and artist's labels after it, and last the artist
// edit's accessible description.
TEST_F(TagEditorTest, AFieldTakesNoMoreThanItHoldsAndNeverHalfACharacter) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B"));
    List({A});
    QStringList Room;
    Edit(0, [&Room] {
        Room << EditorControl<QLabel>("lblTitleRoom")->text();
        // Text the code page (here Western) cannot hold is stored as UTF-8,
        // where the "ő" would need bytes 30 and 31: it is refused, the "y"
        // still fits.
        Type("txtTitle", QString(29, 'x') + QString::fromUtf8("\xC5\x91") + "yz");
        // Text it holds takes a byte a letter.
        Type("txtArtist", QString::fromUtf8("Bj\xC3\xB6rk"));
        Room << EditorControl<QLabel>("lblTitleRoom")->text()
             << EditorControl<QLabel>("lblArtistRoom")->text()
             << EditorControl<QLineEdit>("txtArtist")->accessibleDescription();
        Press("btnSave");
    });
    // Each field holds 30 bytes. "T" leaves 29; 29 letters and the "y" leave 0, so the "z" is
    // refused too; "Björk" takes 5 in the code page and leaves 25. The last entry is the same
    // count as given to assistive tools.
    EXPECT_EQ(Room,
              (QStringList{"29 bytes left", "0 bytes left", "25 bytes left", "25 bytes left"}));
    const std::string Tag = TagOf(A);
    EXPECT_EQ(Tag.substr(3, 30), std::string(29, 'x') + "y");
    // The artist's 30 bytes start at 33, after the 3-byte marker and the 30-byte title. The "ö" is
    // the single byte F6 there, not the two bytes of UTF-8.
    EXPECT_EQ(Tag.substr(33, 30), TagBytes("", "Bj\xF6rk", "").substr(33, 30));
    const TSeen Again = Edit(0, [] { Press("btnCancel"); });
    EXPECT_EQ(Again.Title.left(29), QString(29, 'x'));
}

// The title holds a byte beyond ASCII and is only shown, never typed in. Saving an edit to the
// artist must not turn it into another encoding.
TEST_F(TagEditorTest, BytesTheUserDidNotTouchStayAsTheyWere) {
    const std::string A = Song("a.mp3", TagBytes("Caf\xE9", "Ol\xE9", "B"));
    List({A});
    const TSeen Seen = Edit(0, [] {
        Type("txtArtist", QString::fromLatin1("Ol\xE9!"));
        Press("btnSave");
    });
    EXPECT_EQ(Seen.Title, QString::fromLatin1("Caf\xE9"));
    // The edited artist is stored in the code page too, a byte a letter.
    EXPECT_EQ(TagOf(A).substr(0, 93), TagBytes("Caf\xE9", "Ol\xE9!", "B").substr(0, 93));
}

// Leaves the editor in three ways, each after typing a title. File, status and log must all stay
// as they were, so even a harmless reading again of the entry would fail the test.
TEST_F(TagEditorTest, CancelEscapeAndTheCloseBoxLeaveEverythingAlone) {
    const std::string Before = TagBytes("T", "A", "");
    const std::string A = Song("a.mp3", Before);
    List({A});
    ASSERT_EQ(LogLines(), QStringList{"There is no album info available."});
    // A line the program did not write: it would vanish if the log were cleared and filled again
    // with the same messages.
    Control<QListWidget>("lstLog")->addItem("a line of our own");
    const QStringList Log = LogLines();
    WriteBytes(A, Audio + TagBytes("T", "A", "B")); // a re-read would show "OK"

    Edit(0, [] {
        Type("txtTitle", "changed");
        Press("btnCancel");
    });
    Edit(0, [] {
        Type("txtTitle", "changed");
        // The key goes to the field being edited, so Escape has to reach the editor from there.
        QTest::keyClick(EditorControl<QLineEdit>("txtTitle"), Qt::Key_Escape);
    });
    const TSeen Last = Edit(0, [] {
        Type("txtTitle", "changed");
        ID3TagForm->close();
    });
    // The two earlier showings both left "changed" in the title field, so this also proves that an
    // abandoned text does not come back.
    EXPECT_EQ(Last.Title, "T") << "each showing starts from the entry's tag";
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("T", "A", "B"));
    EXPECT_EQ(MainForm->MediaList().GetItem(0)->Status(), msIncomplete);
    EXPECT_EQ(LogLines(), Log);
}

// Only the last dot ends the title: "a.b.mp3" gives "a.b", and ".mp3" gives an empty title. A
// colon and a backslash are plain characters in a file name here and do not cut it.
TEST_F(TagEditorTest, TitleFromFileNameCutsAtTheLastSlashAndDot) {
    struct TCase {
        std::string Name;
        QString Title;
    };
    for (const TCase& C : {TCase{"Artist - Song.mp3", "Artist - Song"}, TCase{"a.b.mp3", "a.b"},
                           TCase{".mp3", ""}, TCase{"AC:DC\\Live.mp3", "AC:DC\\Live"},
                           // Too long for the field: cut after the "é", which
                           // the code page stores in one byte.
                           TCase{std::string(29, 'x') + "\xC3\xA9z.mp3",
                                 QString(29, 'x') + QString::fromUtf8("\xC3\xA9")}}) {
        List({Song(C.Name)});
        const TSeen Seen = Edit(0, [C] {
            EditorControl<QToolButton>("btnTitleFromFilename")->click();
            EXPECT_EQ(EditorControl<QLineEdit>("txtTitle")->text(), C.Title) << C.Name;
            Press("btnCancel");
        });
        EXPECT_TRUE(Seen.Shown);
        Control<QToolButton>("btnClear")->click();
    }
}

TEST_F(TagEditorTest, ReturnSavesFromAnyField) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B"));
    List({A});
    const TSeen Seen = Edit(0, [] {
        Type("txtArtist", "Band");
        GiveFocus(EditorControl<QLineEdit>("txtArtist"));
        // Return goes to the field, not to Save. The editor's default button has to pick it up, or
        // the editor would stay open and Edit would not return.
        QTest::keyClick(EditorControl<QLineEdit>("txtArtist"), Qt::Key_Return);
    });
    EXPECT_TRUE(Seen.Shown);
    EXPECT_FALSE(ID3TagForm->isVisible());
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("T", "Band", "B"));
}

TEST_F(TagEditorTest, AFailedSaveShowsTheMessageThenClosesWithOk) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", ""));
    List({A});
    TMessageSeen Message;
    {
        // The protection lasts for this block only, so it covers the whole showing of the editor
        // and is gone before the file is checked.
        TWriteProtect Protect(A);
        Edit(0, [&Message] {
            Type("txtAlbum", "B");
            RecordNextMessageBox(Message);
            Press("btnSave");
        });
    }
    EXPECT_EQ(Message.Caption, "Corvane");
    EXPECT_EQ(Message.Text.toStdString(),
              "Error writing to file: Unable to open file \"" + A + "\"");
    EXPECT_EQ(Message.Buttons.size(), 1);
    // The editor closes as accepted even though the write failed; the message is the only notice,
    // and the text typed is not kept for another try.
    EXPECT_EQ(ID3TagForm->result(), QDialog::Accepted);
    EXPECT_EQ(ReadBytes(A), Audio + TagBytes("T", "A", ""));
    // Still just the line from listing the file: the failure is told in the message box and adds
    // nothing to the log.
    EXPECT_EQ(LogLines(), QStringList{"There is no album info available."});
}

// Tries both ways in: a double click in a list that has no rows, then the menu's handler with a
// file listed but nothing selected. A guard stands over each try.
TEST_F(TagEditorTest, NothingOpensWithoutASelectedRow) {
    auto* View = Control<QTreeView>("lstMediaNames");
    {
        const TNoDialogExpected NoEditor;
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    }
    List({Song("a.mp3")});
    View->clearSelection();
    const TNoDialogExpected NoEditor;
    MainForm->itmID3TagInfoClick();
    EXPECT_FALSE(ID3TagForm->isVisible());
}

TEST_F(TagEditorTest, LayoutFocusOrderAndButtons) {
    EXPECT_EQ(ID3TagForm->size(), QSize(321, 354));
    struct TPlace {
        const char* Name;
        QRect Rect;
    };
    // Each rectangle is x, y, width and height relative to the widget's parent. The title field
    // ends at 16 + 269 = 285, three pixels before its button at 288.
    for (const TPlace& P :
         {TPlace{"txtTitle", {16, 32, 269, 21}}, TPlace{"btnTitleFromFilename", {288, 32, 23, 22}},
          TPlace{"txtArtist", {16, 81, 269, 21}}, TPlace{"txtAlbum", {16, 129, 269, 21}},
          TPlace{"txtYear", {16, 177, 110, 21}}, TPlace{"txtTrack", {136, 177, 60, 21}},
          TPlace{"txtComment", {16, 225, 269, 21}}, TPlace{"cbGenre", {16, 273, 269, 22}},
          TPlace{"btnSave", {155, 320, 75, 24}}, TPlace{"btnCancel", {236, 320, 75, 24}}})
        EXPECT_EQ(EditorControl<QWidget>(P.Name)->geometry(), P.Rect) << P.Name;
    EXPECT_EQ(EditorControl<QLabel>("lblTitle")->text(), "Title");
    EXPECT_EQ(EditorControl<QLabel>("lblArtist")->text(), "Artist");
    EXPECT_EQ(EditorControl<QLabel>("lblAlbum")->text(), "Album");
    EXPECT_EQ(EditorControl<QLabel>("lblTitle")->buddy(), EditorControl<QWidget>("txtTitle"));
    EXPECT_EQ(EditorControl<QWidget>("btnTitleFromFilename")->toolTip(),
              "Set song title from filename");
    EXPECT_EQ(EditorControl<QWidget>("btnTitleFromFilename")->accessibleName(),
              "Title from file name");
    EXPECT_FALSE(EditorControl<QPushButton>("btnSave")->icon().isNull());
    EXPECT_TRUE(EditorControl<QPushButton>("btnSave")->isDefault());

    List({Song("a.mp3")});
    QStringList Order;
    // Tab is sent to whichever widget has the focus, and the name is noted before moving on. Ten
    // steps visit the ten controls once each; the loop ends early if nothing has the focus, and
    // the shorter list then fails the comparison. The file name button comes last although it
    // stands beside the title.
    Edit(0, [&Order] {
        GiveFocus(EditorControl<QWidget>("txtTitle"));
        QWidget* W = QApplication::focusWidget();
        for (int I = 0; I < 10 && W; ++I) {
            Order << W->objectName();
            QTest::keyClick(W, Qt::Key_Tab);
            W = QApplication::focusWidget();
        }
        Press("btnCancel");
    });
    EXPECT_EQ(Order,
              (QStringList{"txtTitle", "txtArtist", "txtAlbum", "txtYear", "txtTrack", "txtComment",
                           "cbGenre", "btnSave", "btnCancel", "btnTitleFromFilename"}));
}

namespace {

// One edit to one record: Act runs in the open editor, and After is the whole 128-byte record
// expected once Save was pressed. Label becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct TFieldCase {
    const char* Label;
    std::string Before; // the file's last 128 bytes
    std::function<void()> Act;
    std::string After;
};

class EditorFieldTest : public TagEditorTest, public testing::WithParamInterface<TFieldCase> {};

void PickGenre(const QString& Name) {
    auto* Genres = EditorControl<QComboBox>("cbGenre");
    // A user's pick: the keys move through the items until Name is current.
    GiveFocus(Genres);
    // Down only moves towards the end, so the search starts from the first item to reach those
    // above the current one too.
    QTest::keyClick(Genres, Qt::Key_Home);
    // Bounded by the number of items: a Name that is not in the list ends the search on the last
    // item instead of looping for ever, and the comparison of the record then fails.
    for (int I = 0; I < Genres->count() && Genres->currentText() != Name; ++I)
        QTest::keyClick(Genres, Qt::Key_Down);
}

} // namespace

// Compares all 128 bytes and not just the edited field, so a save that disturbs a neighbouring
// field is caught by every case.
TEST_P(EditorFieldTest, SaveWritesTheSevenFieldsAsShownAndKeepsEveryOtherByte) {
    const std::string A = Song("a.mp3", GetParam().Before);
    List({A});
    Edit(0, [] {
        GetParam().Act();
        Press("btnSave");
    });
    EXPECT_EQ(TagOf(A), GetParam().After);
}

// In an ID3v1.1 record the track takes the last two of the comment's 30 bytes, a zero and then the
// number. Setting a track therefore changes the comment's room as well, and taking it away must
// clear both bytes. In the genre cases 17 is Rock and 8 is Jazz.
INSTANTIATE_TEST_SUITE_P(
    Fields, EditorFieldTest,
    testing::Values(
        TFieldCase{"Year", TagBytes("T", "A", "B", "1999", "c", 17),
                   [] { TypeText("txtYear", "2004"); }, TagBytes("T", "A", "B", "2004", "c", 17)},
        TFieldCase{"TrackMakesItID3v11", TagBytes("T", "A", "B", "", "short", 17),
                   [] { TypeText("txtTrack", "7"); },
                   TagBytes("T", "A", "B", "", ID3v11Comment("short", 7), 17)},
        // The comment loses what no longer fits: a track leaves it 28 bytes.
        TFieldCase{
            "TrackCutsALongComment",
            TagBytes("T", "A", "B", "", "123456789012345678901234567890", 17),
            [] { TypeText("txtTrack", "12"); },
            TagBytes("T", "A", "B", "", ID3v11Comment("1234567890123456789012345678", 12), 17)},
        TFieldCase{"TrackTakenAway", TagBytes("T", "A", "B", "", ID3v11Comment("c", 9), 17),
                   [] { TypeText("txtTrack", ""); }, TagBytes("T", "A", "B", "", "c", 17)},
        TFieldCase{
            "CommentBesideATrack", TagBytes("T", "A", "B", "", ID3v11Comment("c", 9), 17),
            [] { TypeText("txtComment", "a new comment that is too long to fit"); },
            TagBytes("T", "A", "B", "", ID3v11Comment("a new comment that is too lo", 9), 17)},
        TFieldCase{"GenrePicked", TagBytes("T", "A", "B", "", "", 17), [] { PickGenre("Jazz"); },
                   TagBytes("T", "A", "B", "", "", 8)},
        TFieldCase{"GenreNone", TagBytes("T", "A", "B", "", "", 17), [] { PickGenre("(none)"); },
                   TagBytes("T", "A", "B", "", "", 255)},
        // A genre byte that no item names is kept while none is picked.
        TFieldCase{"UnnamedGenreKept", TagBytes("T", "A", "B", "", "", 200),
                   [] { TypeText("txtTitle", "New"); }, TagBytes("New", "A", "B", "", "", 200)}),
    [](const testing::TestParamInfo<TFieldCase>& Info) { return Info.param.Label; });

TEST_F(TagEditorTest, TheSevenFieldsShowTheRecord) {
    List({Song("a.mp3", TagBytes("T", "A", "B", "1999", ID3v11Comment("note", 7), 17)),
          Song("b.mp3", TagBytes("T", "A", "B", "", "", 200)),
          Song("c.mp3", TagBytes("T", "A", "B", "", "", 255))});
    struct TShown {
        QString Year, Track, Comment, Genre, CommentRoom;
    };
    // Opens the editor on a row, copies the fields and cancels, so the three files can be read one
    // after another without being written.
    auto Shown = [this](int Row) {
        TShown Seen;
        Edit(Row, [&Seen] {
            Seen = {EditorControl<QLineEdit>("txtYear")->text(),
                    EditorControl<QLineEdit>("txtTrack")->text(),
                    EditorControl<QLineEdit>("txtComment")->text(),
                    EditorControl<QComboBox>("cbGenre")->currentText(),
                    EditorControl<QLabel>("lblCommentRoom")->text()};
            Press("btnCancel");
        });
        return Seen;
    };
    const TShown A = Shown(0), B = Shown(1), C = Shown(2);
    EXPECT_EQ(A.Year, "1999");
    EXPECT_EQ(A.Track, "7");
    EXPECT_EQ(A.Comment, "note");
    EXPECT_EQ(A.Genre, "Rock");
    // "note" takes 4 of the 28 bytes. The second file has neither comment nor track, so all 30 are
    // free there.
    EXPECT_EQ(A.CommentRoom, "24 bytes left") << "28 bytes beside a track";
    EXPECT_EQ(B.Track, "");
    EXPECT_EQ(B.Genre, "") << "no item names genre 200";
    EXPECT_EQ(B.CommentRoom, "30 bytes left");
    // 255 has an item of its own, so a file without a genre can be told from one whose genre has
    // no name, which shows an empty box.
    EXPECT_EQ(C.Genre, "(none)");
}

// Zero cannot be stored as a track: in ID3v1.1 a zero in the last comment byte means that there is
// none. The save is refused as a whole.
TEST_F(TagEditorTest, ATrackOutsideOneTo255WritesNothing) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B"));
    List({A});
    TMessageSeen Message;
    Edit(0, [&Message] {
        Type("txtTrack", "0");
        RecordNextMessageBox(Message);
        Press("btnSave");
    });
    EXPECT_EQ(Message.Text, "The track is a number from 1 to 255. Nothing was written.");
    EXPECT_EQ(TagOf(A), TagBytes("T", "A", "B"));
}

TEST_F(TagEditorTest, ASaveOfOneFileIsTakenBackByUndo) {
    const std::string A = Song("a.mp3", TagBytes("T", "A", "B", "1999", "c", 17));
    const std::string Before = ReadBytes(A);
    List({A});
    Edit(0, [] {
        TypeText("txtTitle", "New");
        Press("btnSave");
    });
    EXPECT_EQ(TagOf(A), TagBytes("New", "A", "B", "1999", "c", 17));
    auto* Undo = Control<QToolButton>("btnUndo");
    ASSERT_TRUE(Undo->isEnabled());
    // Only the start is compared; the text after the last comma is left open.
    EXPECT_TRUE(Undo->toolTip().startsWith("Undo last batch: Save ID3 tag, 1 files, "))
        << Undo->toolTip().toStdString();
    Undo->click();
    EXPECT_EQ(ReadBytes(A), Before);
}

// Edits four files at once, one of them untagged and one changed on disk after it was listed. Only
// the album is typed, so only the album may change in the files written, and the changed file is
// passed over without holding up the others.
TEST_F(TagEditorTest, SeveralFilesShowWhatTheyShareAndGetOnlyTheChangedFields) {
    const std::vector<std::string> Files{
        Song("a.mp3", TagBytes("Ta", "Band", "One", "1999", "x", 17)),
        Song("b.mp3", TagBytes("Tb", "Band", "Two", "1999", ID3v11Comment("y", 2), 8)),
        Song("c.mp3"), // no tag
        Song("d.mp3", TagBytes("Td", "Band", "Four", "1999", "z", 17))};
    // Taken before the other program's change to the fourth file, so Before[3] is not what that
    // file holds when the editor opens.
    std::vector<std::string> Before;
    for (const std::string& File : Files)
        Before.push_back(ReadBytes(File));
    List(Files);
    // Changed by another program after it was listed: not written.
    WriteBytes(Files[3], Audio + TagBytes("Td", "Band", "Theirs", "1999", "z", 17));
    auto* View = Control<QTreeView>("lstMediaNames");
    GiveFocus(View);
    QTest::keyClick(View, Qt::Key_A, Qt::ControlModifier);
    // FromName starts as true so that the check for a disabled button fails if the callback never
    // ran.
    struct {
        QString Caption, Artist, Album, AlbumHint, Genre;
        bool FromName = true;
    } Seen;
    WhenModalShown([&Seen](QWidget* Editor) {
        Seen = {Editor->windowTitle(),
                EditorControl<QLineEdit>("txtArtist")->text(),
                EditorControl<QLineEdit>("txtAlbum")->text(),
                EditorControl<QLineEdit>("txtAlbum")->placeholderText(),
                EditorControl<QComboBox>("cbGenre")->currentText(),
                EditorControl<QWidget>("btnTitleFromFilename")->isEnabled()};
        TypeText("txtAlbum", "Same");
        Press("btnSave");
    });
    {
        // A file that is passed over in a batch is reported in the log, not in a message box that
        // would interrupt the rest.
        const TNoDialogExpected NoMessage;
        QTest::keyClick(View, Qt::Key_Return);
    }
    EXPECT_EQ(Seen.Caption, "ID3 Tag (4 files)");
    EXPECT_EQ(Seen.Artist, "") << "the untagged file has no artist";
    EXPECT_EQ(Seen.Album, "");
    EXPECT_EQ(Seen.AlbumHint, "(several values)");
    EXPECT_EQ(Seen.Genre, "");
    EXPECT_FALSE(Seen.FromName);

    EXPECT_EQ(TagOf(Files[0]), TagBytes("Ta", "Band", "Same", "1999", "x", 17));
    EXPECT_EQ(TagOf(Files[1]), TagBytes("Tb", "Band", "Same", "1999", ID3v11Comment("y", 2), 8));
    // The untagged file gets a record appended with the album alone: the other texts are blank and
    // the genre is 255.
    EXPECT_EQ(ReadBytes(Files[2]), Before[2] + TagBytes("", "", "Same", "", "", 255));
    EXPECT_EQ(TagOf(Files[3]), TagBytes("Td", "Band", "Theirs", "1999", "z", 17));
    const QStringList Log = LogLines();
    // Stops the test here if the log is too short, since the next check reads the third line from
    // the end.
    ASSERT_GE(Log.size(), 3);
    EXPECT_TRUE(Log[Log.size() - 3].startsWith("Not saved: \"" + QString::fromStdString(Files[3])))
        << Log[Log.size() - 3].toStdString();
    EXPECT_EQ(Log.mid(Log.size() - 2),
              (QStringList{"ID3 tag saved to 3 files", "1 files could not be processed"}));

    Control<QToolButton>("btnUndo")->click();
    // The first three files only: the fourth was not written, so Undo has nothing to take back
    // there. For the untagged file this means that the appended 128 bytes are gone again.
    for (std::size_t I = 0; I < 3; ++I)
        EXPECT_EQ(ReadBytes(Files[I]), Before[I]) << Files[I];
}

TEST_F(TagEditorTest, ADoubleClickOpensTheEditorOnTheClickedRowAlone) {
    List({Song("a.mp3", TagBytes("Ta", "A", "B")), Song("b.mp3", TagBytes("Tb", "A", "B"))});
    auto* View = Control<QTreeView>("lstMediaNames");
    GiveFocus(View);
    // Both rows are selected before the double click, so its first click has to narrow the
    // selection to the second row.
    QTest::keyClick(View, Qt::Key_A, Qt::ControlModifier);
    QString Caption, Title;
    WhenModalShown([&](QWidget* Editor) {
        Caption = Editor->windowTitle();
        Title = EditorControl<QLineEdit>("txtTitle")->text();
        Press("btnCancel");
    });
    // A double click as the mouse makes it: a click, then the second.
    const QPoint Second = View->visualRect(View->model()->index(1, 0)).center();
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Second);
    QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, Second);
    // With both files the caption would carry their number, as in "ID3 Tag (4 files)"; the title
    // tells which of the two was opened.
    EXPECT_EQ(Caption, "ID3 Tag");
    EXPECT_EQ(Title, "Tb");
}
