// "Add folder" on the real window over a large tree, against a bare loop of
// the same file-system work, and the window's memory with the tree listed.
//
//   build/bench/add_folder_bench [files]      (100000 by default, in 1000 folders)

#include "AppWindows.h"
#include "BenchSupport.h"
#include "MainFormU.h"
#include "MediaInfoList.h"

#include <QApplication>

#include <cstdio>
#include <dirent.h>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// The readdir recursion of the search, as plain as it gets.
void BareSearch(const std::string& Dir, std::vector<std::string>& Found) {
    DIR* D = ::opendir(Dir.c_str());
    if (!D)
        return;
    std::vector<std::string> Subdirs;
    while (const dirent* E = ::readdir(D)) {
        if (E->d_name[0] == '.')
            continue;
        if (E->d_type == DT_DIR)
            Subdirs.push_back(Dir + E->d_name + "/");
        else
            Found.push_back(Dir + E->d_name);
    }
    ::closedir(D);
    for (const auto& Sub : Subdirs)
        BareSearch(Sub, Found);
}

} // namespace

int main(int Argc, char** Argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int Count = ArgCount(Argc, Argv, 100000);
    QApplication App(Argc, Argv);
    InitApplication();
    const TCorpus Corpus = MakeCorpus(BenchRoot("corvane-folder"), Count, 1000);

    CreateWindows();
    MainForm->show();
    QApplication::processEvents();
    ::malloc_trim(0);
    const std::int64_t Empty = ResidentBytes();

    double Ours = 0, Bare = 0;
    const double Ratio = MedianRatio(
        [&] {
            MainForm->AddFolder(Corpus.Root);
            QApplication::processEvents(); // the view paints its first rows
        },
        [&] {
            std::vector<std::string> Found;
            BareSearch(Corpus.Root + "/", Found);
            for (const auto& File : Found)
                BareRead(File);
            for (const auto& File : Found)
                BareRead(File);
        },
        7, &Ours, &Bare);
    ::malloc_trim(0);
    const std::int64_t Full = ResidentBytes();

    std::printf("files: %d in %d folders, listed: %d\n", Count, 1000,
                MainForm->MediaList().Count());
    std::printf(
        "Add folder: %.3f s, bare readdir recursion + two 128-byte reads per file: %.3f s\n", Ours,
        Bare);
    std::printf("ratio Add folder / bare loop (median of 7 alternating rounds): %.3f (limit 1.3)\n",
                Ratio);
    std::printf("share of the work that is not file-system work: %.1f %% (limit 10 %%)\n",
                100.0 * (1.0 - 1.0 / Ratio));
    std::printf("resident memory, window with %d files over empty window: %.1f MB (limit 60)\n",
                Count, static_cast<double>(Full - Empty) / 1e6);
    DestroyWindows();
    RemoveCorpus(Corpus);
    return 0;
}
