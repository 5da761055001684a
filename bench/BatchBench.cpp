// "Rename Files" and "Autoset ID3" on the real window over many files,
// against bare loops of the same system calls, and kid3-cli on the same
// jobs when it is installed.
//
//   build/bench/batch_bench [files]      (10000 by default)

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "MainFormU.h"
#include "MediaInfoList.h"
#include "PaintWatch.h"
#include "desktop/AppWindows.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Field(const std::string& Text, std::size_t Width) {
    std::string F = Text;
    F.resize(Width, '\0');
    return F;
}

// Count tagged files "ArtistN-TitleN.mp3" in one folder.
std::vector<std::string> MakeSongs(const std::string& Root, int Count, const char* Prefix) {
    std::vector<std::string> Files;
    const std::string Audio(400, '\xAA');
    for (int I = 0; I < Count; ++I) {
        const std::string Artist = "Artist" + std::to_string(I);
        const std::string Title = "Title" + std::to_string(I);
        const std::string Path = Root + "/" + Prefix + Artist + "-" + Title + ".mp3";
        const std::string Bytes = Audio + "TAG" + Field(Title, 30) + Field(Artist, 30) +
                                  Field("Album", 30) + Field("2001", 4) + Field("", 30) + "\x0c";
        WriteWholeFile(Path, Bytes);
        Files.push_back(Path);
    }
    return Files;
}

void Click(const char* Name) {
    MainForm->findChild<QAbstractButton*>(Name)->click();
}

// One 128-byte write over the tag; with Check, first the read of the tag's
// header that decides between writing over it and appending.
void BareWrite(const std::string& Path, const char* Tag, bool Check) {
    const int Fd = ::open(Path.c_str(), (Check ? O_RDWR : O_WRONLY) | O_CLOEXEC);
    if (Fd < 0)
        return;
    struct stat Info;
    char Header[3];
    if (::fstat(Fd, &Info) == 0) {
        if (Check)
            (void)!::pread(Fd, Header, sizeof Header, Info.st_size - 128);
        (void)!::pwrite(Fd, Tag, 128, Info.st_size - 128);
    }
    ::close(Fd);
}

double Kid3(const std::string& Dir, const char* Command) {
    if (std::system("command -v kid3-cli > /dev/null 2>&1") != 0)
        return -1;
    // Given the folder, not ten thousand file arguments, which it handles
    // very slowly.
    const std::string Line = std::string("kid3-cli -c 'select all' -c \"") + Command + "\" '" +
                             Dir + "' > /dev/null 2>&1";
    return Seconds([&] { (void)!std::system(Line.c_str()); });
}

} // namespace

