// The media list's columns: each field of the record in view, a header
// click that sorts the list itself, and the header's menu of columns.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "list/MediaListModel.h"

#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Filler in front of each tag, the same in all songs, so the files differ only by name and tag.
const std::string Audio(300, '\x11');

// The values are used as the model's column numbers, so their order has to be that of the model's
// columns. A plain enum, as it is passed on as an int.
enum TCol { Name, Title, Artist, Album, Year, Track, Genre, Comment, Folder };

// Every sort here starts with a click on the real header, and the outcome is read twice over:
// Order gives the list's own entries, Cell what the view shows. A sort that only rearranged the
// view would make the two differ.
class ListColumnsTest : public MainWindowTest {
protected:
    TTempDir Dir;
    // A default-made QLocale is a copy of the default at that moment. The fixture is built before
    // SetUp runs, so this holds the locale to go back to.
    QLocale LocaleBefore;

    void SetUp() override {
        // The collation of a named locale: the tests must not depend on
        // the machine's.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Runs after the locale is set, so that the windows are made under it; TearDown goes the
        // other way round.
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        QLocale::setDefault(LocaleBefore);
    }

    std::string Song(const std::string& Name, const std::string& Tag = "") {
        WriteBytes(Dir / Name, Audio + Tag);
        return Dir / Name;
    }
    // Six files whose fields sort differently in every column: several
    // scripts, numbers, equal values and empty ones.
    std::vector<std::string> ListSix() {
        // Row 06 has no tag, so it is empty in each tag column and has to end up last whichever
        // way these are sorted. 03 has an ordinary comment and therefore no track. The two ABBA
        // songs and the two Gold ones are the equal values.
        const std::vector<std::string> Files{
            Song("01.mp3", TagBytes("Zebra", "Би-2", "", "1999", ID3v11Comment("", 10), 17)),
            Song("02.mp3", TagBytes("apple", "ABBA", "Gold", "2001", ID3v11Comment("", 2), 0)),
            Song("03.mp3", TagBytes("Banana", "ABBA", "Gold", "", "plain comment", 255)),
            Song("04.mp3",
                 TagBytes("Track 10", "椎名林檎", "無罪", "1985", ID3v11Comment("", 1), 200)),
            Song("05.mp3", TagBytes("Track 9", "", "Άλμπουμ", "abcd", ID3v11Comment("", 3), 8)),
            Song("06.mp3"),
        };
        ListFiles(Files);
        return Files;
    }
    static QTreeView* View() { return Control<QTreeView>("lstMediaNames"); }
    static QString Cell(int Row, int Column) {
        return View()->model()->index(Row, Column).data().toString();
    }
    static void ClickHeader(int Column) {
        QHeaderView* Header = View()->header();
        // The window may be too narrow for all columns, so the wanted one is scrolled into view
        // first. Its place in the viewport is asked for only after that, since scrolling moves it.
        View()->horizontalScrollBar()->setValue(Header->sectionPosition(Column));
        const QPoint Middle(Header->sectionViewportPosition(Column) +
                                Header->sectionSize(Column) / 2,
                            Header->height() / 2);
        // A click beyond the viewport would hit no column. The assertion leaves this function
        // only, not the test that called it.
        ASSERT_LT(Middle.x(), Header->viewport()->width()) << "column " << Column << " out of view";
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, Qt::NoModifier, Middle);
    }
    // The listed files' names, in the order the list holds them.
    static std::vector<std::string> Order() {
        // Two characters after the last slash are enough to tell the files apart: "01.mp3" gives
        // "01", "b.mp3" gives "b." and "Y-Alpha.mp3" gives "Y-".
        std::vector<std::string> Names;
        for (const std::string& Path : ListedPaths())
            Names.push_back(Path.substr(Path.rfind('/') + 1, 2));
        return Names;
    }
};

} // namespace

TEST_F(ListColumnsTest, NineColumnsAtFirstStartTheNameFirstAtTheLeftEdge) {
    ListSix();
    QStringList Titles;
    for (int C = 0; C < View()->model()->columnCount(); ++C) {
        Titles << View()->model()->headerData(C, Qt::Horizontal).toString();
        EXPECT_FALSE(View()->isColumnHidden(C)) << C;
    }
    EXPECT_EQ(Titles, (QStringList{"Name", "Title", "Artist", "Album", "Year", "Track", "Genre",
                                   "Comment", "Folder"}));
    EXPECT_GE(View()->columnWidth(Name), 200);
    EXPECT_EQ(View()->visualRect(View()->model()->index(0, Name)).left(), 0);
    EXPECT_EQ(View()->indentation(), 0);
    EXPECT_FALSE(View()->header()->isSortIndicatorShown()) << "no column is sorted at start";

    // The keys move between rows, never between cells; Tab leaves the list.
    GiveFocus(View());
    SelectRow(2);
    // In a tree view the right arrow could step to the next cell; pressed twice here, it must
    // leave both row and column as they were.
    QTest::keyClick(View(), Qt::Key_Right);
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_EQ(View()->currentIndex().row(), 2);
    EXPECT_EQ(View()->currentIndex().column(), Name);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(View()->currentIndex().row(), 3);
    QTest::keyClick(View(), Qt::Key_Tab);
    EXPECT_FALSE(View()->hasFocus());
}

