#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "MediaInfoList.h"
#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"
#include "desktop/ErrorReport.h"
#include "desktop/FileDialogRoom.h"
#include "desktop/ScreenPlacement.h"
#include "list/MediaListDelegate.h"
#include "list/MediaListModel.h"
#include "log/Announcer.h"
#include "text/DisplayText.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

TMainForm* MainForm = nullptr;

namespace {

const char* const AboutLines[] = {
    "Corvane 0.6",
    "=========================================",
    " Tool for batch renaming mp3 files from it's ID3Tag v1 Info",
    " *Supports drag_drop",
    "=========================================",
    "Written by the Corvane developers",
};

// The bytes of a dropped local file's path, percent-decoded from its URL:
// going through QUrl::toLocalFile() would replace bytes that are not UTF-8.
std::string DroppedPath(const QUrl& Url) {
    return QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QWidget(parent), ui(new Ui::TMainForm) {
    ui->setupUi(this);
    setObjectName("MainForm");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(484, 407);
    move(328, 194);
    KeepOnScreen(this);
    FormCreate();
    ConnectHandlers();
    CreateCodePageMenu();
    CreateShortcuts();
    NameControlsForScreenReaders();
    // The last batch, as if it had just run: Undo takes it back after a
    // restart or a crash.
    FJournal.KeepIn(DefaultJournalFolder());
    ReportRecovery(FJournal.Recover());
    ShowUndoState();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::FormCreate() {
    FMediaList = std::make_unique<TMediaInfoList>();

    ilImages[0] = QIcon(":/icons/status-complete.svg");
    ilImages[1] = QIcon(":/icons/status-incomplete.svg");
    ilImages[2] = QIcon(":/icons/status-notag.svg");
    FIconComplete = ilImages[0];
    FIconIncomplete = ilImages[1];
    FIconNoTag = ilImages[2];

    ui->btnAddFiles->setIcon(QIcon(":/icons/list-add.svg"));
    ui->btnDeleteSelected->setIcon(QIcon(":/icons/list-remove.svg"));
    ui->btnAddFolder->setIcon(QIcon(":/icons/folder-search.svg"));
    ui->btnClear->setIcon(QIcon(":/icons/list-clear.svg"));
    ui->btnUndo->setIcon(QIcon(":/icons/edit-undo.svg"));
    ui->btnPreview->setIcon(QIcon(":/icons/preview.svg"));
    ui->btnRemoveFailing->setIcon(QIcon(":/icons/remove-failing.svg"));
    FIconWillChange = QIcon(":/icons/preview-change.svg");
    FIconUnchanged = QIcon(":/icons/preview-same.svg");
    FIconWillFail = QIcon(":/icons/preview-fail.svg");
    ui->btnRename->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    ui->btnAbout->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    // The longest pattern must fit the group's fixed width in wide desktop
    // fonts too.
    QFont OptionsFont = ui->grpRenameOptions->font();
    OptionsFont.setStretch(QFont::SemiCondensed);
    for (QRadioButton* Option : ui->grpRenameOptions->findChildren<QRadioButton*>())
        Option->setFont(OptionsFont);

    QFont LogFont("Arial");
    LogFont.setPixelSize(11);
    ui->lstLog->setFont(LogFont);
    QPalette LogPalette = ui->lstLog->palette();
    LogPalette.setColor(QPalette::Text, QColor(128, 128, 128));
    ui->lstLog->setPalette(LogPalette);

    FAnnouncer = new TAnnouncer(this);
    FAnnounceTimer = new QTimer(this);
    FAnnounceTimer->setSingleShot(true);
    FAnnounceTimer->setInterval(0);
    connect(FAnnounceTimer, &QTimer::timeout, this, &TMainForm::AnnounceLog);

    FMediaModel = new TMediaListModel(*FMediaList, FPreview, this);
    ui->lstMediaNames->setModel(FMediaModel);
    ui->lstMediaNames->setItemDelegate(new TMediaListDelegate(
        [this](QPainter* Canvas, int Row, const QRect& Rect, bool Selected) {
            lstMediaNamesDrawItem(Canvas, Row, Rect, Selected);
        },
        this));

    // Qt's own dialogs, not the desktop's: the same on every desktop, and
    // their objects can be answered by a test.
    dlgOpenFiles = new QFileDialog(this);
    dlgOpenFiles->setObjectName("dlgOpenFiles");
    dlgOpenFiles->setWindowTitle("Open existing file");
    dlgOpenFiles->setOption(QFileDialog::DontUseNativeDialog);
    dlgOpenFiles->setFileMode(QFileDialog::ExistingFiles);
    dlgOpenFiles->setNameFilters({"Mp3 Files (*.mp3)", "All (*.*)"});
    dlgOpenFiles->selectNameFilter("Mp3 Files (*.mp3)");
    dlgOpenFiles->setDefaultSuffix("mp3");
    dlgOpenFiles->setViewMode(QFileDialog::Detail);
    dlgOpenFiles->setSizeGripEnabled(true);

    dlgDirectory = new QFileDialog(this);
    dlgDirectory->setObjectName("dlgDirectory");
    dlgDirectory->setWindowTitle("Select Directory");
    dlgDirectory->setOption(QFileDialog::DontUseNativeDialog);
    dlgDirectory->setFileMode(QFileDialog::Directory);
    dlgDirectory->setOption(QFileDialog::ShowDirsOnly);

    // A name typed into either dialog opens its completion popup; Return
    // ends the dialog but leaves the popup, a window of its own, on screen,
    // where it would take the next click and the keyboard.
    for (QFileDialog* Dialog : {dlgOpenFiles, dlgDirectory}) {
        connect(Dialog, &QDialog::finished, this, [] {
            while (QWidget* Popup = QApplication::activePopupWidget())
                Popup->close();
        });
        GiveFileDialogRoom(Dialog);
    }
}

void TMainForm::FormDestroy() {
    FIconComplete = QIcon();
    FIconIncomplete = QIcon();
    FIconNoTag = QIcon();
    // The view must not ask the model for rows of a list that is gone.
    ui->lstMediaNames->setModel(nullptr);
    FMediaList.reset();
}

void TMainForm::RunCommand(const std::function<void()>& Command) {
    if (TBusyCommand::InBreath())
        return;
    RunGuarded(this, [&] {
        const TBusyCommand Busy;
        Command();
    });
    // What the user did meanwhile comes now, once any message is answered.
    TStopRequests::DeliverHeldInput();
    CloseIfAsked();
}

std::function<void()> TMainForm::Guarded(void (TMainForm::*Handler)()) {
    return [this, Handler] { RunCommand([this, Handler] { (this->*Handler)(); }); };
}

void TMainForm::closeEvent(QCloseEvent* Event) {
    // Mid-command the window closes once the command is done; a batch is
    // stopped after the file in hand.
    if (TBusyCommand::Breathing()) {
        FCloseAsked = true;
        if (TStopRequests::Active())
            RequestStop();
        Event->ignore();
        return;
    }
    QWidget::closeEvent(Event);
}

void TMainForm::CloseIfAsked() {
    if (FCloseAsked && !TBusyCommand::Breathing()) {
        FCloseAsked = false;
        close();
    }
}

void TMainForm::ConnectHandlers() {
    auto Bind = [this](auto* Sender, auto Signal, void (TMainForm::*Handler)()) {
        connect(Sender, Signal, this, Guarded(Handler));
    };
    Bind(ui->btnAddFiles, &QToolButton::clicked, &TMainForm::btnAddFilesClick);
    Bind(ui->btnAddFolder, &QToolButton::clicked, &TMainForm::btnAddFolderClick);
    Bind(ui->btnDeleteSelected, &QToolButton::clicked, &TMainForm::btnDeleteSelectedClick);
    Bind(ui->btnClear, &QToolButton::clicked, &TMainForm::btnClearClick);
    Bind(ui->btnAbout, &QPushButton::clicked, &TMainForm::btnAboutClick);
    // Cancel stops a batch that runs (a screen reader's press, a click the
    // breath let in), and ends the program otherwise.
    connect(ui->btnCancel, &QPushButton::clicked, this,
            [this, Cancel = Guarded(&TMainForm::btnCancelClick)] {
                if (TStopRequests::Active())
                    RequestStop();
                else
                    Cancel();
            });
    Bind(ui->btnRename, &QPushButton::clicked, &TMainForm::btnRenameClick);
    Bind(ui->btnUndo, &QToolButton::clicked, &TMainForm::btnUndoClick);
    // One change of method, one call: the radio that becomes checked tells.
    for (QRadioButton* Method : {ui->rbRenameMethod0, ui->rbRenameMethod1, ui->rbRenameMethod2})
        connect(Method, &QRadioButton::toggled, this,
                [this, Changed = Guarded(&TMainForm::rgRenameMethodClick)](bool Checked) {
                    if (Checked)
                        Changed();
                });
    Bind(ui->btnPreview, &QToolButton::toggled, &TMainForm::btnPreviewClick);
    Bind(ui->btnRemoveFailing, &QToolButton::clicked, &TMainForm::btnRemoveFailingClick);
    // The preview follows the pattern: one plan per choice, not two.
    for (QRadioButton* Option : {ui->rbRenameOption0, ui->rbRenameOption1, ui->rbRenameOption2,
                                 ui->rbRenameOption3, ui->rbRenameOption4})
        connect(Option, &QRadioButton::toggled, this, [this](bool Checked) {
            if (Checked)
                RunCommand([this] { UpdatePreview(); });
        });
    Bind(ui->lstMediaNames->selectionModel(), &QItemSelectionModel::selectionChanged,
         &TMainForm::lstMediaNamesSelectionChange);
    Bind(ui->lstMediaNames, &QListView::doubleClicked, &TMainForm::lstMediaNamesDblClick);
}

int TMainForm::RenameOptionIndex() const {
    const QRadioButton* Options[] = {ui->rbRenameOption0, ui->rbRenameOption1, ui->rbRenameOption2,
                                     ui->rbRenameOption3, ui->rbRenameOption4};
    for (int I = 0; I < 5; ++I)
        if (Options[I]->isChecked())
            return I;
    return -1;
}

int TMainForm::RenameMethodIndex() const {
    if (ui->rbRenameMethod0->isChecked())
        return 0;
    if (ui->rbRenameMethod1->isChecked())
        return 1;
    return ui->rbRenameMethod2->isChecked() ? 2 : -1;
}

void TMainForm::btnAboutClick() {
    QStringList Lines;
    for (const char* Line : AboutLines)
        Lines << QString::fromUtf8(Line);
    ShowMessage(this, Lines.join('\n'));
}

void TMainForm::btnCancelClick() {
    close();
    QCoreApplication::quit();
}

void TMainForm::rgRenameMethodClick() {
    switch (RenameMethodIndex()) {
    case 0:
        ui->btnRename->setText("Rename Files");
        break;
    case 1:
        ui->btnRename->setText("Autoset ID3");
        break;
    case 2:
        ui->btnRename->setText("Copy Tags");
        break;
    default:
        break;
    }
    // The whole tag comes from the ID3v2 tag: no name pattern is used.
    ui->grpRenameOptions->setEnabled(RenameMethodIndex() != 2);
    UpdatePreview();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* Event) {
    if (Event->mimeData()->hasUrls() && !TBusyCommand::Breathing())
        Event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* Event) {
    if (TBusyCommand::Breathing()) {
        Event->ignore();
        return;
    }
    QStringList FileNames;
    for (const QUrl& Url : Event->mimeData()->urls())
        if (Url.isLocalFile())
            FileNames << PathToQString(DroppedPath(Url));
    Event->acceptProposedAction();
    DropFiles(FileNames);
}

void TMainForm::DropFiles(const QStringList& FileNames) {
    RunCommand([&] { FormDropFiles(this, FileNames); });
}
