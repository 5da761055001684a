#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "ID3TagFormU.h"
#include "MediaInfoUtil.h"
#include "batch/BatchRunner.h"
#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"
#include "desktop/ErrorReport.h"
#include "desktop/FileDialogRoom.h"
#include "desktop/FocusFrame.h"
#include "desktop/ScreenPlacement.h"
#include "desktop/ShortcutToolTip.h"
#include "desktop/WindowGrowth.h"
#include "journal/JournalFile.h"
#include "list/CodePageMenu.h"
#include "list/ListSort.h"
#include "list/MediaListDelegate.h"
#include "list/MediaListModel.h"
#include "list/MediaListView.h"
#include "log/LogPane.h"
#include "text/DisplayText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QShortcut>
#include <QUrl>

#include <algorithm>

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
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // The first size is the least; the window grows from it.
    resize(484, 407);
    FGrowth = std::make_unique<TWindowGrowth>(this);
    move(328, 194);
    KeepOnScreen(this);
    FormCreate();
    ConnectHandlers();
    CreateShortcuts();
    NameControlsForScreenReaders();
    FBatch->KeepJournalIn(DefaultJournalFolder());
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
    ui->btnRedo->setIcon(QIcon(":/icons/edit-redo.svg"));
    ui->btnPreview->setIcon(QIcon(":/icons/preview.svg"));
    ui->btnRemoveFailing->setIcon(QIcon(":/icons/remove-failing.svg"));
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
    // A grey that reads as text, not as disabled: 6.3:1 on white.
    LogPalette.setColor(QPalette::Text, QColor(96, 96, 96));
    ui->lstLog->setPalette(LogPalette);
    new TFocusFrame(ui->lstLog);
    new TFocusFrame(ui->lstMediaNames);
    FLog = new TLogPane(ui->lstLog, this);

    FMediaModel = new TMediaListModel(
        *FMediaList, FPreview,
        {FIconComplete, FIconIncomplete, FIconNoTag, QIcon(":/icons/preview-change.svg"),
         QIcon(":/icons/preview-same.svg"), QIcon(":/icons/preview-fail.svg")},
        this);
    ui->lstMediaNames->setModel(FMediaModel);
    ui->lstMediaNames->setItemDelegate(new TMediaListDelegate(this));
    ui->lstMediaNames->SetUpColumns();

    FCodePages = new TCodePageMenu(ui->btnCodePage, *FMediaList, this);
    FCustomFormat.emplace(ui->txtCustomFormat);
    FCustomFormat->ShowRefusal(*FMediaList);
    FBatch = std::make_unique<TBatchRunner>(
        *FMediaList,
        TBatchRunner::TWindow{ui->pbRenameProgress, ui->btnCancel, ui->btnUndo, ui->btnRedo, FLog,
                              [this] { FMediaModel->ResetRows(0); }, [this] { RefreshMediaList(); },
                              [this] { RebuildView(); }});
    CreateDialogs();
}

void TMainForm::CreateDialogs() {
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
    FBatch.reset();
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
        TStopRequests::Request();
        Event->ignore();
        return;
    }
    FGrowth->Remember();
    QWidget::closeEvent(Event);
}

