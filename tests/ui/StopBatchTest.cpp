// A batch stopped in the middle by Cancel, Escape or a close request: it
// ends after the file in hand, leaves the window true to the disk with no
// message, and Undo takes back exactly what was done, also from a window
// made anew as after a restart. Every other input waits until the batch is
// done.

#include "MediaInfoList.h"
#include "TestFiles.h"
#include "UiTestSupport.h"
#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <dirent.h>
#include <map>

namespace {

using TFolder = TFolderSnapshot;

constexpr int Songs = 60;

class StopBatchTest : public MainWindowTest {
protected:
    TTempDir Dir;

    // Every chance to breathe is taken, so that a stop can come between
    // any two files.
    void SetUp() override {
        MainWindowTest::SetUp();
        TBusyCommand::BreatheEvery(0);
        for (int I = 0; I < Songs; ++I) {
            const std::string N = std::to_string(I);
            WriteBytes(Dir / ("Band" + N + "-Song" + N + ".mp3"),
                       std::string(300, 'a') + TagBytes("T" + N, "A" + N, "B" + N));
        }
    }
    void TearDown() override {
        TBusyCommand::BreatheEvery(30);
        MainWindowTest::TearDown();
    }
    TFolder Snapshot() const { return SnapshotFolder(Dir.Path()); }
    // Runs the batch, and does Act once, at the first breath after Files
    // files were done (0: the first breath, while the batch is planned).
    // The breaths taken after Act while the batch could still be stopped
    // (that is, before the list is read again) are counted in BreathsAfter.
    void RunAndDuring(const char* Method, const std::function<void()>& Act, int Files = 10,
                      int* BreathsAfter = nullptr) {
        Control<QRadioButton>(Method)->click();
        Control<QRadioButton>("rbRenameOption1")->click();
        bool Acted = false;
        int After = 0;
        QTimer Timer;
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [&] {
            After += Acted && TStopRequests::Active();
            if (!Acted && TBusyCommand::InBreath() &&
                Control<QProgressBar>("pbRenameProgress")->value() >= Files) {
                Acted = true;
                Act();
            }
        });
        Timer.start();
        Control<QPushButton>("btnRename")->click();
        Timer.stop();
        ASSERT_TRUE(Acted) << "the batch never let the stop in";
        if (BreathsAfter)
            *BreathsAfter = After;
    }
    // The number N of "Stopped by the user after N of 60 files".
    static int StoppedAfter() {
        const QString Last = LogLines().isEmpty() ? QString() : LogLines().last();
        const QString Start = "Stopped by the user after ", End = " of 60 files";
        if (!Last.startsWith(Start) || !Last.endsWith(End))
            return -1;
        return Last.mid(Start.size(), Last.size() - Start.size() - End.size()).toInt();
    }
};

const struct TStop {
    const char* Name;
    std::function<void()> Act;
    bool Closes;
} Stops[] = {
    {"Cancel", [] { QTest::mouseClick(Control<QPushButton>("btnCancel"), Qt::LeftButton); }, false},
    {"Escape", [] { QTest::keyClick(MainForm, Qt::Key_Escape); }, false},
    {"a close request",
     [] {
         QCloseEvent Close;
         QApplication::sendEvent(MainForm, &Close);
     },
     true},
};

} // namespace

TEST_F(StopBatchTest, ABatchStopsAfterTheFileInHandAndUndoTakesItBack) {
    const struct {
        const char* Radio;
        std::function<QString(int)> Done; // the summary line of N files
    } Methods[] = {
        {"rbRenameMethod0", [](int N) { return QString::number(N) + " files renamed"; }},
        {"rbRenameMethod1",
         [](int N) { return "ID3 tag set to " + QString::number(N) + " files"; }},
    };
    for (const auto& Method : Methods)
        for (const TStop& Stop : Stops) {
            SCOPED_TRACE(std::string(Method.Radio) + ", " + Stop.Name);
            const TFolder Before = Snapshot();
            ListFolder(Dir.Path());
            const std::vector<std::string> ListBefore = ListedPaths();
            {
                const TNoDialogExpected NoMessage;
                RunAndDuring(Method.Radio, Stop.Act);
            }
            const int Tried = StoppedAfter();
            ASSERT_GT(Tried, 0) << LogLines().join(" | ").toStdString();
            ASSERT_LT(Tried, Songs);
            // The files tried are changed (renamed or tagged), the others
            // are not, and are listed as they are.
            int Changed = 0;
            for (const auto& [Name, Bytes] : Snapshot())
                Changed += !Before.count(Name) || Before.at(Name) != Bytes;
            EXPECT_EQ(Changed, Tried);
            EXPECT_EQ(
                LogLines().mid(LogLines().size() - 2),
                (QStringList{Method.Done(Tried), "Stopped by the user after " +
                                                     QString::number(Tried) + " of 60 files"}));
            EXPECT_EQ(MainForm->MediaList().Count(), Songs);
            EXPECT_EQ(Control<QProgressBar>("pbRenameProgress")->value(), 0);
            if (!Stop.Closes) {
                // The stop is seen without scrolling the log.
                const auto* Log = Control<QListWidget>("lstLog");
                EXPECT_TRUE(Log->viewport()->rect().contains(
                    Log->visualItemRect(Log->item(Log->count() - 1))));
            }
            EXPECT_EQ(MainForm->isVisible(), !Stop.Closes);
            if (Stop.Closes) {
                // Undo after the window is made anew, as after a restart.
                DestroyWindows();
                CreateWindows();
                MainForm->show();
            }
            Control<QToolButton>("btnUndo")->click();
            EXPECT_TRUE(Snapshot() == Before);
            EXPECT_EQ(LogLines().last(), QString::number(Tried) + " changes undone");
            if (!Stop.Closes) {
                EXPECT_EQ(ListedPaths(), ListBefore);
            }
        }
}

