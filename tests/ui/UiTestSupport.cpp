/*
 * Drives the real windows from inside their event loops. A modal dialog holds up the click that
 * opens it, so its answer is set up beforehand: WhenModalShown polls with a timer owned by qApp,
 * and the helpers for file dialogs, cancelling and message boxes hand it their callbacks. An
 * answer still waiting at the end is found by its timer's object name in MainWindowTest::TearDown,
 * which fails the test. The helpers that read or click the lists go through MainForm, so they
 * belong between SetUp and TearDown.
 */
#include "UiTestSupport.h"

#include "journal/JournalFile.h"

#include <filesystem>

#include "MediaInfoList.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>

void WhenModalShown(std::function<void(QWidget*)> Answer) {
    auto* Timer = new QTimer(qApp);
    Timer->setObjectName("ModalAnswer");
    Timer->setInterval(5);
    QObject::connect(Timer, &QTimer::timeout, [Timer, Answer] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || !Modal->isVisible())
            return;
        // Stopped before Answer runs: an answer may spin the event loop itself, as the file
        // dialog's does with qWait, and a running timer would then answer the same dialog again.
        Timer->stop();
        Timer->setObjectName(QString()); // answered
        Timer->deleteLater();
        Answer(Modal);
    });
    Timer->start();
}

// Paths must hold at least one entry, and full paths at that, since they are compared with what
// the dialog reports as selected.
void AnswerFileDialog(const std::vector<std::string>& Paths) {
    WhenModalShown([Paths](QWidget* Modal) {
        auto* Dialog = qobject_cast<QFileDialog*>(Modal);
        ASSERT_NE(Dialog, nullptr) << "not a file dialog: " << Modal->metaObject()->className();
        if (Dialog->fileMode() == QFileDialog::Directory) {
            Dialog->setDirectory(QFile::decodeName(Paths.at(0).c_str()));
        } else {
            const QString First = QFile::decodeName(Paths.at(0).c_str());
            // Only the first path gives the folder, so files must share it: "/tmp/a/b.mp3" yields
            // "/tmp/a" here and the typed name "b.mp3" below.
            Dialog->setDirectory(First.left(First.lastIndexOf('/')));
            QStringList Quoted;
            for (const auto& Path : Paths) {
                const QString Name = QFile::decodeName(Path.c_str());
                const QString Base = Name.mid(Name.lastIndexOf('/') + 1);
                // Quotes mark several names; a single one is typed bare.
                Quoted << (Paths.size() > 1 ? '"' + Base + '"' : Base);
            }
            // The dialog loads folders in the background and may bring back an
            // earlier selection meanwhile; type until it shows what we chose.
            QStringList Expected;
            // List equality counts order as well, so the dialog must report the files in the order
            // of Paths.
            for (const auto& Path : Paths)
                Expected << QFile::decodeName(Path.c_str());
            auto* Edit = Dialog->findChild<QLineEdit*>("fileNameEdit");
            for (int Try = 0; Try < 1000; ++Try) {
                // The view's selection wins over the typed names; retyping
                // makes the dialog select what was typed once it is loaded.
                Edit->clear();
                Edit->setText(Quoted.join(' '));
                if (Dialog->selectedFiles() == Expected)
                    break;
                // Lets the dialog's pending events run between tries; 1000 tries of 10 ms give it
                // about ten seconds.
                QTest::qWait(10);
            }
            EXPECT_EQ(Dialog->selectedFiles(), Expected);
        }
        // QFileDialog declares accept() protected, so it is invoked by name through the
        // meta-object.
        QMetaObject::invokeMethod(Dialog, "accept");
    });
}

// Unlike WhenModalShown, this timer keeps running after a hit, so a second dialog is reported and
// closed too.
TNoDialogExpected::TNoDialogExpected() : FWatch(new QTimer(qApp)) {
    FWatch->setInterval(5);
    QObject::connect(FWatch, &QTimer::timeout, [] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || !Modal->isVisible())
            return;
        ADD_FAILURE() << "a dialog opened: " << Modal->windowTitle().toStdString();
        if (auto* Dialog = qobject_cast<QDialog*>(Modal))
            Dialog->reject();
        else
            Modal->close();
    });
    FWatch->start();
}

TNoDialogExpected::~TNoDialogExpected() {
    delete FWatch;
}

void CancelNextDialog() {
    WhenModalShown([](QWidget* Modal) { qobject_cast<QDialog*>(Modal)->reject(); });
}

