/*
 * Walks the file indices in growing chunks, calling Enter for a whole chunk before Act takes its
 * files singly, and returns early with the index where a failure or stop ended the run.
 */
#include "journal/ChunkedRun.h"

#include <algorithm>
#include <exception>

TChunkedRun RunInChunks(std::size_t Count, const TChunkWork& Work, const TGoOn& GoOn,
                        const TProgress& Progress, std::size_t Largest) {
    TChunkedRun Run;
    std::size_t Size = std::min<std::size_t>(16, Largest);
    for (std::size_t First = 0; First < Count;) {
        const std::size_t End = std::min(Count, First + Size);
        // With Largest at 4096, 100 files go as 0 to 15, 16 to 79 and 80 to 99.
        Size = std::min(Size * 4, Largest);
        if (Work.Enter) {
            try {
                Work.Enter(First, End);
            } catch (const std::exception& Failure) {
                return {TChunkedRun::TEnd::NotEntered, First, Failure.what()};
            }
        }
        for (std::size_t I = First; I < End; ++I) {
            if (!Work.Act(I))
                return {TChunkedRun::TEnd::Failed, I, {}};
            if (Progress)
                Progress();
            if (I + 1 < Count && !GoOn()) {
                // After a chunk's last file the range is empty: I = 15 with End = 16 gives
                // Withdraw(16, 16).
                if (Work.Withdraw)
                    Work.Withdraw(I + 1, End);
                return {TChunkedRun::TEnd::Stopped, I + 1, {}};
            }
        }
        First = End;
    }
    return Run;
}
