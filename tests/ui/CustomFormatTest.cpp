// The user's own name format through the window: the sixth item of "Rename
// Options" and its edit, remembered; both batches and their preview by it;
// a format that cannot be used, marked and refused; and the tag editor's
// fields filled from a name by it.

#include "TestFiles.h"
#include "UiTestSupport.h"
#include "list/ListColumns.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

using Strings = std::vector<std::string>;

// Songs are written into a folder of the test's own, listed through the file dialog and worked on
// with the window's own controls. Results are read from the rows, the log, the folder's names and
// the last bytes of the files, so that the preview's words can be held against what the batch then
// did.
class CustomFormatTest : public MainWindowTest {
protected:
    TTempDir Dir;
    // Filler before the tag. It is longer than 128 bytes, so TagOf can cut a tag's length even
    // from a song written without one.
    const std::string Audio = std::string(400, '\x55');

    std::string Song(const std::string& Name, const std::string& Tag = "") {
        // An ID3v1 tag is the last 128 bytes of a file, so it goes after the audio; an empty Tag
        // leaves a file without one.
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    static void List(const Strings& Paths) {
        // The answer is set before the click, as the click itself runs the dialog.
        AnswerFileDialog(Paths);
        Control<QToolButton>("btnAddFiles")->click();
    }
    static QLineEdit* FormatEdit() { return Control<QLineEdit>("txtCustomFormat"); }
    // Chooses "Custom format" and types Format into its edit, as a user does.
    static void ChooseFormat(const QString& Format) {
        // The item comes first: with another one chosen the edit is disabled and would take no
        // keys.
        Control<QRadioButton>("rbRenameOption5")->click();
        FormatEdit()->selectAll();
        QTest::keyClick(FormatEdit(), Qt::Key_Delete);
        QTest::keyClicks(FormatEdit(), Format);
    }
    static void Method(int Index) {
        Control<QRadioButton>(("rbRenameMethod" + std::to_string(Index)).c_str())->click();
    }
    static void Preview(bool On) { Control<QToolButton>("btnPreview")->setChecked(On); }
    static QString Cell(int Row, TListColumn Column, int Role = Qt::DisplayRole) {
        auto* View = Control<QTreeView>("lstMediaNames");
        return View->model()->index(Row, static_cast<int>(Column)).data(Role).toString();
    }
    std::string TagOf(const std::string& Path) {
        const std::string Bytes = ReadBytes(Path);
        // Needs a file of at least 128 bytes; with fewer the subtraction wraps round and substr
        // throws.
        return Bytes.substr(Bytes.size() - 128);
    }
};

} // namespace

TEST_F(CustomFormatTest, TheFormatsTextIsRememberedAndTheChosenItemIsNot) {
    EXPECT_EQ(FormatEdit()->text(), "%artist% - %title%") << "the first start's format";
    EXPECT_EQ(FormatEdit()->accessibleName(), "Custom format");
    ChooseFormat("%track%. %title%");
    EXPECT_TRUE(FormatEdit()->isEnabled());
    // New windows stand for a restart, so what they show comes from what the old ones left stored.
    // The format is, the choice of the sixth item is not: the edit comes back filled but disabled.
    DestroyWindows();
    CreateWindows();
    MainForm->show();
    EXPECT_EQ(FormatEdit()->text(), "%track%. %title%");
    EXPECT_TRUE(Control<QRadioButton>("rbRenameOption0")->isChecked());
    EXPECT_FALSE(FormatEdit()->isEnabled());
}

TEST_F(CustomFormatTest, RenameFilesByTheFormatAsThePreviewSaid) {
    // Only this tag has a track, 11, kept the ID3v1.1 way at the end of the comment. The second
    // song has none, so %track% has nothing to put into its name.
    const std::string A = Song("a.mp3", TagBytes("Lucky", "Band", "", "", ID3v11Comment("", 11)));
    const std::string B = Song("b.mp3", TagBytes("Other", "Band", ""));
    List({A, B});
    ChooseFormat("%track% - %title%");
    Preview(true);
    EXPECT_EQ(RowDescriptions(),
              (QStringList{"will change: 11 - Lucky.mp3", "will fail: no track"}));
    EXPECT_EQ(LogLines(),
              (QStringList{"Preview", "1 files will be renamed", "1 files cannot be renamed",
                           "1 files have an empty field that the format names"}));
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(FolderNames(Dir.Path()), (Strings{"11 - Lucky.mp3", "b.mp3"}));
    // The file that failed keeps its name in the folder but leaves the list with the batch.
    EXPECT_EQ(ListedPaths(), Strings{Dir / "11 - Lucky.mp3"});
    // And back, as any batch.
    Control<QToolButton>("btnUndo")->click();
    EXPECT_EQ(FolderNames(Dir.Path()), (Strings{"a.mp3", "b.mp3"}));
}

