#include "list/ListLoad.h"

#include "MediaInfoUtil.h"
#include "busy/StopRequests.h"
#include "door/Directories.h"
#include "list/LoadProgress.h"
#include "names/PathRules.h"
#include "search/FolderSearch.h"
#include "text/DisplayText.h"

#include <malloc.h>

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
        const auto Read = [&](std::int32_t Done, std::int32_t Total) {
            Progress.Read(Done, Total);
            if (Stoppable.Asked())
                throw TStoppedByUser();
        };
        {
            // The search's paths go once the entries hold theirs, before
            // the reads again make a path for each.
            const std::vector<std::string> Files = Search([&] {
                Progress.Searching();
                if (Stoppable.Asked())
                    throw TStoppedByUser();
            });
            Counted(Files.size());
            Found.AddFiles(Files, Read);
        }
        Found.RefreshAll(Read);
        // A breath between letting go of a million paths and taking the
        // list, a stop asked meanwhile still taken as one.
        Read(Found.Count(), Found.Count());
    } catch (const TStoppedByUser&) {
        return false;
    }
    Take();
    return true;
}

std::vector<std::string> FilesInFolder(const std::string& Directory,
                                       const std::function<void()>& Step,
                                       std::vector<std::string>& TooLong) {
    return FindFiles(
        Directory, ".mp3", [&](std::size_t) { Step(); }, &TooLong);
}

QStringList TooLongLines(const std::vector<std::string>& TooLong) {
    // Each is named, up to a few: such a path fills the log's width many
    // times over.
    constexpr std::size_t NamedAtMost = 3;
    QStringList Lines;
    for (std::size_t I = 0; I < TooLong.size() && I < NamedAtMost; ++I)
        Lines << "Not searched, its path is too long: " + PathToQString(TooLong[I]);
    if (TooLong.size() > NamedAtMost)
        Lines << QString::number(TooLong.size()) + " folders not searched, their paths too long";
    return Lines;
}

std::vector<std::string> DroppedFiles(const QStringList& Names, const std::function<void()>& Step,
                                      std::vector<std::string>& TooLong) {
    std::vector<std::string> Files;
    for (const QString& Name : Names) {
        const std::string Path = PathFromQString(Name);
        if (IsDirectory(Path)) {
            for (std::string& File : FilesInFolder(Path, Step, TooLong))
                Files.push_back(std::move(File));
        } else if (HasExtension(Path, ".mp3")) {
            Files.push_back(Path);
        }
    }
    return Files;
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}
