// The commands that fill and empty the media list, and the rebuild of the
// list view that follows every change.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "DisplayText.h"
#include "FileAccess.h"
#include "FolderSearch.h"
#include "MediaInfoList.h"
#include "MediaListModel.h"
#include "PathRules.h"

#include <QFile>
#include <QFileDialog>

void TMainForm::RefreshMediaList() {
    FMediaList->RefreshAll();
    ui->lstMediaNames->setUpdatesEnabled(false);
    FMediaModel->ResetRows(FMediaList->Count());
    ui->lstMediaNames->setUpdatesEnabled(true);
    if (FMediaModel->rowCount() > 0)
        ui->lstMediaNames->setCurrentIndex(FMediaModel->index(0));
    UpdatePreview();
}

void TMainForm::btnAddFilesClick() {
    if (dlgOpenFiles->exec() == QDialog::Accepted) {
        std::vector<std::string> Files;
        for (const QString& File : dlgOpenFiles->selectedFiles())
            Files.push_back(QFile::encodeName(File).toStdString());
        FMediaList->AddFiles(Files);
    }
    RefreshMediaList();
}

void TMainForm::btnAddFolderClick() {
    if (dlgDirectory->exec() != QDialog::Accepted || dlgDirectory->selectedFiles().isEmpty())
        return;
    AddFolder(QFile::encodeName(dlgDirectory->selectedFiles().first()).toStdString());
}

void TMainForm::AddFolder(const std::string& Directory) {
    const std::vector<std::string> Files = FindFiles(Directory, ".mp3");
    FMediaList->Clear();
    FMediaList->AddFiles(Files);
    RefreshMediaList();
}

void TMainForm::FormDropFiles(QObject*, const QStringList& FileNames) {
    FMediaList->Clear();
    auto Add = [this](const std::string& Path) {
        auto Entry = std::make_unique<TMediaInfo>();
        Entry->SetFileName(Path);
        FMediaList->AddMedia(std::move(Entry));
    };
    for (const QString& Name : FileNames) {
        const std::string Path = PathFromQString(Name);
        // A dropped folder stands for its ".mp3" files, as "Add folder" finds them.
        if (IsDirectory(Path)) {
            for (const std::string& File : FindFiles(Path, ".mp3"))
                Add(File);
        } else if (HasExtension(Path, ".mp3")) {
            Add(Path);
        }
    }
    RefreshMediaList();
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
    ui->lstLog->clear();
    UpdatePreview();
}