int main(int Argc, char** Argv) {
    const TBenchWindow Bench(Argc, Argv, 10000, "corvane-batch");
    const int Count = Bench.Count;
    const std::string& Root = Bench.Root;
    const std::string Ours = Root + "/songs";
    ::mkdir(Ours.c_str(), 0755);
    const std::vector<std::string> OurFiles = MakeSongs(Ours, Count, "");

    CreateWindows();
    MainForm->show();
    MainForm->AddFolder(Ours);

    // Rename: both sides work on the same files in the same folder, since a
    // folder's history of renames weighs on every lookup in it. Each round
    // our "SongTitle-Artist" pass turns ArtistN-TitleN into TitleN-ArtistN,
    // and the bare loop turns them back (the list is reloaded untimed).
    // The bare loop visits the files in the list's order (the folder's
    // listing order): the order decides how the inode table is walked.
    std::vector<std::pair<std::string, std::string>> Back;
    for (int I = 0; I < MainForm->MediaList().Count(); ++I) {
        const std::string To = MainForm->MediaList().GetItem(I)->FileName();
        const std::string Name = To.substr(Ours.size() + 1, To.size() - Ours.size() - 5);
        const std::size_t Dash = Name.find('-');
        Back.emplace_back(Ours + "/" + Name.substr(Dash + 1) + "-" + Name.substr(0, Dash) + ".mp3",
                          To);
    }
    Click("rbRenameMethod0");
    Click("rbRenameOption1");
    std::vector<double> RenameRatios, OurTimes, BareTimes;
    for (int Round = 0; Round < 7; ++Round) {
        const double S = Seconds([&] { Click("btnRename"); });
        const double B = Seconds([&] {
            for (const auto& [From, To] : Back)
                ::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE);
            for (const auto& Pair : Back)
                BareRead(Pair.second);
        });
        MainForm->AddFolder(Ours);
        RenameRatios.push_back(S / B);
        OurTimes.push_back(S);
        BareTimes.push_back(B);
    }
    // How long the window goes unpainted during one more run of each.
    double RenameFrozen = 0, SetFrozen = 0;
    {
        TPaintWatch Watch;
        Click("btnRename");
        QApplication::processEvents();
        RenameFrozen = Watch.LongestMs();
    }
    MainForm->AddFolder(Ours);
    {
        Click("rbRenameMethod1");
        TPaintWatch Watch;
        Click("btnRename");
        QApplication::processEvents();
        SetFrozen = Watch.LongestMs();
        Click("rbRenameMethod0");
    }
    // Undo of the rename: the window's Ctrl+Z against a bare loop of the
    // same work, each file looked at, renamed back and looked at again, and
    // the list read anew. Each round our rename runs untimed first; the
    // bare loop's forward renames are untimed too.
    std::vector<double> UndoRatios, UndoTimes, UndoBareTimes;
    for (int Round = 0; Round < 7; ++Round) {
        Click("btnRename");
        const double S = Seconds([&] { Click("btnUndo"); });
        for (const auto& [From, To] : Back)
            ::renameat2(AT_FDCWD, To.c_str(), AT_FDCWD, From.c_str(), RENAME_NOREPLACE);
        const double B = Seconds([&] {
            struct stat Info;
            for (const auto& [From, To] : Back) {
                (void)::stat(From.c_str(), &Info);
                ::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE);
                (void)::stat(To.c_str(), &Info);
            }
            for (const auto& Pair : Back)
                BareRead(Pair.second);
        });
        UndoRatios.push_back(S / B);
        UndoTimes.push_back(S);
        UndoBareTimes.push_back(B);
        MainForm->AddFolder(Ours);
    }
    const double RenameRatio = Median(RenameRatios);
    const double RenameOurs = Median(OurTimes), RenameBare = Median(BareTimes);

    // Autoset: every name fits, every file has a tag to overwrite. The list
    // is rebuilt afterwards, so the bare loop reads each file again too. Both
    // work on the same files: a folder's history of renames weighs on every
    // open in it.
    std::vector<std::string> Listed;
    for (int I = 0; I < MainForm->MediaList().Count(); ++I)
        Listed.push_back(MainForm->MediaList().GetItem(I)->FileName());
    char Tag[128] = "TAG";
    auto Autoset = [&] {
        Click("rbRenameMethod1");
        Click("btnRename");
    };
    auto BareAutoset = [&](bool Check) {
        for (const auto& File : Listed)
            BareWrite(File, Tag, Check);
        for (const auto& File : Listed)
            BareRead(File);
    };
    // Each run starts from a list read anew, as a user's does: the bare
    // loops write the files between the runs.
    auto ReadList = [&] { MainForm->AddFolder(Ours); };
    double SetOurs = 0, SetBare = 0, SetBareChecked = 0;
    const double SetRatio = MedianRatio(
        Autoset, [&] { BareAutoset(false); }, 7, &SetOurs, &SetBare, ReadList);
    const double SetRatioChecked = MedianRatio(
        Autoset, [&] { BareAutoset(true); }, 7, nullptr, &SetBareChecked, ReadList);

    std::printf("files: %d, listed after the runs: %d\n", Count, MainForm->MediaList().Count());
    std::printf("Rename Files: %.3f s, bare renames + the same 128-byte reads: %.3f s, ratio %.3f "
                "(median of 7 rounds, limit 1.35)\n",
                RenameOurs, RenameBare, RenameRatio);
    std::printf("Undo of Rename Files: %.3f s, bare look, rename back and look again + the "
                "list's reads: %.3f s, ratio %.3f (median of 7 rounds, limit 1.5)\n",
                Median(UndoTimes), Median(UndoBareTimes), Median(UndoRatios));
    std::printf("Autoset ID3: %.3f s, bare 128-byte writes + the rebuild's reads: %.3f s, ratio "
                "%.3f (limit 1.35)\n",
                SetOurs, SetBare, SetRatio);
    std::printf("longest stretch without a paint: Rename Files %.0f ms, Autoset ID3 %.0f ms "
                "(limit 100)\n",
                RenameFrozen, SetFrozen);
    std::printf("Autoset ID3 against the same loop with the read that decides write or append: "
                "%.3f s, ratio %.3f\n",
                SetBareChecked, SetRatioChecked);

    DestroyWindows();
    // The same jobs as ours: names ArtistN-TitleN become TitleN-ArtistN (the
    // pattern our rename rounds use), and tags are set from ArtistN-TitleN.
    const double Kid3To = Kid3(Ours, "totag '%{artist}-%{title}' 1");
    const double Kid3From = Kid3(Ours, "fromtag '%{title}-%{artist}' 1");
    if (Kid3From < 0) {
        std::printf("kid3-cli: not installed, no comparison\n");
    } else {
        std::printf("kid3-cli fromtag: %.2f s (Corvane %.0f x faster); totag: %.2f s (Corvane "
                    "%.0f x faster); target 50 x\n",
                    Kid3From, Kid3From / RenameOurs, Kid3To, Kid3To / SetOurs);
    }
    (void)!std::system(("rm -rf '" + Root + "'").c_str());
    return 0;
}
