// The two batch operations over the whole media list, started by the
// rename button: file names from tags, and tags from file names.

#include "MainFormU.h"
#include "ui_MainFormU.h"

#include "CorvaneError.h"
#include "DisplayText.h"
#include "FileAccess.h"
#include "MediaInfoList.h"
#include "NamePatterns.h"
#include "TagFile.h"

#include <algorithm>

namespace {

// Runs Work when the scope ends, also when an error leaves it.
template <class F> struct TAtScopeEnd {
    F Work;
    ~TAtScopeEnd() { Work(); }
};
template <class F> TAtScopeEnd(F) -> TAtScopeEnd<F>;

} // namespace

void TMainForm::btnRenameClick() {
    switch (RenameMethodIndex()) {
    case 0:
        RenameFilesFromTags();
        break;
    case 1:
        SetTagsFromFileNames();
        break;
    default:
        break;
    }
}

void TMainForm::StartProgress(int Count) {
    // A range of 0..0 would turn Qt's bar into a busy indicator.
    ui->pbRenameProgress->setRange(0, std::max(Count, 1));
    FProgressShown.start();
}

void TMainForm::StepProgress() {
    // QProgressBar paints at once on every visible change; over ten thousand
    // files that costs more than the renames. The value steps every time,
    // the picture a few dozen times a second.
    QProgressBar* Bar = ui->pbRenameProgress;
    const bool Paint = FProgressShown.hasExpired(40);
    if (!Paint)
        Bar->setUpdatesEnabled(false);
    Bar->setValue(std::min(Bar->value() + 1, Bar->maximum()));
    if (Paint)
        FProgressShown.restart();
    else
        Bar->setUpdatesEnabled(true);
}

void TMainForm::RenameFilesFromTags() {
    ui->lstLog->clear();
    if (FMediaList->Count() == 0) {
        AddLogLine("There are no files to rename");
        return;
    }
    AddLogLine("Rename process started...");
    FJournal.Begin(ListedPaths());
    // Whatever happens below, Undo offers exactly what reached the disk.
    const TAtScopeEnd ShowUndo{[this] { ShowUndoState(); }};
    std::vector<std::string> NewPaths;
    StartProgress(FMediaList->Count());
    ui->pbRenameProgress->setValue(0);
    const int Pattern = RenameOptionIndex();
    int Renamed = 0;
    int Failed = 0;
    const int Count = FMediaList->Count();
    for (int I = 0; I < Count; ++I) {
        const TMediaInfo* Entry = FMediaList->GetItem(I);
        // A tag whose named fields are all empty would make ".mp3" or "-.mp3".
        if (Entry->Status() == msNoTag || NamesNothing(Entry->Tag(), Pattern)) {
            ++Failed;
        } else {
            const std::string NewPath =
                BuildRenamedPath(Entry->FileName(), BuildBaseName(Entry->Tag(), Pattern));
            // A file that already carries its name has nothing to do; asking the
            // file system would only report the name as taken.
            if (NewPath == Entry->FileName()) {
                NewPaths.push_back(NewPath);
                ++Renamed;
            } else if (RenameNoReplace(Entry->FileName(), NewPath)) {
                FJournal.AddRename(Entry->FileName(), NewPath, Entry->Tag());
                NewPaths.push_back(NewPath);
                ++Renamed;
            } else {
                ++Failed;
            }
        }
        StepProgress();
    }
    ui->pbRenameProgress->setValue(0);
    FMediaList->Clear();
    FMediaList->AddFiles(NewPaths);
    RefreshMediaList();
    AddLogLine(QString::number(Renamed) + " files renamed");
    if (Failed > 0)
        AddLogLine(QString::number(Failed) + " files could not be renamed");
}

void TMainForm::SetTagsFromFileNames() {
    int Processed = 0;
    int Failed = 0;
    FJournal.Begin(ListedPaths());
    const TAtScopeEnd ShowUndo{[this] { ShowUndoState(); }};
    StartProgress(FMediaList->Count());
    const int Pattern = RenameOptionIndex();
    const int Count = FMediaList->Count();
    std::string StoppedAt;
    std::string Error;
    for (int I = 0; I < Count; ++I) {
        const TMediaInfo* Entry = FMediaList->GetItem(I);
        TID3v1Tag Tag = TagToEdit(Entry->Tag());
        if (FillTagFromPieces(Tag, SplitBaseName(BaseNameOf(Entry->DisplayName())), Pattern)) {
            try {
                FJournal.AddTagSave(Entry->FileName(), SaveID3v1Tag(Entry->FileName(), Tag),
                                    Tag);
            } catch (const std::exception& Failure) {
                StoppedAt = Entry->FileName();
                Error = Failure.what();
                break;
            }
            ++Processed;
        } else {
            ++Failed;
        }
        StepProgress();
    }
    // A run stopped by an error still leaves the window true to the disk
    // before the error is reported.
    ui->pbRenameProgress->setValue(0);
    RefreshMediaList();
    AddLogLine("ID3 tag set to " + QString::number(Processed) + " files");
    if (Failed > 0)
        AddLogLine(QString::number(Failed) + " files could not be processed");
    if (!Error.empty()) {
        AddLogLine("Stopped at \"" + BytesToDisplay(StoppedAt) + "\": " + BytesToDisplay(Error));
        throw TCorvaneError(Error);
    }
}
