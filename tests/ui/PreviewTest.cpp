// The preview of a batch in the window: what each row and the log say, that
// it follows every choice, and that the run then does what it said.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const std::string Audio(300, '\x11');

class PreviewTest : public MainWindowTest {
protected:
    TTempDir Dir;
    std::string Song(const std::string& Name, const std::string& Tag = "") {
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    void List(const std::vector<std::string>& Paths) {
        AnswerFileDialog(Paths);
        Control<QToolButton>("btnAddFiles")->click();
    }
    static void Press(QKeySequence Keys) {
        GiveFocus(MainForm);
        QTest::keySequence(MainForm, Keys);
    }
    static QToolButton* Preview() { return Control<QToolButton>("btnPreview"); }
    static void Choose(const char* Radio) { Control<QRadioButton>(Radio)->click(); }
    // Each row's accessible description, as a screen reader reads it.
    static QStringList Descriptions() {
        QStringList Texts;
        auto* View = Control<QTreeView>("lstMediaNames");
        for (int I = 0; I < View->model()->rowCount(); ++I)
            Texts << View->model()->index(I, 0).data(Qt::AccessibleDescriptionRole).toString();
        return Texts;
    }
};

} // namespace

TEST_F(PreviewTest, IsACheckableToolButtonOffAtStartThatCtrlPTurnsOnAndOff) {
    EXPECT_TRUE(Preview()->isCheckable());
    EXPECT_FALSE(Preview()->isChecked());
    EXPECT_EQ(Preview()->toolTip(), "Preview");
    EXPECT_EQ(Preview()->accessibleName(), "Preview");
    EXPECT_FALSE(Preview()->icon().isNull());

    List({Song("a.mp3", TagBytes("T", "A", "B")), Song("b.mp3")});
    EXPECT_EQ(LogLines(), QStringList{"OK"});
    Press(QKeySequence("Ctrl+P"));
    EXPECT_TRUE(Preview()->isChecked());
    EXPECT_EQ(LogLines(), (QStringList{"Preview", "1 files will be renamed",
                                       "1 files cannot be renamed", "1 files have no tag"}));
    EXPECT_EQ(Descriptions(), (QStringList{"will change: A-T.mp3", "will fail: no tag"}));
    SelectRow(1);
    EXPECT_EQ(LogLines().first(), "Preview") << "the summary stays while rows are chosen";

    Press(QKeySequence("Ctrl+P"));
    EXPECT_FALSE(Preview()->isChecked());
    EXPECT_EQ(LogLines(), QStringList{"Media file has no tag information"});
    EXPECT_EQ(Descriptions(), (QStringList{"tag complete", "no tag"}));
}

TEST_F(PreviewTest, TheRenamePreviewTellsEveryOutcomeAndTheRunDoesExactlyThat) {
    Song("A-Y.mp3"); // not listed: its name is taken on disk
    const std::vector<std::string> Files{Song("a.mp3", TagBytes("T", "A", "")),
                                         Song("b.mp3", TagBytes("T", "A", "")),
                                         Song("c.mp3"),
                                         Song("A-X.mp3", TagBytes("X", "A", "")),
                                         Song("d.mp3", TagBytes("Y", "A", "")),
                                         Song("e.mp3", TagBytes("", "", "Album"))};
    List(Files);
    Preview()->click();
    EXPECT_EQ(Descriptions(),
              (QStringList{"will change: A-T.mp3", "will fail: name taken in this batch: A-T.mp3",
                           "will fail: no tag", "unchanged: already named so",
                           "will fail: name taken: A-Y.mp3", "will fail: empty name"}));
    EXPECT_EQ(LogLines(),
              (QStringList{"Preview", "2 files will be renamed", "4 files cannot be renamed",
                           "1 files already have their names", "1 files have no tag",
                           "1 names would be empty", "1 names taken",
                           "1 names taken by earlier files of this batch"}));

    Control<QPushButton>("btnRename")->click();
    EXPECT_FALSE(Preview()->isChecked()) << "running a batch turns the preview off";
    EXPECT_EQ(LogLines().mid(1), (QStringList{"2 files renamed", "4 files could not be renamed"}));
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Dir / "A-T.mp3", Dir / "A-X.mp3"}));
    for (const char* Kept : {"b.mp3", "c.mp3", "d.mp3", "e.mp3", "A-Y.mp3"})
        EXPECT_TRUE(FileExists(Dir / Kept)) << Kept;
    EXPECT_FALSE(FileExists(Dir / "a.mp3"));
}