TEST_F(ListColumnsTest, EachCellShowsItsFieldAsTheRecordHoldsIt) {
    ListSix();
    struct TCell {
        int Row, Column;
        QString Text;
    };
    // A genre byte is shown by its name, 17 as Rock and 0 as Blues; 200 has no name and is shown
    // as the number, and 255 as nothing. The year "abcd" is shown as it stands, without any check
    // that it is a number.
    const TCell Cells[] = {
        {0, Name, "01.mp3"},
        {0, Title, "Zebra"},
        {0, Artist, "Би-2"},
        {0, Album, ""},
        {0, Year, "1999"},
        {0, Track, "10"},
        {0, Genre, "Rock"},
        {0, Comment, ""},
        {2, Track, ""},
        {2, Genre, ""},
        {2, Comment, "plain comment"},
        {3, Artist, "椎名林檎"},
        {3, Genre, "200"},
        {1, Genre, "Blues"},
        {4, Year, "abcd"},
        {5, Title, ""},
        {5, Track, ""},
        {5, Genre, ""},
    };
    for (const TCell& Expected : Cells)
        EXPECT_EQ(Cell(Expected.Row, Expected.Column), Expected.Text)
            << "row " << Expected.Row << ", column " << Expected.Column;
    EXPECT_EQ(Cell(5, Folder), QString::fromStdString(Dir.Path()));
}

// Label becomes part of the test's name, so it has to be unique and made of letters and digits.
// Order needs all six entries, as the test reads it row by row.
struct TSortCase {
    const char* Label;
    int Column;
    int Clicks;
    std::vector<std::string> Order;
};

class ListSortTest : public ListColumnsTest, public testing::WithParamInterface<TSortCase> {};

