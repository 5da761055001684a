// "Add folder" on the real window over a large tree, against a bare loop of
// the same file-system work, and the window's memory with the tree listed.
//
//   build/bench/add_folder_bench [files]      (100000 by default, in 1000 folders)

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "MainFormU.h"
#include "MediaInfoList.h"
#include "PaintWatch.h"
#include "desktop/AppWindows.h"

#include <QAbstractButton>
#include <QApplication>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <string>
#include <unistd.h>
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

// Empties the page cache, as after a reboot or on a disk nobody read
// lately. Root only.
bool DropCaches() {
    ::sync();
    const int Fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    if (Fd < 0)
        return false;
    const bool Done = ::write(Fd, "3", 1) == 1;
    ::close(Fd);
    return Done;
}

void BareAddFolder(const std::string& Root) {
    std::vector<std::string> Found;
    BareSearch(Root + "/", Found);
    for (const auto& File : Found)
        BareRead(File);
    for (const auto& File : Found)
        BareRead(File);
}

} // namespace

int main(int Argc, char** Argv) {
    const TBenchWindow Bench(Argc, Argv, 100000, "corvane-folder");
    const int Count = Bench.Count;
    const TCorpus Corpus = MakeCorpus(Bench.Root, Count, 1000);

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
        [&] { BareAddFolder(Corpus.Root); }, 7, &Ours, &Bare);
    // After seven loads into one window, with whatever the allocator kept
    // of the lists before: what a user's window holds.
    const std::int64_t Full = ResidentBytes();

    // The preview's plan counts while it is on: for a rename, then for a
    // tag method after it, as a user clicks through them.
    std::int64_t WithPreview[2] = {};
    for (const int Method : {0, 1}) {
        const QString Name = QString("rbRenameMethod%1").arg(Method);
        MainForm->findChild<QAbstractButton*>(Name)->click();
        MainForm->findChild<QAbstractButton*>("btnPreview")->setChecked(true);
        QApplication::processEvents();
        WithPreview[Method] = ResidentBytes();
    }
    MainForm->findChild<QAbstractButton*>("btnPreview")->setChecked(false);
    MainForm->findChild<QAbstractButton*>("rbRenameMethod0")->click();

    // The window while a warm Add folder runs: how long it goes unpainted.
    MainForm->findChild<QWidget*>("btnClear")->setFocus();
    double Frozen = 0;
    {
        TPaintWatch Watch;
        MainForm->AddFolder(Corpus.Root);
        QApplication::processEvents();
        Frozen = Watch.LongestMs();
    }

    // Cold: the page cache emptied before every run of either side.
    double ColdOurs = -1, ColdBare = -1;
    if (::geteuid() == 0 && DropCaches()) {
        std::vector<double> O, B;
        for (int Round = 0; Round < 3; ++Round) {
            DropCaches();
            O.push_back(Seconds([&] { MainForm->AddFolder(Corpus.Root); }));
            DropCaches();
            B.push_back(Seconds([&] { BareAddFolder(Corpus.Root); }));
        }
        ColdOurs = Median(O);
        ColdBare = Median(B);
    }

    std::printf("files: %d in %d folders, listed: %d\n", Count, 1000,
                MainForm->MediaList().Count());
    std::printf(
        "Add folder: %.3f s, bare readdir recursion + two 128-byte reads per file: %.3f s\n", Ours,
        Bare);
    std::printf("ratio Add folder / bare loop (median of 7 alternating rounds): %.3f (limit 1.1)\n",
                Ratio);
    std::printf("resident memory after seven loads, window with %d files over empty window: "
                "%.1f MB, %.0f bytes a row (limit 300)\n",
                Count, static_cast<double>(Full - Empty) / 1e6,
                static_cast<double>(Full - Empty) / Count);
    std::printf("the same with the preview on: Rename Files %.0f bytes a row, then Autoset ID3 "
                "%.0f (limit 300)\n",
                static_cast<double>(WithPreview[0] - Empty) / Count,
                static_cast<double>(WithPreview[1] - Empty) / Count);
    std::printf("longest stretch without a paint during a warm Add folder: %.0f ms (limit 100)\n",
                Frozen);
    if (ColdOurs < 0)
        std::printf("cold cache: skipped (emptying the page cache needs root)\n");
    else
        std::printf(
            "cold cache: Add folder %.2f s, one-file-at-a-time bare loop %.2f s, ratio %.3f "
            "(median of 3, limit 0.5)\n",
            ColdOurs, ColdBare, ColdOurs / ColdBare);
    DestroyWindows();
    RemoveCorpus(Corpus);
    return 0;
}