// A file listed twice is renamed by its first row; the second says so, and
// fails as the preview said, rather than being called gone.
TEST_F(PreviewTest, AFileListedTwiceIsSaidToBe) {
    const std::string Song1 = Song("a.mp3", TagBytes("T", "A", ""));
    // Added twice: a dialog gives each file once.
    List({Song1});
    List({Song1});
    Preview()->click();
    EXPECT_EQ(Descriptions(), (QStringList{"will change: A-T.mp3", "will fail: listed twice"}));
    EXPECT_EQ(LogLines(), (QStringList{"Preview", "1 files will be renamed",
                                       "1 files cannot be renamed", "1 files listed twice"}));
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(LogLines().mid(1), (QStringList{"1 files renamed", "1 files could not be renamed"}));
    EXPECT_TRUE(FileExists(Dir / "A-T.mp3"));
}

TEST_F(PreviewTest, ControlCharactersFromATagBecomeUnderscoresInNameAndPreview) {
    // A line feed, a tab and a direction override from a tag would hide in
    // a name or garble it; each becomes "_", and the preview says so.
    List({Song("a.mp3", TagBytes("Tab\there\xE2\x80\xAE", "New\nLine", ""))});
    Preview()->click();
    EXPECT_EQ(Descriptions(), QStringList{"will change: New_Line-Tab_here_.mp3"});
    Control<QPushButton>("btnRename")->click();
    EXPECT_TRUE(FileExists(Dir / "New_Line-Tab_here_.mp3"));
    auto* View = Control<QTreeView>("lstMediaNames");
    EXPECT_EQ(View->model()->index(0, 0).data(Qt::DisplayRole).toString(),
              "New_Line-Tab_here_.mp3");
}

TEST_F(PreviewTest, FollowsEveryChangeOfPatternMethodAndList) {
    List({Song("Band-Song.mp3", TagBytes("Song", "Band", "Disc"))});
    Preview()->click();
    EXPECT_EQ(Descriptions(), QStringList{"unchanged: already named so"});
    Choose("rbRenameOption2");
    EXPECT_EQ(Descriptions(), QStringList{"will change: Song.mp3"});
    Choose("rbRenameMethod1");
    EXPECT_EQ(Descriptions(), QStringList{"will fail: 2 pieces in the name, the pattern takes 1"});
    EXPECT_EQ(LogLines().mid(0, 2), (QStringList{"Preview", "0 files will be tagged"}));
    Choose("rbRenameOption0");
    EXPECT_EQ(Descriptions(),
              QStringList{"will change: Band / Song / album emptied, written over the tag"});
    EXPECT_EQ(LogLines().mid(0, 2), (QStringList{"Preview", "1 files will be tagged"}));
    List({Song("x.mp3")});
    EXPECT_EQ(Descriptions().last(), "will fail: 1 piece in the name, the pattern takes 2");
    Control<QToolButton>("btnClear")->click();
    EXPECT_EQ(LogLines(), (QStringList{"Preview", "0 files will be tagged"}));
}

// A field is shortened when its bytes in the list's code page do not fit:
// thirty accented letters are thirty bytes in Windows-1252.
TEST_F(PreviewTest, AFileShorterThanATagThatStartsWithTagIsSaidToGetOneAdded) {
    // 53 bytes starting "TAG": read from its start it shows as tagged, but
    // no 128-byte tag can end it, so a write adds one, as the preview says.
    const std::string Tiny = Dir / "Band-Title.mp3";
    WriteBytes(Tiny, TagBytes("Old", "Old", "").substr(0, 53));
    List({Tiny});
    Choose("rbRenameMethod1");
    Preview()->click();
    EXPECT_EQ(Descriptions(), QStringList{"will change: Band / Title / no album, tag added"});
    Control<QPushButton>("btnRename")->click();
    EXPECT_EQ(FileSize(Tiny), 53 + 128);
}