void TMainForm::resizeEvent(QResizeEvent* Event) {
    QWidget::resizeEvent(Event);
    if (FGrowth)
        FGrowth->Follow();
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
            [Cancel = Guarded(&TMainForm::btnCancelClick)] {
                if (TStopRequests::Active())
                    TStopRequests::Request();
                else
                    Cancel();
            });
    Bind(ui->btnRename, &QPushButton::clicked, &TMainForm::btnRenameClick);
    Bind(ui->btnUndo, &QToolButton::clicked, &TMainForm::btnUndoClick);
    Bind(ui->btnRedo, &QToolButton::clicked, &TMainForm::btnRedoClick);
    // The changes kept, newest first, from the undo button's arrow.
    auto* Kept = new QMenu(ui->btnUndo);
    Kept->setObjectName("mnuUndo");
    ui->btnUndo->setMenu(Kept);
    connect(Kept, &QMenu::aboutToShow, this, [this] { FillUndoMenu(); });
    // One change of method, one call: the radio that becomes checked tells.
    for (QRadioButton* Method : {ui->rbRenameMethod0, ui->rbRenameMethod1, ui->rbRenameMethod2})
        connect(Method, &QRadioButton::toggled, this,
                [Changed = Guarded(&TMainForm::rgRenameMethodClick)](bool Checked) {
                    if (Checked)
                        Changed();
                });
    Bind(ui->btnPreview, &QToolButton::toggled, &TMainForm::btnPreviewClick);
    Bind(ui->btnRemoveFailing, &QToolButton::clicked, &TMainForm::btnRemoveFailingClick);
    // The preview follows the pattern: one plan per choice, not two.
    for (QRadioButton* Option : {ui->rbRenameOption0, ui->rbRenameOption1, ui->rbRenameOption2,
                                 ui->rbRenameOption3, ui->rbRenameOption4, ui->rbRenameOption5})
        connect(Option, &QRadioButton::toggled, this, [this](bool Checked) {
            if (Checked)
                RunCommand([this] { UpdatePreview(); });
        });
    connect(ui->rbRenameOption5, &QRadioButton::toggled, ui->txtCustomFormat,
            &QLineEdit::setEnabled);
    connect(ui->txtCustomFormat, &QLineEdit::textChanged, this,
            [this] { RunCommand([this] { txtCustomFormatChange(); }); });
    Bind(ui->lstMediaNames->selectionModel(), &QItemSelectionModel::selectionChanged,
         &TMainForm::lstMediaNamesSelectionChange);
    Bind(ui->lstMediaNames->selectionModel(), &QItemSelectionModel::currentChanged,
         &TMainForm::lstMediaNamesSelectionChange);
    Bind(ui->lstMediaNames, &QAbstractItemView::doubleClicked, &TMainForm::lstMediaNamesDblClick);
    connect(ui->lstMediaNames, &TMediaListView::SortAsked, this,
            [this](int Column, Qt::SortOrder Direction) {
                RunCommand([=, this] { SortMediaList(Column, Direction); });
            });
    connect(FCodePages, &TCodePageMenu::Picked, this, [this](std::optional<TCodePage> Page) {
        RunCommand([this, Page] { ChooseCodePage(Page); });
    });
}

// The keys every desktop user expects. They change neither the window's
// layout nor its focus order.
void TMainForm::CreateShortcuts() {
    auto Key = [this](const QKeySequence& Sequence, const std::function<void()>& Handler,
                      QWidget* Scope = nullptr) {
        auto* Shortcut = new QShortcut(Sequence, Scope ? Scope : this);
        if (Scope)
            Shortcut->setContext(Qt::WidgetShortcut);
        connect(Shortcut, &QShortcut::activated, this, Handler);
        return Sequence;
    };
    auto Tip = [](QAbstractButton* Button, const QKeySequence& Sequence) {
        new TShortcutToolTip(Button, Sequence);
    };
    Tip(ui->btnAddFiles, Key(QKeySequence::Open, Guarded(&TMainForm::btnAddFilesClick)));
    Tip(ui->btnAddFolder,
        Key(QKeySequence("Ctrl+Shift+O"), Guarded(&TMainForm::btnAddFolderClick)));
    Tip(ui->btnDeleteSelected,
        Key(QKeySequence::Delete, Guarded(&TMainForm::btnDeleteSelectedClick)));
    Tip(ui->btnClear, Key(QKeySequence("Ctrl+L"), Guarded(&TMainForm::btnClearClick)));
    Tip(ui->btnUndo, Key(QKeySequence::Undo, Guarded(&TMainForm::btnUndoClick)));
    Tip(ui->btnRedo, Key(QKeySequence("Ctrl+Shift+Z"), Guarded(&TMainForm::btnRedoClick)));
    Tip(ui->btnPreview, Key(QKeySequence("Ctrl+P"), Guarded(&TMainForm::TogglePreview)));
    Tip(ui->btnRemoveFailing,
        Key(QKeySequence("Ctrl+Shift+Delete"), Guarded(&TMainForm::btnRemoveFailingClick)));
    Tip(ui->btnCodePage,
        Key(QKeySequence("Ctrl+E"), [this] { RunCommand([this] { FCodePages->Show(); }); }));
    Key(QKeySequence::HelpContents, Guarded(&TMainForm::btnAboutClick));
    for (const int K : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F2})
        Key(QKeySequence(K), Guarded(&TMainForm::itmID3TagInfoClick), ui->lstMediaNames);
}

void TMainForm::NameControlsForScreenReaders() {
    for (QToolButton* Button :
         {ui->btnAddFiles, ui->btnDeleteSelected, ui->btnAddFolder, ui->btnClear, ui->btnUndo,
          ui->btnPreview, ui->btnRemoveFailing, ui->btnRedo, ui->btnCodePage})
        Button->setAccessibleName(Button->toolTip());
    ui->lstMediaNames->setAccessibleName("Media List");
    ui->lstLog->setAccessibleName("Log");
    ui->txtCustomFormat->setAccessibleName("Custom format");
    ui->pbRenameProgress->setAccessibleName("Progress");
    ui->ToolBar1->setAccessibleName("Media list tools");
    ui->bvlBottom->setAccessibleName("Separator");
    ui->ToolButton1->setAccessibleName("Separator");
    ui->ToolButton2->setAccessibleName("Separator");
    ui->ToolButton3->setAccessibleName("Separator");
}

