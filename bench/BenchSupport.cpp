/*
 * Builds and removes the file trees the benchmarks run on, and turns timed runs into medians.
 * MakeCorpus composes each file with Tag and stores it with Write; RemoveCorpus deletes everything
 * below the same root. MedianRatio times both sides with Seconds and reduces the rounds with
 * Median, so a single slow round hardly moves the result. A file that cannot be written stops the
 * run, while BareRead skips one it cannot open.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parts add up to 128 bytes: 3 + 30 + 30 + 30 + 4 + 30 + 1. resize pads short text with NULs
// and cuts long text, so the size holds for any input.
std::string Tag(const std::string& Title, const std::string& Artist, const std::string& Album) {
    auto Field = [](std::string Text, std::size_t Width) {
        Text.resize(Width, '\0');
        return Text;
    };
    return "TAG" + Field(Title, 30) + Field(Artist, 30) + Field(Album, 30) + Field("2001", 4) +
           Field("", 30) + std::string(1, '\x0c');
}

void Write(const std::string& Path, const std::string& Bytes) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (Fd < 0 || ::write(Fd, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size()))
        throw std::runtime_error("cannot write " + Path);
    ::close(Fd);
}

int RemoveEntry(const char* Path, const struct stat*, int, struct FTW*) {
    ::remove(Path);
    return 0;
}

} // namespace

TCorpus MakeCorpus(const std::string& Root, int Count, int Folders) {
    TCorpus Corpus{Root, {}};
    Corpus.Files.reserve(static_cast<std::size_t>(Count));
    const std::string Audio(400, '\xAA');
    // Rounded up so that the folder index stays below Folders: 10 files in 4 folders go 3, 3, 3
    // and 1.
    const int PerFolder = (Count + Folders - 1) / Folders;
    char Buffer[256];
    for (int I = 0; I < Count; ++I) {
        const int Folder = I / PerFolder;
        // Ten folders share a parent, so folder 37 is art003/alb037. For later files in it, mkdir
        // just fails with EEXIST.
        std::snprintf(Buffer, sizeof Buffer, "%s/art%03d", Root.c_str(), Folder / 10);
        ::mkdir(Buffer, 0755);
        std::snprintf(Buffer, sizeof Buffer, "%s/art%03d/alb%03d", Root.c_str(), Folder / 10,
                      Folder);
        ::mkdir(Buffer, 0755);
        const std::string Dir = Buffer;
        std::snprintf(Buffer, sizeof Buffer, "A%03d-Song%06d.mp3", Folder, I);
        const std::string Path = Dir + "/" + Buffer;
        std::string Bytes = Audio;
        switch (I % 4) {
        case 0:
            break;
        case 1:
            Bytes += Tag("Title", "", "");
            break;
        default:
            Bytes += Tag("Title " + std::to_string(I), "Artist", "Album");
        }
        Write(Path, Bytes);
        Corpus.Files.push_back(Path);
    }
    return Corpus;
}

// FTW_DEPTH visits a folder after its contents, so it is empty by the time it is removed; FTW_PHYS
// keeps the walk from following symbolic links.
void RemoveCorpus(const TCorpus& Corpus) {
    ::nftw(Corpus.Root.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

double Seconds(const std::function<void()>& Work) {
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Sorts its own copy. Values must not be empty; an even count gives the upper middle value, the
// third of four.
double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

double MedianRatio(const std::function<void()>& Subject, const std::function<void()>& Baseline,
                   int Rounds, double* SubjectSeconds, double* BaselineSeconds,
                   const std::function<void()>& Ready) {
    std::vector<double> Ratios, Subjects, Baselines;
    auto Timed = [&] {
        if (Ready)
            Ready();
        return Seconds(Subject);
    };
    for (int I = 0; I < Rounds; ++I) {
        // Alternate which goes first, so neither always gets the warmer cache.
        double S, B;
        if (I % 2 == 0) {
            B = Seconds(Baseline);
            S = Timed();
        } else {
            S = Timed();
            B = Seconds(Baseline);
        }
        // Paired within the round, so a machine slowing down between rounds weighs on both sides
        // of each ratio.
        Ratios.push_back(S / B);
        Subjects.push_back(S);
        Baselines.push_back(B);
    }
    if (SubjectSeconds)
        *SubjectSeconds = Median(Subjects);
    if (BaselineSeconds)
        *BaselineSeconds = Median(Baselines);
    return Median(Ratios);
}

void BareRead(const std::string& Path) {
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return;
    struct stat Info;
    char Buffer[128];
    // A file under 128 bytes is read from its start, since pread rejects a negative offset.
    if (::fstat(Fd, &Info) == 0)
        (void)!::pread(Fd, Buffer, sizeof Buffer, Info.st_size >= 128 ? Info.st_size - 128 : 0);
    ::close(Fd);
}

std::int64_t ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    std::int64_t Size = 0, Resident = 0;
    Statm >> Size >> Resident;
    return Resident * ::sysconf(_SC_PAGESIZE);
}

std::string BenchRoot(const char* Name) {
    const char* Base = std::getenv("BENCH_DIR");
    std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/" + Name + "-XXXXXX";
    // mkdtemp replaces the X's in place, so Pattern then names the folder it made.
    if (!::mkdtemp(Pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return Pattern;
}

int ArgCount(int Argc, char** Argv, int Default) {
    return Argc > 1 ? std::atoi(Argv[1]) : Default;
}

void WriteWholeFile(const std::string& Path, const std::string& Bytes) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (Fd < 0 || ::write(Fd, Bytes.data(), Bytes.size()) != static_cast<ssize_t>(Bytes.size()))
        std::abort();
    ::close(Fd);
}