TEST_F(CustomFormatTest, AutosetWritesOnlyTheFieldsTheFormatNamesAsThePreviewShowsThem) {
    // The comment fills all 30 bytes of its field. ID3v1.1 takes the last two of them for the
    // track, so writing track 7 leaves 28: the text loses its "b.".
    const std::string Before =
        TagBytes("Old", "Band", "Disc", "1999", "a comment of exactly thirty b.", 17);
    // The name is split at " - " with its spaces, so the bare hyphen in Би-2 stays in the artist,
    // and "07" is read as the number 7.
    const std::string A = Song("07 - Би-2 - Серебро.mp3", Before);
    const std::string B = Song("Lucky.mp3", TagBytes("Keep", "", ""));
    List({A, B});
    Method(1);
    ChooseFormat("%track% - %artist% - %title%");
    Preview(true);
    EXPECT_EQ(RowDescriptions(),
              (QStringList{"will change: title Серебро (stored as UTF-8) / artist Би-2 (stored as "
                           "UTF-8) / track 7 / comment (shortened), written over the tag",
                           "will fail: the name does not match the format"}));
    EXPECT_TRUE(LogLines().contains("1 names do not match the format"))
        << LogLines().join('\n').toStdString();
    // The columns show what the run will write, and only that.
    EXPECT_EQ(Cell(0, TListColumn::Title), "Серебро");
    EXPECT_EQ(Cell(0, TListColumn::Track), "7");
    EXPECT_EQ(Cell(0, TListColumn::Track, Qt::AccessibleTextRole), "will be: 7");
    EXPECT_EQ(Cell(0, TListColumn::Album, Qt::AccessibleTextRole), "Disc") << "kept, not written";
    EXPECT_EQ(Cell(0, TListColumn::Comment).toStdString(), "a comment of exactly thirty ");
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(TagOf(Dir / "07 - Би-2 - Серебро.mp3"),
              TagBytes("Серебро", "Би-2", "Disc", "1999",
                       ID3v11Comment("a comment of exactly thirty b.", 7), 17));
    EXPECT_EQ(TagOf(B), TagBytes("Keep", "", "")) << "a name that does not match is left alone";
}

TEST_F(CustomFormatTest, AFormatThatCannotBeUsedIsMarkedAndBothBatchesRefuseIt) {
    const std::string A = Song("Band - Song.mp3", TagBytes("Song", "Band", ""));
    List({A});
    const TFolderSnapshot Before = SnapshotFolder(Dir.Path());
    ChooseFormat("%band% - %title%");
    EXPECT_EQ(FormatEdit()->toolTip(), "Cannot be used: %band% is no field");
    // The button stays usable, so the refusal has to come from the batch itself, with its reason
    // in the log.
    EXPECT_TRUE(Control<QPushButton>("btnRename")->isEnabled());
    const QStringList Unjudged = RowDescriptions();
    for (const int M : {0, 1}) {
        Method(M);
        Preview(true);
        EXPECT_EQ(LogLines(),
                  (QStringList{"Preview", "Custom format cannot be used: %band% is no field"}));
        EXPECT_EQ(RowDescriptions(), Unjudged) << "no row is judged";
        Control<QPushButton>("btnRename")->click();
        EXPECT_EQ(LogLines().last(), "Custom format cannot be used: %band% is no field");
        EXPECT_TRUE(Control<QToolButton>("btnPreview")->isChecked())
            << "the preview that says why stays";
        EXPECT_FALSE(Control<QToolButton>("btnUndo")->isEnabled()) << "no batch ran";
        // Turned off so that the next round's Preview(true) is a change again and starts a preview
        // of its own.
        Preview(false);
    }
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Before);
    // Mended, the mark goes.
    ChooseFormat("%artist% - %title%");
    EXPECT_FALSE(FormatEdit()->toolTip().startsWith("Cannot be used"));
}

TEST_F(CustomFormatTest, TheEditorFillsTheFormatsFieldsFromAMatchingName) {
    const std::string A = Song("05 - Band - Song.mp3", TagBytes("Old", "", "Disc", "1999"));
    const std::string B = Song("Lucky.mp3", TagBytes("Old", "", ""));
    List({A, B});
    struct TSeen {
        bool Shown = false, Enabled = false;
    };
    // Opens the editor on Row and tells how the button stood before Act ran. itmID3TagInfoClick
    // returns only once the editor is closed, so the handler must be set before it, Act has to
    // close the editor, and Seen, held by reference, is still alive when the handler fills it.
    auto Edit = [](int Row, const std::function<void()>& Act) {
        TSeen Seen;
        WhenModalShown([&Seen, Act](QWidget*) {
            auto* Button = EditorControl<QPushButton>("btnFieldsFromFilename");
            Seen.Shown = Button->isVisible();
            Seen.Enabled = Button->isEnabled();
            Act();
        });
        SelectRow(Row);
        MainForm->itmID3TagInfoClick();
        return Seen;
    };
    auto Cancel = [] { EditorControl<QPushButton>("btnCancel")->click(); };
    TSeen Seen = Edit(0, Cancel);
    EXPECT_FALSE(Seen.Shown) << "not offered with a fixed pattern";

    ChooseFormat("%track% - %artist% - %title%");
    // With a custom format the button is there, but "Lucky" has no " - " to split at, so it is
    // disabled.
    Seen = Edit(1, Cancel);
    EXPECT_TRUE(Seen.Shown);
    EXPECT_FALSE(Seen.Enabled) << "the name does not match the format";
    Seen = Edit(0, [this, &A] {
        EditorControl<QPushButton>("btnFieldsFromFilename")->click();
        EXPECT_EQ(EditorControl<QLineEdit>("txtTitle")->text(), "Song");
        EXPECT_EQ(EditorControl<QLineEdit>("txtArtist")->text(), "Band");
        EXPECT_EQ(EditorControl<QLineEdit>("txtTrack")->text(), "5");
        EXPECT_EQ(EditorControl<QLineEdit>("txtAlbum")->text(), "Disc") << "not in the format";
        EXPECT_EQ(TagOf(A), TagBytes("Old", "", "Disc", "1999"))
            << "nothing is written before Save";
        EditorControl<QPushButton>("btnSave")->click();
    });
    EXPECT_TRUE(Seen.Enabled);
    // Album and year, which the format does not name, come through the Save as they were.
    EXPECT_EQ(TagOf(A), TagBytes("Song", "Band", "Disc", "1999", ID3v11Comment("", 5)));
}
