#pragma once

// The main window: the media list with its commands, the choice of batch
// operation and name pattern, the progress bar and the log.

#include <QElapsedTimer>
#include <QIcon>
#include <QStringList>
#include <QWidget>

#include "batch/BatchPreview.h"
#include "journal/BatchJournal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QFileDialog;
class QTimer;
class TAnnouncer;
class TLoadProgress;
class QPainter;
class TMediaInfoList;
class TMediaListModel;

namespace Ui {
class TMainForm;
}

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    const TMediaInfoList& MediaList() const { return *FMediaList; }

    // Draws row Index of the media list in Rect of the list's viewport.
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
    void btnPreviewClick();
    void btnRemoveFailingClick();
    void lstMediaNamesSelectionChange();
    void lstMediaNamesDblClick();
    void itmID3TagInfoClick();

protected:
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void FormCreate();
    void FormDestroy();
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
    // stops it first (Escape, Cancel, a close request): the list then stays
    // as it was.
    void LoadStoppably(const std::function<std::vector<std::string>(TLoadProgress&)>& Search);
    void SearchStep(TLoadProgress& Progress);
    void LoadFound(const std::vector<std::string>& Files, TLoadProgress& Progress,
                   const QStringList& LogBefore);
    void RenameFilesFromTags();
    void SetTagsFromFileNames();
    void CopyTagsFromID3v2();
    // The frame of every batch: its journal begun (or the batch refused,
    // with why), a stop asked for by the user noted, and its last lines.
    void BeginBatch(TBatchKind Kind, const char* Name);
    // Works the plan out and carries it through; a stop while planning
    // gives Untouched back, marked stopped.
    template <class TRun, class TPlanFn, class TApplyFn>
    TRun RunStoppably(const TPlanFn& Plan, const TApplyFn& Apply, TRun Untouched);
    // A batch of tag writes in that frame, planned by Plan (given the step
    // that lets the window breathe and tells a stop); Summary tells the
    // outcome in the log.
    using TTagPlanner = std::function<TTagPlan(const std::function<bool()>&)>;
    void RunTagBatch(TBatchKind Kind, const char* Name, const TTagPlanner& Plan,
                     const std::function<void(const TTagRun&)>& Summary);
    bool StepBatch();
    void RequestStop();
    void EndBatch(int Tried, bool Stopped, const std::string& StoppedAt, const std::string& Error);
    // Tells in the log what the journal of the last batch held at start.
    void ReportRecovery(const TBatchJournal::TRecovery& Recovery);
    // The code page of the list's tags: its menu, a choice, and what is
    // detected anew after every change of the list.
    void CreateCodePageMenu();
    void ShowCodePageMenu();
    void ChooseCodePage(std::optional<TCodePage> Page);
    void CodePageFollowsList();
    void ShowCodePage();
    void EditSelectedTag();

    int SelectedRow() const;
    int RenameOptionIndex() const;
    int RenameMethodIndex() const;
    void DrawPreviewRow(QPainter* Canvas, int Index, const QRect& Rect, int Baseline,
                        const QString& Name, bool Selected);
    void SetLogText(std::string_view Text);
    void AddLogLine(const QString& Line);
    void AnnounceLog();
    void StartProgress(int Count);
    void StepProgress();
    std::vector<std::string> ListedPaths() const;
    void ShowUndoState();
    // Plans the chosen operation anew while the preview is on; when it has
    // just been turned off, gives the rows and the log back.
    void UpdatePreview();
    void TogglePreview();
    void SetLogLines(const QStringList& Lines);

    std::unique_ptr<Ui::TMainForm> ui;
    QFileDialog* dlgOpenFiles = nullptr;
    QFileDialog* dlgDirectory = nullptr;
    QIcon ilImages[3];
    TMediaListModel* FMediaModel = nullptr;
    QElapsedTimer FProgressShown;
    bool FCloseAsked = false; // by the window manager, while a command ran
    bool FStopAsked = false;  // by the user, while a batch ran
    // The lines added to the log since it last showed a file's status, told
    // to a screen reader together once the command is done.
    QStringList FUnannounced;
    QTimer* FAnnounceTimer = nullptr;
    TAnnouncer* FAnnouncer = nullptr;

    QIcon FIconComplete;
    QIcon FIconIncomplete;
    QIcon FIconNoTag;
    QIcon FIconWillChange;
    QIcon FIconUnchanged;
    QIcon FIconWillFail;
    std::unique_ptr<TMediaInfoList> FMediaList;
    // What the last batch changed, for Undo, kept on disk so that it
    // outlives the program.
    TBatchJournal FJournal;
    // The plan the preview shows; empty while it is off.
    TBatchPreview FPreview;
    struct TCodePageAction {
        QAction* Action;
        std::optional<TCodePage> Page; // nothing: Automatic
    };
    std::vector<TCodePageAction> FCodePageActions;
};

extern TMainForm* MainForm;