// Seen is filled later, from the modal loop, through a reference; it must outlive the message box.
void RecordNextMessageBox(TMessageSeen& Seen, int ButtonToPress) {
    WhenModalShown([&Seen, ButtonToPress](QWidget* Modal) {
        auto* Box = qobject_cast<QMessageBox*>(Modal);
        ASSERT_NE(Box, nullptr) << "not a message box: " << Modal->metaObject()->className();
        Seen.Caption = Box->windowTitle();
        Seen.Text = Box->text();
        Seen.Buttons.clear();
        for (QAbstractButton* Button : Box->buttons())
            Seen.Buttons << Button->text();
        // Pressed last, because the click can end the box whose texts are read above.
        // ButtonToPress must be a valid index into buttons().
        Box->buttons().at(ButtonToPress)->click();
    });
}

int RunEventLoop(std::function<void()> Start) {
    // The guard lives only as long as this loop: a stray exit() later would
    // end whatever modal loop a following test runs.
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, [] { QApplication::exit(99); });
    Guard.start(30000);
    // Queued instead of called directly, because an exit() requested by Start takes effect only
    // once exec() is running.
    QTimer::singleShot(0, qApp, std::move(Start));
    return QApplication::exec();
}

void GiveFocus(QWidget* W) {
    // A window only has to be active; a control inside one must hold the focus as well.
    auto Ready = [W] { return W->window()->isActiveWindow() && (W->isWindow() || W->hasFocus()); };
    for (int Try = 0; Try < 1000 && !Ready(); ++Try) {
        W->window()->activateWindow();
        if (!W->isWindow())
            W->setFocus();
        QTest::qWait(10);
    }
    EXPECT_TRUE(Ready()) << "cannot give the keyboard to " << W->objectName().toStdString();
}

QStringList LogLines() {
    QStringList Lines;
    auto* Log = Control<QListWidget>("lstLog");
    for (int I = 0; I < Log->count(); ++I)
        Lines << Log->item(I)->text();
    return Lines;
}

std::vector<std::string> ListedPaths() {
    std::vector<std::string> Paths;
    for (int I = 0; I < MainForm->MediaList().Count(); ++I)
        Paths.push_back(MainForm->MediaList().GetItem(I)->FileName());
    return Paths;
}

QStringList RowTexts() {
    QStringList Rows;
    auto* List = Control<QTreeView>("lstMediaNames");
    for (int I = 0; I < List->model()->rowCount(); ++I)
        Rows << List->model()->index(I, 0).data().toString();
    return Rows;
}

int SelectedRow() {
    const auto Rows = Control<QTreeView>("lstMediaNames")->selectionModel()->selectedIndexes();
    // -1 stands for no selection.
    return Rows.isEmpty() ? -1 : Rows.first().row();
}

void SelectRow(int Row) {
    auto* List = Control<QTreeView>("lstMediaNames");
    const QRect Rect = List->visualRect(List->model()->index(Row, 0));
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the view around it.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Rect.center());
}

void MainWindowTest::SetUp() {
    // Each test starts as a first run: no batch of an earlier test to undo.
    std::filesystem::remove_all(DefaultJournalFolder());
    // And at the first size.
    QSettings("corvane", "corvane").remove("window");
    // And with the first start's name format.
    QSettings("corvane", "corvane").remove("names");
    // The windows are created after the clean-up above, so nothing they load can come from an
    // earlier test.
    CreateWindows();
    MainForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
}

void MainWindowTest::TearDown() {
    // An answer that found no dialog must not answer the next test's.
    for (QTimer* Pending : qApp->findChildren<QTimer*>("ModalAnswer", Qt::FindDirectChildrenOnly)) {
        ADD_FAILURE() << "a dialog the test waited for never opened";
        delete Pending;
    }
    DestroyWindows();
}

void ListFiles(const std::vector<std::string>& Paths) {
    // Set up before the click, which may not return until the dialog has been answered.
    AnswerFileDialog(Paths);
    Control<QToolButton>("btnAddFiles")->click();
}

void ListFolder(const std::string& Folder) {
    AnswerFileDialog({Folder});
    Control<QToolButton>("btnAddFolder")->click();
}

QStringList RowDescriptions() {
    QStringList Texts;
    auto* View = Control<QTreeView>("lstMediaNames");
    for (int I = 0; I < View->model()->rowCount(); ++I)
        Texts << View->model()->index(I, 0).data(Qt::AccessibleDescriptionRole).toString();
    return Texts;
}