TEST_P(ListSortTest, AHeaderClickSortsTheListItselfEmptyValuesLast) {
    ListSix();
    for (int I = 0; I < GetParam().Clicks; ++I)
        ClickHeader(GetParam().Column);
    EXPECT_EQ(Order(), GetParam().Order);
    EXPECT_EQ(View()->header()->sortIndicatorSection(), GetParam().Column);
    // Clicks on one column take turns: the first sorts upwards, the second downwards, the third
    // upwards again.
    EXPECT_EQ(View()->header()->sortIndicatorOrder(),
              GetParam().Clicks % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Row i shows entry i.
    for (int Row = 0; Row < 6; ++Row)
        EXPECT_EQ(Cell(Row, Name).left(2), QString::fromStdString(GetParam().Order[Row]));
}

// By title the values are apple (02), Banana (03), Track 9 (05), Track 10 (04) and Zebra (01),
// with 06 empty. Downwards these five turn round but 06 stays last. By year, 1985, 1999 and 2001
// come before "abcd", and downwards "abcd" comes first, still ahead of the empty 03 and 06. All
// folders are equal, so that column keeps the order of listing.
INSTANTIATE_TEST_SUITE_P(
    Columns, ListSortTest,
    testing::Values(
        // Collation: letter case aside, digits by their value.
        TSortCase{"TitleUp", Title, 1, {"02", "03", "05", "04", "01", "06"}},
        TSortCase{"TitleDown", Title, 2, {"01", "04", "05", "03", "02", "06"}},
        TSortCase{"TitleUpAgain", Title, 3, {"02", "03", "05", "04", "01", "06"}},
        // Equal values keep their order both ways; Latin, Cyrillic, Han.
        TSortCase{"ArtistUp", Artist, 1, {"02", "03", "01", "04", "05", "06"}},
        TSortCase{"ArtistDown", Artist, 2, {"04", "01", "02", "03", "05", "06"}},
        // Latin, Greek, Han.
        TSortCase{"AlbumUp", Album, 1, {"02", "03", "05", "04", "01", "06"}},
        // Numbers as numbers, a year that is no number after them.
        TSortCase{"YearUp", Year, 1, {"04", "01", "02", "05", "03", "06"}},
        TSortCase{"YearDown", Year, 2, {"05", "02", "01", "04", "03", "06"}},
        TSortCase{"TrackUp", Track, 1, {"04", "02", "05", "01", "03", "06"}},
        TSortCase{"TrackDown", Track, 2, {"01", "05", "02", "04", "03", "06"}},
        // By the name shown; a genre byte that names none, as its number.
        TSortCase{"GenreUp", Genre, 1, {"04", "02", "05", "01", "03", "06"}},
        TSortCase{"NameDown", Name, 2, {"06", "05", "04", "03", "02", "01"}},
        TSortCase{"FolderUp", Folder, 1, {"01", "02", "03", "04", "05", "06"}}),
    [](const testing::TestParamInfo<TSortCase>& Info) { return Info.param.Label; });

TEST_F(ListColumnsTest, TheCLocaleSortsLetterCaseAsideAndNumbersByValueToo) {
    // Set after the windows were made, so the sort has to go by the locale in force when the
    // header is clicked. Plain character order would put capitals first and "Track 10" before
    // "Track 9", giving 03 04 05 01 02 06. TearDown puts the old locale back.
    QLocale::setDefault(QLocale::c());
    ListSix();
    ClickHeader(Title);
    EXPECT_EQ(Order(), (std::vector<std::string>{"02", "03", "05", "04", "01", "06"}));
}

TEST_F(ListColumnsTest, ASortKeepsTheSelectedEntriesSelectedAndTheCurrentOneCurrent) {
    ListSix();
    SelectRow(2); // 03
    const QRect Row4 = View()->visualRect(View()->model()->index(4, 0));
    // Ctrl adds 05 to the selection beside 03 and makes it the current entry.
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ControlModifier, Row4.center());
    // Read before the sort, while entry 4 is still 05; afterwards index 4 holds 01.
    const QString Status =
        QString::fromStdString(std::string(MainForm->MediaList().GetItem(4)->StatusText()))
            .trimmed();
    ClickHeader(Title); // 02 03 05 04 01 06
    std::vector<int> Selected;
    for (const QModelIndex& Index : View()->selectionModel()->selectedRows())
        Selected.push_back(Index.row());
    // The selection model promises no order for its rows, so they are sorted before the
    // comparison.
    std::sort(Selected.begin(), Selected.end());
    EXPECT_EQ(Selected, (std::vector<int>{1, 2}));
    EXPECT_EQ(View()->currentIndex().row(), 2) << "05 stays current";
    EXPECT_EQ(LogLines(), QStringList{Status});
}

TEST_F(ListColumnsTest, ASortChangesNoFileReadsNothingAndLeavesUndoAsItWas) {
    const std::vector<std::string> Files = ListSix();
    // Changed on disk after it was listed: the list still shows what it read.
    WriteBytes(Files[1], Audio + TagBytes("Changed", "ABBA", "Gold"));
    // Taken after the file was rewritten, so that only a change made by the sort itself would
    // show.
    const TFolderSnapshot Before = SnapshotFolder(Dir.Path());
    const bool UndoBefore = Control<QToolButton>("btnUndo")->isEnabled();
    ClickHeader(Title);
    // 02 is the file rewritten above. Had the sort read it again, its title would now be "Changed"
    // and Banana would stand in the first row.
    EXPECT_EQ(Cell(0, Title), "apple");
    EXPECT_EQ(SnapshotFolder(Dir.Path()), Before);
    EXPECT_EQ(Control<QToolButton>("btnUndo")->isEnabled(), UndoBefore);
}

TEST_F(ListColumnsTest, ABatchRunsInTheOrderShownAndThePreviewFollowsTheSort) {
    // Both would be named "A-T.mp3": the first in the list's order is.
    const std::string B = Song("b.mp3", TagBytes("T", "A", "", "2000"));
    const std::string C = Song("c.mp3", TagBytes("T", "A", "", "1990"));
    ListFiles({B, C});
    Control<QToolButton>("btnPreview")->click();
    EXPECT_EQ(RowDescriptions(), (QStringList{"will change: A-T.mp3",
                                              "will fail: name taken in this batch: A-T.mp3"}));
    // 1990 comes before 2000, so c.mp3 moves to the top. The descriptions read the same as before
    // but now belong to the other file: c.mp3 gets the name and b.mp3 is refused.
    ClickHeader(Year);
    EXPECT_EQ(Order(), (std::vector<std::string>{"c.", "b."}));
    EXPECT_EQ(RowDescriptions(), (QStringList{"will change: A-T.mp3",
                                              "will fail: name taken in this batch: A-T.mp3"}));
    Control<QPushButton>("btnRename")->click();
    // b.mp3 keeps its name, just as the preview said after the sort.
    EXPECT_EQ(FolderNames(Dir.Path()), (std::vector<std::string>{"A-T.mp3", "b.mp3"}));
}

