#include "list/ListLoad.h"

#include "MediaInfoUtil.h"
#include "busy/StopRequests.h"
#include "door/Directories.h"
#include "list/LoadProgress.h"
#include "names/PathRules.h"
#include "search/FolderSearch.h"
#include "text/DisplayText.h"

namespace {

// Ends a search or a load that the user stopped, from inside its progress.
struct TStoppedByUser {};

} // namespace

bool LoadStoppably(const TFileSearch& Search, TMediaInfoList& Found, QProgressBar* Bar,
                   QWidget* StopButton, const std::function<void(std::size_t)>& Counted,
                   const std::function<void()>& Take) {
    const TStopRequests Stoppable(StopButton);
    TLoadProgress Progress(Bar);
    try {
        const std::vector<std::string> Files = Search([&] {
            Progress.Searching();
            if (Stoppable.Asked())
                throw TStoppedByUser();
        });
        Counted(Files.size());
        const auto Read = [&](std::int32_t Done, std::int32_t Total) {
            Progress.Read(Done, Total);
            if (Stoppable.Asked())
                throw TStoppedByUser();
        };
        Found.AddFiles(Files, Read);
        Found.RefreshAll(Read);
    } catch (const TStoppedByUser&) {
        return false;
    }
    Take();
    return true;
}

std::vector<std::string> FilesInFolder(const std::string& Directory,
                                       const std::function<void()>& Step) {
    return FindFiles(Directory, ".mp3", [&](std::size_t) { Step(); });
}

std::vector<std::string> DroppedFiles(const QStringList& Names, const std::function<void()>& Step) {
    std::vector<std::string> Files;
    for (const QString& Name : Names) {
        const std::string Path = PathFromQString(Name);
        if (IsDirectory(Path)) {
            for (std::string& File : FilesInFolder(Path, Step))
                Files.push_back(std::move(File));
        } else if (HasExtension(Path, ".mp3")) {
            Files.push_back(Path);
        }
    }
    return Files;
}
