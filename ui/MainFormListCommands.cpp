// The commands that fill and empty the media list, and the rebuild of the
// list view that follows every change.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "FolderSearch.h"
#include "MediaInfoList.h"
#include "PathRules.h"
#include "door/FileAccess.h"
#include "list/MediaListModel.h"
#include "text/DisplayText.h"

#include "busy/BusyCommand.h"
#include "busy/StopRequests.h"
#include "list/LoadProgress.h"

#include <QFile>
#include <QFileDialog>
#include <QProgressBar>

void TMainForm::RefreshMediaList() {
    FMediaList->RefreshAll(TBusyCommand::BreatheAt);
    RebuildView();
}

void TMainForm::RebuildView() {
    ui->lstMediaNames->setUpdatesEnabled(false);
    FMediaModel->ResetRows(FMediaList->Count());
    ui->lstMediaNames->setUpdatesEnabled(true);
    // The rows and the log show the tags in the code page of the list as
    // it is now.
    CodePageFollowsList();
    if (FMediaModel->rowCount() > 0)
        ui->lstMediaNames->setCurrentIndex(FMediaModel->index(0));
    UpdatePreview();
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

namespace {

// Ends a search or a load that the user stopped, from inside its progress.
struct TStoppedByUser {};

} // namespace

void TMainForm::AddFolder(const std::string& Directory) {
    const TBusyCommand Busy;
    LoadStoppably([&](TLoadProgress& Progress) {
        return FindFiles(Directory, ".mp3", [&](std::size_t) { SearchStep(Progress); });
    });
}

void TMainForm::SearchStep(TLoadProgress& Progress) {
    Progress.Searching();
    if (FStopAsked)
        throw TStoppedByUser();
}

void TMainForm::LoadStoppably(
    const std::function<std::vector<std::string>(TLoadProgress&)>& Search) {
    // What the log said before: the list's rebuild replaces it with the
    // first row's status, an empty list leaves it as it was, and so does a
    // load the user stopped, which leaves the list as it was too.
    QStringList LogBefore;
    for (int I = 0; I < ui->lstLog->count(); ++I)
        LogBefore << ui->lstLog->item(I)->text();
    FStopAsked = false;
    const TStopRequests Stoppable(ui->btnCancel, [this] { RequestStop(); });
    TLoadProgress Progress(ui->pbRenameProgress);
    try {
        LoadFound(Search(Progress), Progress, LogBefore);
    } catch (const TStoppedByUser&) {
        SetLogLines(LogBefore);
        AddLogLine("Stopped by the user: the list is as it was");
    }
}

void TMainForm::LoadFound(const std::vector<std::string>& Files, TLoadProgress& Progress,
                          const QStringList& LogBefore) {
    SetLogLines({QString::number(Files.size()) + " files found"});
    // The new list is read beside the old, which stays on show until the
    // new one is whole.
    TMediaInfoList Found;
    const auto Read = [&](std::int32_t Done, std::int32_t Total) {
        Progress.Read(Done, Total);
        if (FStopAsked)
            throw TStoppedByUser();
    };
    Found.AddFiles(Files, Read);
    Found.RefreshAll(Read);
    FMediaModel->ResetRows(0);
    FMediaList->Swap(Found);
    RebuildView();
    // The preview's summary of the empty list stands if the preview is on.
    if (FMediaList->Count() == 0 && !FPreview.Active())
        SetLogLines(LogBefore);
}

void TMainForm::FormDropFiles(QObject*, const QStringList& FileNames) {
    LoadStoppably([&](TLoadProgress& Progress) {
        std::vector<std::string> Files;
        for (const QString& Name : FileNames) {
            const std::string Path = PathFromQString(Name);
            // A dropped folder stands for its ".mp3" files, as "Add folder" finds them.
            if (IsDirectory(Path)) {
                for (std::string& File :
                     FindFiles(Path, ".mp3", [&](std::size_t) { SearchStep(Progress); }))
                    Files.push_back(std::move(File));
            } else if (HasExtension(Path, ".mp3")) {
                Files.push_back(Path);
            }
        }
        return Files;
    });
}

void TMainForm::btnDeleteSelectedClick() {
    const int Row = SelectedRow();
    if (Row < 0)
        return;
    // Removing is best effort: a failure leaves whatever was done and says nothing.
    try {
        FMediaList->Delete(Row);
        RefreshMediaList();
    } catch (const std::exception&) {
    }
}

void TMainForm::btnClearClick() {
    FMediaModel->ResetRows(0);
    FMediaList->Clear();
    CodePageFollowsList();
    ui->lstLog->clear();
    UpdatePreview();
}
