#pragma once

// The changes of a batch are entered in its journal a chunk ahead of being
// made: one wait for the disk covers a whole chunk. Chunks start small, so
// that the first file changes at once after the click, and grow, so that
// the waits stay few over a hundred thousand files.

#include <algorithm>
#include <cstddef>

class TBatchChunks {
public:
    explicit TBatchChunks(std::size_t Largest) : FLargest(Largest) {}

    // The size of the next chunk.
    std::size_t Next() {
        const std::size_t Size = FSize;
        FSize = std::min(FSize * 4, FLargest);
        return std::min(Size, FLargest);
    }

private:
    std::size_t FSize = 16;
    std::size_t FLargest;
};