int TMainForm::RenameOptionIndex() const {
    const QRadioButton* Options[] = {ui->rbRenameOption0, ui->rbRenameOption1, ui->rbRenameOption2,
                                     ui->rbRenameOption3, ui->rbRenameOption4, ui->rbRenameOption5};
    for (int I = 0; I < 6; ++I)
        if (Options[I]->isChecked())
            return I;
    return -1;
}

TNameForm TMainForm::NameForm() const {
    const int Option = RenameOptionIndex();
    if (Option == CustomFormatOption)
        return TNameForm::Custom(ui->txtCustomFormat->text().toStdString());
    return TNameForm(Option);
}

void TMainForm::txtCustomFormatChange() {
    FCustomFormat->Remember(ui->txtCustomFormat->text());
    FCustomFormat->ShowRefusal(*FMediaList);
    if (RenameOptionIndex() == CustomFormatOption)
        UpdatePreview();
}

TBatchKind TMainForm::RenameMethod() const {
    const QRadioButton* Buttons[] = {ui->rbRenameMethod0, ui->rbRenameMethod1, ui->rbRenameMethod2};
    for (std::size_t I = 0; I < BatchMethods().size(); ++I)
        if (Buttons[I]->isChecked())
            return BatchMethods()[I].Kind;
    return BatchMethods().front().Kind;
}

int TMainForm::SelectedRow() const {
    // Several rows may be selected; the one the log and the editor speak
    // of is the current one, where it is selected.
    const QItemSelectionModel* Selection = ui->lstMediaNames->selectionModel();
    const QModelIndex Current = ui->lstMediaNames->currentIndex();
    if (Current.isValid() && Selection->isSelected(Current))
        return Current.row();
    const QModelIndexList Rows = Selection->selectedRows();
    return Rows.isEmpty() ? -1 : Rows.first().row();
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
    const TBatchMethod& Method = MethodOf(RenameMethod());
    ui->btnRename->setText(Method.Caption);
    ui->grpRenameOptions->setEnabled(Method.UsesPattern);
    UpdatePreview();
}

// The list and its view.

void TMainForm::lstMediaNamesDrawItem(QPainter* Canvas, int Index, const QRect& Rect,
                                      bool Selected) {
    TMediaListDelegate::PaintRow(Canvas, FMediaModel->index(Index, 0), Rect, Selected,
                                 ui->lstMediaNames->palette().color(QPalette::WindowText));
}

void TMainForm::lstMediaNamesSelectionChange() {
    // The preview's summary stands in the log in place of the row's status.
    if (FPreview.Active())
        return;
    const TMediaInfo* Entry = FMediaList->GetItem(SelectedRow());
    if (!Entry)
        return;
    FLog->SetText(Entry->StatusText());
}

void TMainForm::RefreshMediaList() {
    FMediaList->RefreshAll(TBusyCommand::BreatheAt);
    RebuildView();
}

void TMainForm::RebuildView() {
    // The list was read anew or changed, and the disk may have with it:
    // the preview asks it anew.
    FPreview.ForgetDisk();
    // The list may have gained or lost entries anywhere, or their fields
    // changed: it is no longer sorted as the header would say.
    ui->lstMediaNames->ForgetSort();
    ui->lstMediaNames->setUpdatesEnabled(false);
    FMediaModel->ResetRows(FMediaList->Count());
    ui->lstMediaNames->setUpdatesEnabled(true);
    // The rows and the log show the tags in the code page of the list as
    // it is now.
    FCodePages->FollowList();
    // A format's literal may be refused by a disk the list now reaches.
    FCustomFormat->ShowRefusal(*FMediaList);
    if (FMediaModel->rowCount() > 0)
        ui->lstMediaNames->setCurrentIndex(FMediaModel->index(0, 0));
    UpdatePreview();
}