TEST_F(ListColumnsTest, ThePreviewOfATagMethodShowsTheFieldsItWillWrite) {
    ListFiles({Song("New Artist-New Title.mp3", TagBytes("Old", "Older", "Album", "1999"))});
    Control<QToolButton>("btnPreview")->click();
    // Chosen while the preview is already on, so the preview has to follow the change of method
    // without being pressed again.
    Control<QRadioButton>("rbRenameMethod1")->click(); // Autoset ID3, Artist-SongTitle
    const QModelIndex TitleCell = View()->model()->index(0, Title);
    EXPECT_EQ(TitleCell.data().toString(), "New Title");
    EXPECT_EQ(Cell(0, Artist), "New Artist");
    EXPECT_EQ(Cell(0, Album), "") << "the pattern empties the album";
    EXPECT_EQ(Cell(0, Year), "1999") << "not written: as the file holds it";
    // The colour role has a value only in cells the batch would change, so an invalid one marks a
    // field that is kept.
    EXPECT_TRUE(TitleCell.data(TMediaListModel::DetailColourRole).isValid())
        << "marked as a change";
    EXPECT_FALSE(View()->model()->index(0, Year).data(TMediaListModel::DetailColourRole).isValid());
    // The second click turns the preview off, and the cells go back to what the file holds.
    Control<QToolButton>("btnPreview")->click();
    EXPECT_EQ(Cell(0, Title), "Old");
}

TEST_F(ListColumnsTest, AnAddAfterASortClearsTheSortIndicator) {
    const std::vector<std::string> Files = ListSix();
    ClickHeader(Track);
    EXPECT_TRUE(View()->header()->isSortIndicatorShown());
    // 01 has track 10, and in the track order it comes before 03 and 06, which have none. Standing
    // last, it breaks that order, so the indicator may not go on claiming it.
    ListFiles({Files[0]});
    EXPECT_FALSE(View()->header()->isSortIndicatorShown());
    EXPECT_EQ(Order().back(), "01") << "an added file comes last, the list is not sorted anew";
}

TEST_F(ListColumnsTest, TheHeadersMenuHidesAColumnAndItStaysHiddenAfterARestart) {
    ListSix();
    bool MenuCame = false;
    // The menu is a popup of its own; it is answered from inside its loop.
    QTimer Answer;
    Answer.setSingleShot(true);
    QObject::connect(&Answer, &QTimer::timeout, [&] {
        // Null if no popup is open; MenuCame then stays false and the test says so below.
        auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!Menu)
            return;
        MenuCame = true;
        for (QAction* Action : Menu->actions()) {
            if (Action->text() == "Name") {
                EXPECT_FALSE(Action->isEnabled()) << "the name cannot be hidden";
            }
            if (Action->text() == "Comment")
                Action->trigger();
        }
        // Ends the menu's own loop; without it the signal sent below would not return.
        Menu->close();
    });
    // Started before the menu is asked for. With no delay it fires as soon as an event loop runs,
    // which is the menu's.
    Answer.start(0);
    QHeaderView* Header = View()->header();
    // Sent by hand in place of a right click on the header.
    emit Header->customContextMenuRequested(QPoint(10, Header->height() / 2));
    ASSERT_TRUE(MenuCame) << "the header's menu never opened";
    EXPECT_TRUE(View()->isColumnHidden(Comment));

    // A restart in small. The header fetched above goes away with the old window, so the checks
    // below ask for the view anew.
    DestroyWindows();
    CreateWindows();
    MainForm->show();
    EXPECT_TRUE(View()->isColumnHidden(Comment));
    EXPECT_FALSE(View()->isColumnHidden(Title));
    EXPECT_FALSE(View()->isColumnHidden(Name));
}

TEST_F(ListColumnsTest, UnderThePreviewOfATagMethodTheColumnSortsByWhatItShows) {
    // Names and tags are crossed: the song tagged Alpha will be titled Zeta, and the one tagged
    // Zeta will be titled Alpha. Sorted by the tags in the files X- would come first; sorted by
    // the titles shown, Y- does.
    ListFiles({Song("X-Zeta.mp3", TagBytes("Alpha", "X", "")),
               Song("Y-Alpha.mp3", TagBytes("Zeta", "Y", ""))});
    Control<QToolButton>("btnPreview")->click();
    Control<QRadioButton>("rbRenameMethod1")->click(); // Autoset ID3, Artist-SongTitle
    ClickHeader(Title);
    EXPECT_EQ(Order(), (std::vector<std::string>{"Y-", "X-"}));
    EXPECT_EQ(Cell(0, Title), "Alpha");
}