TEST_F(PreviewTest, AFieldCutToFitItsBytesIsSaidToBeShortened) {
    std::string Accented;
    for (int I = 0; I < 30; ++I)
        Accented += "é";
    List({Song("Band-A Title Longer Than Thirty Bytes.mp3"), Song("Band-" + Accented + ".mp3")});
    Choose("rbRenameMethod1");
    Preview()->click();
    EXPECT_EQ(Descriptions(),
              (QStringList{"will change: Band / A Title Longer Than Thirty Byt (shortened) / no "
                           "album, tag added",
                           "will change: Band / " + QString::fromStdString(Accented) +
                               " / no album, tag added"}));
    EXPECT_TRUE(LogLines().contains("1 files get a field shortened to fit"))
        << LogLines().join(" | ").toStdString();
}

TEST_F(PreviewTest, TheAutosetPreviewKnowsWhereTheRunStops) {
    const std::string Protected = Song("Band-Locked.mp3");
    List({Song("Band-Song.mp3"), Song("x.mp3"), Protected, Song("Band-Late.mp3")});
    Choose("rbRenameMethod1");
    TWriteProtect Lock(Protected);
    ASSERT_FALSE(Lock.Why().empty());
    Preview()->click();
    EXPECT_EQ(Descriptions(),
              (QStringList{"will change: Band / Song / no album, tag added",
                           "will fail: 1 piece in the name, the pattern takes 2",
                           "will fail: cannot be written: " + QString::fromStdString(Lock.Why()) +
                               ": the run stops here",
                           "unchanged: not reached: the run stops before"}));
    EXPECT_EQ(LogLines(), (QStringList{"Preview", "1 files will be tagged",
                                       "1 files cannot be tagged", "1 names do not fit the pattern",
                                       "1 file cannot be written: the run stops there",
                                       "1 files after it are not reached"}));
    TMessageSeen Seen;
    RecordNextMessageBox(Seen, 0);
    Control<QPushButton>("btnRename")->click();
    EXPECT_TRUE(Seen.Text.startsWith("Error writing to file: ")) << Seen.Text.toStdString();
    EXPECT_EQ(LogLines().mid(1, 2),
              (QStringList{"ID3 tag set to 1 files", "1 files could not be processed"}));
    EXPECT_EQ(ReadBytes(Dir / "Band-Late.mp3"), Audio) << "not reached";
}

// Between clicks the preview keeps what the disk told it of each file; a
// change of the list asks the disk anew.
TEST_F(PreviewTest, AChangeOfTheListAsksTheDiskAnew) {
    const std::string Locked = Song("Band-Locked.mp3");
    List({Song("Band-Song.mp3"), Locked});
    // A folder changed a moment ago would be read anew at each click anyway.
    const timespec LongAgo[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Dir.Path().c_str(), LongAgo, 0), 0);
    Choose("rbRenameMethod1");
    Preview()->click();
    ASSERT_EQ(Descriptions().filter("will change").size(), 2);
    // Written before the lock, in another folder: the locked file's folder
    // does not change.
    const TTempDir Other;
    WriteBytes(Other / "Band-Late.mp3", Audio);
    TWriteProtect Lock(Locked);
    ASSERT_FALSE(Lock.Why().empty());
    List({Other / "Band-Late.mp3"});
    EXPECT_EQ(Descriptions(),
              (QStringList{"will change: Band / Song / no album, tag added",
                           "will fail: cannot be written: " + QString::fromStdString(Lock.Why()) +
                               ": the run stops here",
                           "unchanged: not reached: the run stops before"}));
}

TEST_F(PreviewTest, RowsShowTheVerdictByPictureAndTellItInTheirToolTips) {
    List({Song("a.mp3", TagBytes("T", "A", "")), Song("A-X.mp3", TagBytes("X", "A", "")),
          Song("c.mp3")});
    Preview()->click();
    auto* View = Control<QTreeView>("lstMediaNames");
    View->clearSelection();
    const QImage Image = View->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto At = [&](int Row, int X, int Y) {
        return QColor(Image.pixel(1 + X, View->visualRect(View->model()->index(Row, 0)).top() + Y));
    };
    auto Centre = [&](int Row) { return At(Row, 8, 8); };
    auto Edge = [&](int Row) { return At(Row, 8, 3); };
    EXPECT_GT(Edge(0).green(), Edge(0).red() + 60) << "green picture for a change";
    EXPECT_LT(std::abs(Edge(1).red() - Edge(1).blue()), 30) << "grey picture for unchanged";
    EXPECT_GT(Edge(2).red(), Edge(2).green() + 80) << "red picture for a failure";
    // Not by colour alone: the arrow's shaft and the cross cross the centre,
    // the equals sign leaves it grey.
    EXPECT_GT(Centre(0).lightness(), 200);
    EXPECT_GT(Centre(2).lightness(), 200);
    EXPECT_LT(Centre(1).lightness(), 180);

    QToolTip::hideText();
    const QPoint Where = View->visualRect(View->model()->index(0, 0)).center();
    QHelpEvent Help(QEvent::ToolTip, Where, View->viewport()->mapToGlobal(Where));
    QApplication::sendEvent(View->viewport(), &Help);
    EXPECT_EQ(QToolTip::text(), "will change: A-T.mp3");
    QToolTip::hideText();
}