void TMainForm::SortMediaList(int Column, Qt::SortOrder Direction) {
    // The list itself takes the order, so that row i is still entry i and
    // a batch runs in the order shown. Nothing is read again.
    // By what the column shows: under the preview of a tag method, the
    // fields the run will write.
    const std::vector<std::int32_t> Order = SortedOrder(
        FMediaList->Count(), static_cast<TListColumn>(Column),
        [this, Column](std::int32_t Row) {
            return FPreview.Active()
                       ? FMediaModel->index(Row, Column).data().toString()
                       : CellText(*FMediaList->GetItem(Row), static_cast<TListColumn>(Column));
        },
        Direction, [] { TBusyCommand::Breathe(); });
    const std::vector<bool> WasSelected = ui->lstMediaNames->SelectedFlags();
    const int WasCurrent = ui->lstMediaNames->currentIndex().row();
    FMediaModel->ResetRows(0);
    FMediaList->Reorder(Order);
    FPreview.Follow(Order);
    FMediaModel->ResetRows(FMediaList->Count());
    ui->lstMediaNames->FollowOrder(Order, WasSelected, WasCurrent);
    // A plan is made for the list in its order: the first of two files
    // that would take one name is the one renamed. Over a million rows
    // that takes a while, and the window breathes meanwhile, each row
    // showing what the plan before said of its entry.
    if (FPreview.Active())
        UpdatePreview(true);
}

void TMainForm::btnAddFilesClick() {
    if (dlgOpenFiles->exec() == QDialog::Accepted) {
        std::vector<std::string> Files;
        for (const QString& File : dlgOpenFiles->selectedFiles())
            Files.push_back(QFile::encodeName(File).toStdString());
        FMediaList->AddFiles(Files, TBusyCommand::BreatheAt);
    }
    RefreshMediaList();
}

void TMainForm::btnAddFolderClick() {
    if (dlgDirectory->exec() != QDialog::Accepted || dlgDirectory->selectedFiles().isEmpty())
        return;
    AddFolder(QFile::encodeName(dlgDirectory->selectedFiles().first()).toStdString());
}

void TMainForm::AddFolder(const std::string& Directory) {
    const TBusyCommand Busy;
    std::vector<std::string> TooLong;
    LoadFiles(
        [&](const std::function<void()>& Step) { return FilesInFolder(Directory, Step, TooLong); },
        TooLong);
}

void TMainForm::FormDropFiles(QObject*, const QStringList& FileNames) {
    std::vector<std::string> TooLong;
    LoadFiles(
        [&](const std::function<void()>& Step) { return DroppedFiles(FileNames, Step, TooLong); },
        TooLong);
}

void TMainForm::LoadFiles(const TFileSearch& Search, const std::vector<std::string>& TooLong) {
    // What the log said before: the list's rebuild replaces it with the
    // first row's status, an empty list leaves it as it was, and so does a
    // load the user stopped, which leaves the list as it was too.
    const QStringList LogBefore = FLog->Lines();
    // The new list is read beside the old, which stays on show until the
    // new one is whole; the old one's memory goes back once it is gone.
    // A million entries take a while to free, their pages as long to give
    // back: the window breathes before each.
    TMediaInfoList Found;
    const auto GiveBack = qScopeGuard([&Found] {
        TBusyCommand::Breathe();
        Found.Clear();
        TBusyCommand::Breathe();
        ReturnFreedMemory();
    });
    const auto Counted = [this](std::size_t N) {
        FLog->SetLines({QString::number(N) + " files found"});
    };
    const auto Take = [&] {
        FMediaModel->ResetRows(0);
        FMediaList->Swap(Found);
        RebuildView();
        // The preview's summary of the empty list stands if the preview is on.
        if (FMediaList->Count() == 0 && !FPreview.Active())
            FLog->SetLines(LogBefore);
        // Folders left out stay named above whatever the log shows next.
        for (const QString& Line : TooLongLines(TooLong))
            FLog->AddNotice(Line);
    };
    if (!LoadStoppably(Search, Found, ui->pbRenameProgress, ui->btnCancel, Counted, Take)) {
        FLog->SetLines(LogBefore);
        FLog->AddLine("Stopped by the user: the list is as it was");
    }
}

void TMainForm::btnDeleteSelectedClick() {
    std::vector<int> Rows;
    for (const QModelIndex& Index : ui->lstMediaNames->selectionModel()->selectedRows())
        Rows.push_back(Index.row());
    if (Rows.empty())
        return;
    // The last first, so that each row still names its entry.
    std::sort(Rows.rbegin(), Rows.rend());
    // Removing is best effort: a failure leaves whatever was done and says nothing.
    try {
        for (const int Row : Rows)
            FMediaList->Delete(Row);
        RefreshMediaList();
    } catch (const std::exception&) {
    }
}

