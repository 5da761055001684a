#pragma once

// The one frame in which files are changed: the batches (renames, Autoset,
// tags from ID3v2) and the undo of a batch. Files are taken in chunks; the
// changes of a chunk are entered in the journal and made durable before
// the first of them is made, then each file is acted on in turn, the
// caller's progress told after each and its go-on asked after each but the
// last. A stop leaves the changes entered ahead and never tried withdrawn,
// so that the journal names no file the run did not touch.

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// Whether a run goes on: asked after each file but the last, false stops the
// run there.
// It is a question only: what the asker shows meanwhile is given apart, as
// TProgress. An empty one always goes on.
class TGoOn {
public:
    TGoOn() = default;
    // Any callable that answers bool; never another TGoOn, which is copied.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TGoOn>>,
              class = decltype(bool(std::declval<F&>()()))>
    TGoOn(F&& Ask) : FAsk(std::forward<F>(Ask)) {}

    bool operator()() const { return !FAsk || FAsk(); }

private:
    std::function<bool()> FAsk;
};

// Told after each file a run has done, before it asks to go on.
using TProgress = std::function<void()>;

// What a run does with its files, by index.
struct TChunkWork {
    // Enters the changes of files From .. To - 1 and makes them durable;
    // throws when they cannot be, and nothing of the chunk is made then.
    std::function<void(std::size_t From, std::size_t To)> Enter;
    // Acts on file I; false ends the run there (the caller keeps why, and
    // has withdrawn what it must).
    std::function<bool(std::size_t I)> Act;
    // Withdraws the changes of files From .. To - 1, entered and never tried.
    std::function<void(std::size_t From, std::size_t To)> Withdraw;
};

struct TChunkedRun {
    enum class TEnd : unsigned char {
        Done,       // every file acted on
        Stopped,    // GoOn said stop after file At - 1
        Failed,     // Act ended the run at file At
        NotEntered, // the chunk from file At could not be entered (Error says why)
    };
    TEnd End = TEnd::Done;
    std::size_t At = 0;
    std::string Error;
};

// Runs Work over Count files. Chunks start small, so that the first file
// changes at once after the click, and grow to Largest, so that the waits
// for the disk stay few over a hundred thousand files.
TChunkedRun RunInChunks(std::size_t Count, const TChunkWork& Work, const TGoOn& GoOn,
                        const TProgress& Progress, std::size_t Largest = 4096);