TEST_F(PreviewTest, AToolTipShowsANameThatLooksLikeMarkupAsItIs) {
    List({Song("a.mp3", TagBytes("<b>T", "A", ""))});
    Preview()->click();
    auto* View = Control<QTreeView>("lstMediaNames");
    const QPoint Where = View->visualRect(View->model()->index(0, 0)).center();
    QHelpEvent Help(QEvent::ToolTip, Where, View->viewport()->mapToGlobal(Where));
    QApplication::sendEvent(View->viewport(), &Help);
    // What the tip's label shows: markup it renders, plain text as it is.
    QString Seen = QToolTip::text();
    if (Qt::mightBeRichText(Seen)) {
        QTextDocument Rendered;
        Rendered.setHtml(Seen);
        Seen = Rendered.toPlainText();
    }
    EXPECT_EQ(Seen, "will change: A-<b>T.mp3");
    QToolTip::hideText();
}

// One command takes out every file that would fail, also those the
// preview of "Autoset ID3" shows as not reached behind the first one; the
// files themselves stay as they are.
TEST_F(PreviewTest, RemoveFailingTakesOutEveryRowThatWouldFailAtOnce) {
    auto* Remove = Control<QToolButton>("btnRemoveFailing");
    EXPECT_EQ(Remove->toolTip(), "Remove the files that would fail");
    EXPECT_EQ(Remove->accessibleName(), "Remove the files that would fail");
    EXPECT_EQ(Remove->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(Remove->isEnabled()) << "only while the preview is on";

    const std::vector<std::string> Paths = {Song("A-One.mp3"),   Song("B-Two.mp3"),
                                            Song("C-Three.mp3"), Song("Misfit.mp3"),
                                            Song("D-Four.mp3"),  Song("E-Five.mp3")};
    List(Paths);
    const TWriteProtect ProtectB(Dir / "B-Two.mp3"), ProtectD(Dir / "D-Four.mp3");
    Choose("rbRenameMethod1");
    Preview()->click();
    ASSERT_TRUE(Remove->isEnabled());
    EXPECT_EQ(Descriptions().filter("will fail").size(), 1) << "the run stops at the first";
    EXPECT_EQ(Descriptions().filter("not reached").size(), 4);

    Press(QKeySequence("Ctrl+Shift+Delete"));
    EXPECT_EQ(LogLines().last(), "Removed 3 files that would fail");
    EXPECT_EQ(ListedPaths(), (std::vector<std::string>{Dir / "A-One.mp3", Dir / "C-Three.mp3",
                                                       Dir / "E-Five.mp3"}));
    EXPECT_TRUE(Descriptions().filter("will fail").isEmpty());
    EXPECT_TRUE(Descriptions().filter("not reached").isEmpty());
    for (const std::string& Path : Paths)
        EXPECT_EQ(ReadBytes(Path), Audio) << "no file is touched";
    EXPECT_FALSE(Control<QToolButton>("btnUndo")->isEnabled()) << "there is nothing to undo";

    // "Rename Files": the files without a tag go.
    Choose("rbRenameMethod0");
    Remove->click();
    EXPECT_EQ(LogLines().last(), "Removed 3 files that would fail");
    EXPECT_EQ(MainForm->MediaList().Count(), 0);

    // A preview that reached every row is taken as it stands.
    List({Song("F-Six.mp3"), Song("Misfit.mp3")});
    Choose("rbRenameMethod1");
    Remove->click();
    EXPECT_EQ(LogLines().last(), "Removed 1 files that would fail");
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{Dir / "F-Six.mp3"});
}