void TMainForm::btnClearClick() {
    FMediaModel->ResetRows(0);
    FMediaList->Clear();
    FPreview.ForgetDisk();
    FCodePages->FollowList();
    FLog->Clear();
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

void TMainForm::ChooseCodePage(std::optional<TCodePage> Page) {
    FCodePages->Choose(Page);
    // Every row, the log and the preview now read the tags anew.
    FMediaModel->RowsChanged();
    lstMediaNamesSelectionChange();
    UpdatePreview();
}

// The preview.

void TMainForm::btnPreviewClick() {
    UpdatePreview();
}

void TMainForm::TogglePreview() {
    ui->btnPreview->toggle();
}

void TMainForm::UpdatePreview(bool InBreaths) {
    ui->btnRemoveFailing->setEnabled(ui->btnPreview->isChecked());
    if (!ui->btnPreview->isChecked()) {
        if (!FPreview.Active())
            return;
        FPreview.Clear();
        ReturnFreedMemory();
        FMediaModel->RowsChanged();
        FLog->Clear();
        lstMediaNamesSelectionChange();
        return;
    }
    FPreview.Plan(*FMediaList, RenameMethod(), NameForm(), InBreaths);
    // The plan before and what this one worked with (tables of every file
    // of the list) were freed in the middle of the heap, which the
    // allocator would keep: a few milliseconds give them back.
    ReturnFreedMemory();
    FMediaModel->RowsChanged();
    FLog->SetLines(FPreview.Summary());
}

void TMainForm::btnRemoveFailingClick() {
    if (!FPreview.Active())
        return;
    // Every row that would fail goes at once, not only those the preview
    // marks before the file where the run would stop. The files themselves
    // are not touched, nor is the undo of the last batch.
    const std::vector<bool> Failing = FPreview.FailingRows(*FMediaList);
    const auto Removed = std::count(Failing.begin(), Failing.end(), true);
    FMediaModel->ResetRows(0);
    FMediaList->DeleteMarked(Failing);
    RefreshMediaList();
    FLog->AddLine("Removed " + QString::number(Removed) + " files that would fail");
}

// The tag editor.

void TMainForm::EditSelectedTag() {
    EditTags({SelectedRow()});
}

void TMainForm::EditTags(const std::vector<int>& Rows) {
    std::vector<TID3v1Tag> Tags;
    for (const int Row : Rows)
        if (const TMediaInfo* Entry = FMediaList->GetItem(Row))
            Tags.push_back(TagToEdit(Entry->Tag()));
    if (Tags.empty())
        return;
    const int Row = Rows.front();
    const TMediaInfo* Entry = FMediaList->GetItem(Row);
    if (Tags.size() == 1) {
        ID3TagForm->SetFileAndTag(Entry->FileName(), Tags.front(), Entry->Identity());
        // Journalled, so that Undo takes the Save back.
        ID3TagForm->SetSaver(
            [this, Row](const TID3v1Tag& Record) { return FBatch->SaveOne(Row, Record); });
    } else {
        ID3TagForm->SetSeveral(Tags);
    }
    ID3TagForm->SetCodec(FMediaList->Codec());
    ID3TagForm->SetNameForm(NameForm());
    ID3TagForm->move(frameGeometry().center() - ID3TagForm->rect().center());
    KeepOnScreen(ID3TagForm);
    const bool Saved = ID3TagForm->exec() == QDialog::Accepted;
    ID3TagForm->SetSaver({});
    if (!Saved)
        return;
    if (ID3TagForm->Several()) {
        // The preview would be stale at once, as after any batch.
        ui->btnPreview->setChecked(false);
        FBatch->SaveSeveral(Rows, ID3TagForm->Changes());
        return;
    }
    FMediaList->RefreshItem(Row);
    FPreview.ForgetDisk();
    FCodePages->FollowList();
    lstMediaNamesSelectionChange();
    ui->lstMediaNames->viewport()->update();
    UpdatePreview();
}

void TMainForm::lstMediaNamesDblClick() {
    EditSelectedTag();
}

void TMainForm::itmID3TagInfoClick() {
    // Every selected row, the current one first: its file is the one the
    // editor of one file shows.
    std::vector<int> Rows;
    const int Current = SelectedRow();
    if (Current >= 0)
        Rows.push_back(Current);
    std::vector<int> Others;
    for (const QModelIndex& Index : ui->lstMediaNames->selectionModel()->selectedRows())
        if (Index.row() != Current)
            Others.push_back(Index.row());
    std::sort(Others.begin(), Others.end());
    Rows.insert(Rows.end(), Others.begin(), Others.end());
    EditTags(Rows);
}
