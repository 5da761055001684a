#pragma once

// The main window: the media list with its commands, the choice of batch
// method and name pattern, the progress bar and the log. The window wires
// its rooms together and keeps the handlers of its controls; the work is
// done in the rooms: the list's rows (list/), the log (log/), the code page
// menu (list/CodePageMenu.h), the batches and their preview (batch/), and
// the breathing of a long command and its stop (busy/).

#include <QIcon>
#include <QStringList>
#include <QWidget>

#include "batch/BatchPreview.h"
#include "batch/CustomFormatEdit.h"
#include "list/ListLoad.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QPainter;
class TBatchRunner;
class TCodePageMenu;
class TLogPane;
class TMediaInfoList;
class TMediaListModel;
class TWindowGrowth;

namespace Ui {
class TMainForm;
}

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    const TMediaInfoList& MediaList() const { return *FMediaList; }

    // Draws row Index of the media list in Rect of the list's viewport, as
    // the list's delegate paints it.
    void lstMediaNamesDrawItem(QPainter* Canvas, int Index, const QRect& Rect, bool Selected);

    // Files and folders taken as a drop on the window, with any error
    // reported: the window's own drops, and the files given at start.
    void DropFiles(const QStringList& FileNames);

    // The work of "Add folder" once a folder is chosen.
    void AddFolder(const std::string& Directory);

public slots:
    // FileNames carry each path's bytes as PathToQString makes them.
    void FormDropFiles(QObject* Sender, const QStringList& FileNames);
    void btnAddFilesClick();
    void btnAddFolderClick();
    void btnDeleteSelectedClick();
    void btnClearClick();
    void btnAboutClick();
    void btnCancelClick();
    void rgRenameMethodClick();
    void btnRenameClick();
    void btnUndoClick();
    void btnRedoClick();
    void btnPreviewClick();
    void btnRemoveFailingClick();
    void lstMediaNamesSelectionChange();
    void lstMediaNamesDblClick();
    void itmID3TagInfoClick();

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateDialogs();
    void ConnectHandlers();
    // Runs one command of the window: never inside another command's breath,
    // busy while it runs, an escaping error reported, and a close asked for
    // meanwhile carried out once it is done.
    void RunCommand(const std::function<void()>& Command);
    // Handler wrapped by RunCommand, for a connect().
    std::function<void()> Guarded(void (TMainForm::*Handler)());
    void CloseIfAsked();
    void CreateShortcuts();
    void NameControlsForScreenReaders();

    void RefreshMediaList();
    // The list view anew from the media list, row 0 selected; no file is read.
    void RebuildView();
    // Lists the files Search finds in place of the list, unless the user
    // stops it first: the list then stays as it was.
    // TooLong: the folders Search leaves out for the length of their path,
    // named in the log once it has run.
    void LoadFiles(const TFileSearch& Search, const std::vector<std::string>& TooLong);
    void RenameFilesFromTags();
    void SetTagsFromFileNames();
    void CopyTagsFromID3v2();
    // The list's tags are read in Page from now on (nothing: Automatic).
    void ChooseCodePage(std::optional<TCodePage> Page);
    void EditSelectedTag();
    // Opens the tag editor on the entries of Rows: one file's, or several.
    void EditTags(const std::vector<int>& Rows);

    int SelectedRow() const;
    // Puts the media list in the order of a header's column.
    void SortMediaList(int Column, Qt::SortOrder Direction);
    // The checked item of "Rename Options", 0 to 5; the last is the custom
    // format.
    int RenameOptionIndex() const;
    static constexpr int CustomFormatOption = 5;
    // How the batches put names and tags together: the pattern chosen, or
    // the custom format as the edit holds it now.
    TNameForm NameForm() const;
    void txtCustomFormatChange();
    // The method whose radio button is checked.
    TBatchKind RenameMethod() const;
    // Plans the chosen method anew while the preview is on; when it has
    // just been turned off, gives the rows and the log back. InBreaths: the
    // list took a new order, and the window breathes while it plans.
    void UpdatePreview(bool InBreaths = false);
    void TogglePreview();
    // The undo button's menu: every change kept in effect, newest first;
    // choosing one takes back it and every newer one.
    void FillUndoMenu();

    std::unique_ptr<Ui::TMainForm> ui;
    QFileDialog* dlgOpenFiles = nullptr;
    QFileDialog* dlgDirectory = nullptr;
    QIcon ilImages[3];
    QIcon FIconComplete;
    QIcon FIconIncomplete;
    QIcon FIconNoTag;
    std::unique_ptr<TMediaInfoList> FMediaList;
    TMediaListModel* FMediaModel = nullptr;
    // The plan the preview shows; empty while it is off.
    TBatchPreview FPreview;
    TLogPane* FLog = nullptr;
    TCodePageMenu* FCodePages = nullptr;
    std::unique_ptr<TBatchRunner> FBatch;
    std::unique_ptr<TWindowGrowth> FGrowth;
    std::optional<TCustomFormatEdit> FCustomFormat;
    bool FCloseAsked = false; // by the window manager, while a command ran
};

extern TMainForm* MainForm;