// A stop while the batch is still being planned (the renames or tags
// worked out, the ID3v2 tags read) is heeded at once and leaves every file, and the
// list, as they were.
TEST_F(StopBatchTest, AStopBeforeTheFirstChangeLeavesEveryFile) {
    const struct {
        const char* Radio;
        QString Done;
    } Methods[] = {
        {"rbRenameMethod0", "0 files renamed"},
        {"rbRenameMethod1", "ID3 tag set to 0 files"},
        {"rbRenameMethod2", "ID3v1 written from ID3v2 for 0 files"},
    };
    for (const auto& Method : Methods) {
        SCOPED_TRACE(Method.Radio);
        const TFolder Before = Snapshot();
        ListFolder(Dir.Path());
        const std::vector<std::string> ListBefore = ListedPaths();
        int BreathsAfter = 0;
        {
            const TNoDialogExpected NoMessage;
            RunAndDuring(Method.Radio, Stops[1].Act, 0, &BreathsAfter);
        }
        EXPECT_EQ(LogLines().mid(LogLines().size() - 2),
                  (QStringList{Method.Done, "Stopped by the user after 0 of 60 files"}));
        EXPECT_LT(BreathsAfter, 5) << "the planning went on after the stop";
        EXPECT_TRUE(Snapshot() == Before);
        EXPECT_EQ(ListedPaths(), ListBefore);
    }
}

// Other clicks made while a batch runs are not lost, and do not cut in:
// they come once it is done.
TEST_F(StopBatchTest, OtherInputWaitsUntilTheBatchIsDone) {
    ListFolder(Dir.Path());
    int ListedDuring = -1;
    RunAndDuring("rbRenameMethod0", [&] {
        QTest::mouseClick(Control<QToolButton>("btnClear"), Qt::LeftButton);
        ListedDuring = MainForm->MediaList().Count();
    });
    EXPECT_EQ(ListedDuring, Songs) << "the click cut in";
    EXPECT_EQ(LogLines().last(), "60 files renamed") << "the batch ran to its end";
    EXPECT_EQ(MainForm->MediaList().Count(), Songs);
    QApplication::processEvents();
    EXPECT_EQ(MainForm->MediaList().Count(), 0) << "the click came once the batch was done";
}

TEST_F(StopBatchTest, ASaveOnSeveralFilesStopsAfterTheFileInHand) {
    const TFolder Before = Snapshot();
    ListFolder(Dir.Path());
    auto* View = Control<QTreeView>("lstMediaNames");
    GiveFocus(View);
    QTest::keyClick(View, Qt::Key_A, Qt::ControlModifier);
    WhenModalShown([](QWidget*) {
        auto* Album = EditorControl<QLineEdit>("txtAlbum");
        Album->setText("Same");
        Album->setModified(true);
        EditorControl<QPushButton>("btnSave")->click();
    });
    bool Acted = false;
    QTimer Timer;
    Timer.setInterval(0);
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        if (!Acted && TBusyCommand::InBreath() &&
            Control<QProgressBar>("pbRenameProgress")->value() >= 10) {
            Acted = true;
            QTest::keyClick(MainForm, Qt::Key_Escape);
        }
    });
    Timer.start();
    {
        const TNoDialogExpected NoMessage;
        QTest::keyClick(View, Qt::Key_Return);
    }
    Timer.stop();
    ASSERT_TRUE(Acted) << "the save never let the stop in";
    const int Tried = StoppedAfter();
    ASSERT_GT(Tried, 0) << LogLines().join(" | ").toStdString();
    ASSERT_LT(Tried, Songs);
    int Changed = 0;
    for (const auto& [Name, Bytes] : Snapshot())
        Changed += Before.at(Name) != Bytes;
    EXPECT_EQ(Changed, Tried);
    EXPECT_EQ(
        LogLines().mid(LogLines().size() - 2),
        (QStringList{"ID3 tag saved to " + QString::number(Tried) + " files",
                     "Stopped by the user after " + QString::number(Tried) + " of 60 files"}));
    Control<QToolButton>("btnUndo")->click();
    EXPECT_EQ(Snapshot(), Before);
}
