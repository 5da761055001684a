// "ID3Tag from ID3v2" on files whose ID3v2 tags each hold a picture of
// 100 KB: the preview and the run on the real window, against a bare loop
// that reads the same tags with TagLib one file at a time, and the longest
// stretch without a paint meanwhile.
//
//   build/bench/copy_tags_bench [files]      (10000 by default)

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "MainFormU.h"
#include "MediaInfoList.h"
#include "PaintWatch.h"
#include "desktop/AppWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTreeView>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string SyncSafe(std::size_t Size) {
    return {static_cast<char>((Size >> 21) & 0x7F), static_cast<char>((Size >> 14) & 0x7F),
            static_cast<char>((Size >> 7) & 0x7F), static_cast<char>(Size & 0x7F)};
}

std::string Frame(const char* Id, const std::string& Data) {
    const auto Size = static_cast<std::uint32_t>(Data.size());
    std::string F(Id, 4);
    for (int Shift = 24; Shift >= 0; Shift -= 8)
        F += static_cast<char>((Size >> Shift) & 0xFF);
    return F + std::string(2, '\0') + Data;
}

// Count files in ten folders, each with an ID3v2.3 tag holding a title, an
// artist and a picture of 100 KB, then 2 KB of audio; no ID3v1 tag.
std::vector<std::string> MakeSongs(const std::string& Root, int Count) {
    const std::string Picture =
        std::string("\0image/jpeg\0\x03\0", 14) + std::string(100 * 1024, '\xD8');
    const std::string Audio(2048, '\xAA');
    std::vector<std::string> Files;
    for (int F = 0; F < 10; ++F)
        ::mkdir((Root + "/cd" + std::to_string(F)).c_str(), 0755);
    for (int I = 0; I < Count; ++I) {
        const std::string N = std::to_string(I);
        const std::string Frames = Frame("TIT2", std::string(1, '\0') + "Title " + N) +
                                   Frame("TPE1", std::string(1, '\0') + "Artist " + N) +
                                   Frame("APIC", Picture);
        const std::string Bytes =
            "ID3" + std::string("\3\0\0", 3) + SyncSafe(Frames.size()) + Frames + Audio;
        const std::string Path = Root + "/cd" + std::to_string(I % 10) + "/song" + N + ".mp3";
        WriteWholeFile(Path, Bytes);
        Files.push_back(Path);
    }
    return Files;
}

void Click(const char* Name) {
    MainForm->findChild<QAbstractButton*>(Name)->click();
}

} // namespace

int main(int Argc, char** Argv) {
    const TBenchWindow Bench(Argc, Argv, 10000, "corvane-copy-tags");
    const int Count = Bench.Count;
    const std::string& Root = Bench.Root;
    const std::vector<std::string> Files = MakeSongs(Root, Count);

    CreateWindows();
    MainForm->show();
    MainForm->AddFolder(Root);
    Click("rbRenameMethod2");
    auto* Preview = MainForm->findChild<QAbstractButton*>("btnPreview");
    auto* View = MainForm->findChild<QTreeView*>("lstMediaNames");

    // The bare loop: TagLib reads each file's ID3v2 tag by its path.
    std::size_t Titles = 0;
    auto Bare = [&] {
        for (const std::string& File : Files) {
            TagLib::MPEG::File Song(File.c_str(), false);
            if (TagLib::ID3v2::Tag* Tag = Song.ID3v2Tag())
                Titles += Tag->title().size() > 0;
        }
    };
    auto ShowPreview = [&] {
        Preview->click();
        View->viewport()->repaint();
        QApplication::processEvents();
    };
    double Ours = 0, Loop = 0;
    const double Ratio = MedianRatio(ShowPreview, Bare, 5, &Ours, &Loop, [&] {
        if (Preview->isChecked())
            Preview->click();
    });
    if (Preview->isChecked())
        Preview->click();

    double PreviewFrozen = 0, RunFrozen = 0, RunSeconds = 0;
    {
        TPaintWatch Watch;
        ShowPreview();
        PreviewFrozen = Watch.LongestMs();
    }
    Preview->click();
    {
        TPaintWatch Watch;
        RunSeconds = Seconds([&] {
            Click("btnRename");
            QApplication::processEvents();
        });
        RunFrozen = Watch.LongestMs();
    }
    const double BareOnce = Seconds(Bare);

    std::printf("files: %d, each with an ID3v2 tag holding a picture of 100 KB (%zu titles read)\n",
                Count, Titles / 6);
    std::printf("preview of ID3Tag from ID3v2: %.3f s, bare TagLib loop: %.3f s, ratio %.3f "
                "(median of 5 rounds, limit 1.2)\n",
                Ours, Loop, Ratio);
    std::printf("Copy Tags: %.3f s, %.3f x the bare TagLib loop (%.3f s)\n", RunSeconds,
                RunSeconds / BareOnce, BareOnce);
    std::printf("longest stretch without a paint: preview %.0f ms, Copy Tags %.0f ms (limit 100)\n",
                PreviewFrozen, RunFrozen);
    DestroyWindows();
    (void)!std::system(("rm -rf '" + Root + "'").c_str());
    return 0;
}
