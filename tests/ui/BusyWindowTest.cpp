// A long command on the real window: it keeps painting and shows that it
// works, and nothing but the command itself changes what the window ends
// up showing.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "busy/BusyCommand.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <map>
#include <set>
#include <sys/stat.h>

namespace {

class BusyWindowTest : public MainWindowTest {
protected:
    TTempDir Dir;

    // Every chance to breathe is taken: a fast disk must not make a
    // command too short to show anything.
    void SetUp() override {
        MainWindowTest::SetUp();
        TBusyCommand::BreatheEvery(0);
    }
    void TearDown() override {
        TBusyCommand::BreatheEvery(30);
        MainWindowTest::TearDown();
    }

    // Enough files in a few folders that reading them takes a while.
    void MakeFolder(int Count) {
        for (int F = 0; F < 4; ++F)
            ::mkdir((Dir / ("cd" + std::to_string(F))).c_str(), 0755);
        for (int I = 0; I < Count; ++I)
            WriteBytes(
                Dir / ("cd" + std::to_string(I % 4) + "/Band-Song " + std::to_string(I) + ".mp3"),
                std::string(200, 'a') + TagBytes("Song", "Band", "Disc"));
    }

    // What the window shows whenever it gets a chance during the command.
    struct TSeen {
        int Ticks = 0;
        bool BusyCursor = false;
        bool SearchShown = false;
        int MostRead = 0;
        QStringList Log;
    };
    void Watch(QTimer& Timer, TSeen& Seen) {
        Timer.setInterval(1);
        QObject::connect(&Timer, &QTimer::timeout, [&Seen] {
            ++Seen.Ticks;
            const QCursor* Cursor = QApplication::overrideCursor();
            Seen.BusyCursor = Seen.BusyCursor || (Cursor && Cursor->shape() == Qt::WaitCursor);
            auto* Bar = Control<QProgressBar>("pbRenameProgress");
            Seen.SearchShown = Seen.SearchShown || Bar->maximum() == 0;
            Seen.MostRead = std::max(Seen.MostRead, Bar->value());
            if (LogLines().size() == 1 && LogLines().first().endsWith("files found"))
                Seen.Log = LogLines();
        });
        Timer.start();
    }
};

} // namespace

TEST_F(BusyWindowTest, ALongAddFolderShowsItWorksAndEndsAsItAlwaysDid) {
    MakeFolder(400);
    auto* Bar = Control<QProgressBar>("pbRenameProgress");
    Bar->setRange(0, 7);
    Bar->setValue(3);
    TSeen Seen;
    QTimer Timer;
    Watch(Timer, Seen);
    MainForm->AddFolder(Dir.Path());
    Timer.stop();

    EXPECT_GT(Seen.Ticks, 0) << "the window got no chance to paint";
    EXPECT_TRUE(Seen.BusyCursor);
    EXPECT_GT(Seen.MostRead, 0) << "the reads moved the progress bar";
    EXPECT_EQ(Seen.Log, QStringList{"400 files found"});
    // Ended: as it always was.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Bar->maximum(), 7);
    EXPECT_EQ(Bar->value(), 3);
    EXPECT_EQ(MainForm->MediaList().Count(), 400);
    EXPECT_EQ(LogLines(), QStringList{"OK"}) << "the first row's status";
}

// A million rows take seconds to sort: the window paints meanwhile, and the
// list ends in the order it always did.
TEST_F(BusyWindowTest, ASortByAHeaderLetsTheWindowBreathe) {
    MakeFolder(400);
    MainForm->AddFolder(Dir.Path());
    ASSERT_EQ(MainForm->MediaList().Count(), 400);
    TSeen Seen;
    QTimer Timer;
    Watch(Timer, Seen);
    QHeaderView* Header = Control<QTreeView>("lstMediaNames")->header();
    QTest::mouseClick(Header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Header->sectionViewportPosition(0) + 20, Header->height() / 2));
    Timer.stop();

    EXPECT_TRUE(Seen.BusyCursor) << "the window got no chance to paint while it sorted";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    std::vector<std::string> Expected, Names;
    for (int I = 0; I < 400; ++I)
        Expected.push_back("Band-Song " + std::to_string(I) + ".mp3");
    for (const std::string& Path : ListedPaths())
        Names.push_back(Path.substr(Path.rfind('/') + 1));
    EXPECT_EQ(Names, Expected) << "by name, numbers by their value";
}

// Under the preview a sort plans the list anew in its new order: over a
// million rows that takes a while, and the window breathes meanwhile, each
// row showing what becomes of its own file (its verdict, its detail, the
// title it will get), never of the file that was in its place before.
class SortUnderPreviewTest : public BusyWindowTest,
                             public testing::WithParamInterface<const char*> {};

