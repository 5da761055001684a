// RefreshAll over a large corpus against a bare loop of the same system calls,
// and the resident memory that each listed entry costs.
//
//   build/bench/refresh_bench [files]      (100000 by default)

#include "BenchSupport.h"
#include "MediaInfoList.h"

#include <cstdio>
#include <malloc.h>

int main(int Argc, char** Argv) {
    const int Count = ArgCount(Argc, Argv, 100000);
    // The added 1 keeps the last argument above zero for small runs: 50 files give 0 + 1, the
    // default 100000 gives 1001.
    const TCorpus Corpus = MakeCorpus(BenchRoot("corvane-refresh"), Count, Count / 100 + 1);

    std::size_t PathBytes = 0;
    for (const auto& File : Corpus.Files)
        PathBytes += File.size();

    ::malloc_trim(0);
    // The trim first hands freed heap pages back to the system; otherwise the list could fill
    // pages already counted as resident, and the growth measured here would come out too small.
    const std::int64_t Before = ResidentBytes();
    TMediaInfoList List;
    List.AddFiles(Corpus.Files);
    const std::int64_t After = ResidentBytes();

    double Ours = 0, Bare = 0;
    // The list was filled above, so the cost of AddFiles stays out of the timing, and both sides
    // work through the same Corpus.Files.
    const double Ratio = MedianRatio([&] { List.RefreshAll(); },
                                     [&] {
                                         for (const auto& File : Corpus.Files)
                                             BareRead(File);
                                     },
                                     9, &Ours, &Bare);

    std::printf("files: %d, mean path length: %.1f bytes\n", Count,
                static_cast<double>(PathBytes) / Count);
    std::printf("RefreshAll: %.3f s, bare open/fstat/pread/close loop: %.3f s\n", Ours, Bare);
    std::printf("ratio RefreshAll / bare loop (median of 9 alternating rounds): %.3f (limit 1.2)\n",
                Ratio);
    std::printf("resident memory per listed entry: %.0f bytes (limit 400)\n",
                static_cast<double>(After - Before) / Count);
    RemoveCorpus(Corpus);
    return 0;
}