TEST_P(SortUnderPreviewTest, TheWindowBreathesWhileItPlansEachRowTellingOfItsOwnFile) {
    for (int F = 0; F < 4; ++F)
        ::mkdir((Dir / ("cd" + std::to_string(F))).c_str(), 0755);
    // Every third file is named as its tag would name it, and the pattern
    // (Artist-SongTitle) finds its fields in its name.
    for (int I = 0; I < 200; ++I)
        WriteBytes(Dir / ("cd" + std::to_string(I % 4) + "/" + (I % 3 ? "" : "A-T") +
                          std::to_string(I) + ".mp3"),
                   std::string(200, 'a') + TagBytes("T" + std::to_string(I), "A", "Disc"));
    MainForm->AddFolder(Dir.Path());
    ASSERT_EQ(MainForm->MediaList().Count(), 200);
    Control<QRadioButton>(GetParam())->click();
    Control<QToolButton>("btnPreview")->click();
    auto* View = Control<QTreeView>("lstMediaNames");
    int TitleColumn = 0;
    while (View->model()->headerData(TitleColumn, Qt::Horizontal).toString() != "Title")
        ++TitleColumn;
    // What every row shows: its description, and the title it will get.
    auto Shown = [&] {
        QStringList Rows = RowDescriptions();
        for (int Row = 0; Row < Rows.size(); ++Row)
            Rows[Row] += " / " + View->model()->index(Row, TitleColumn).data().toString();
        return Rows;
    };
    // No row's verdict hangs on the order here: what each file's row tells
    // before the sort it tells after it.
    const std::vector<std::string> Before = ListedPaths();
    std::map<std::string, QString> Told;
    const QStringList Earlier = Shown();
    for (std::size_t I = 0; I < Before.size(); ++I)
        Told[Before[I]] = Earlier.at(static_cast<int>(I));
    std::set<QString> Verdicts;
    for (const auto& [Path, Text] : Told)
        Verdicts.insert(Text.section(':', 0, 0));
    ASSERT_GE(Verdicts.size(), 2u) << "rows of different verdicts";

    int Reordered = 0, Wrong = 0;
    QTimer Timer;
    Timer.setInterval(0);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        const std::vector<std::string> Now = ListedPaths();
        if (Now == Before)
            return; // still sorting
        ++Reordered;
        const QStringList Rows = Shown();
        for (std::size_t I = 0; I < Now.size(); ++I)
            Wrong += Rows.at(static_cast<int>(I)) != Told.at(Now[I]);
    });
    Timer.start();
    QHeaderView* Header = View->header();
    QTest::mouseClick(Header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Header->sectionViewportPosition(0) + 20, Header->height() / 2));
    Timer.stop();

    EXPECT_GT(Reordered, 0) << "the window did not breathe while the preview planned anew";
    EXPECT_EQ(Wrong, 0) << "rows told of the files in their places before the sort";
    const std::vector<std::string> After = ListedPaths();
    ASSERT_NE(After, Before);
    const QStringList Rows = Shown();
    for (std::size_t I = 0; I < After.size(); ++I)
        EXPECT_EQ(Rows.at(static_cast<int>(I)), Told.at(After[I])) << After[I];
}

INSTANTIATE_TEST_SUITE_P(Methods, SortUnderPreviewTest,
                         testing::Values("rbRenameMethod0", "rbRenameMethod1"),
                         [](const auto& Info) {
                             return std::string(Info.param) == "rbRenameMethod0" ? "RenameFiles"
                                                                                 : "AutosetID3";
                         });

TEST_F(BusyWindowTest, AnEmptyFolderLeavesTheLogAsItWas) {
    ::mkdir((Dir / "empty").c_str(), 0755);
    auto* Log = Control<QListWidget>("lstLog");
    Log->addItems({"earlier", "lines"});
    const QStringList Before = LogLines();
    MainForm->AddFolder(Dir / "empty");
    EXPECT_EQ(LogLines(), Before);
    EXPECT_TRUE(MainForm->MediaList().Count() == 0);
}

// A close request in the middle of a long drop stops it after the file in
// hand, leaves the list as it was, and then closes the window.
TEST_F(BusyWindowTest, ACloseRequestDuringADropStopsItAndThenCloses) {
    MakeFolder(400);
    bool OpenWhenAsked = false;
    int Asked = 0;
    QTimer Timer;
    Timer.setInterval(1);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (Asked++ == 2) {
            QCloseEvent Close;
            QApplication::sendEvent(MainForm, &Close);
            OpenWhenAsked = MainForm->isVisible() && !Close.isAccepted();
        }
    });
    Timer.start();
    MainForm->DropFiles({QString::fromStdString(Dir.Path())});
    Timer.stop();
    ASSERT_GT(Asked, 2) << "the command never let the close request in";
    EXPECT_TRUE(OpenWhenAsked) << "closed in the middle of the command";
    EXPECT_EQ(MainForm->MediaList().Count(), 0) << "the list is as it was";
    EXPECT_FALSE(MainForm->isVisible()) << "closed once the command was done";
}

// Escape stops a long Add folder: the list stays as it was, and the log
// says why.
TEST_F(BusyWindowTest, EscapeStopsALongAddFolderAndLeavesTheListAsItWas) {
    MakeFolder(400);
    WriteBytes(Dir / "kept.mp3", std::string(200, 'a'));
    MainForm->DropFiles({QString::fromStdString(Dir / "kept.mp3")});
    ASSERT_EQ(MainForm->MediaList().Count(), 1);
    int Breaths = 0;
    QTimer Timer;
    Timer.setInterval(0);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (++Breaths == 3)
            QTest::keyClick(MainForm, Qt::Key_Escape);
    });
    Timer.start();
    MainForm->AddFolder(Dir / "cd0");
    Timer.stop();
    ASSERT_GE(Breaths, 3);
    EXPECT_EQ(ListedPaths(), std::vector<std::string>{Dir / "kept.mp3"});
    EXPECT_EQ(LogLines().last(), "Stopped by the user: the list is as it was");
    EXPECT_TRUE(MainForm->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyWindowTest, NoOtherCommandStartsInTheMiddleOfOne) {
    MakeFolder(400);
    // A screen reader's "press" arrives as an event, not as user input.
    int Presses = 0;
    QTimer Timer;
    Timer.setInterval(1);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (Presses++ < 3) {
            Control<QAbstractButton>("btnClear")->click();
            MainForm->DropFiles({QString::fromStdString(Dir / "cd0")});
        }
    });
    Timer.start();
    MainForm->AddFolder(Dir.Path());
    Timer.stop();
    ASSERT_GT(Presses, 0);
    EXPECT_EQ(MainForm->MediaList().Count(), 400) << "neither Clear nor a drop cut in";
}
