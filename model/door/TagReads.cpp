#include "door/TagReads.h"

#include "door/FaultInjection.h"
#include "door/FileHandle.h"
#include "door/SystemCalls.h"

#include <liburing.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unordered_map>

namespace {

TTagReads Way = TTagReads::Fastest;

// Files whose reads are in flight together; three queue entries each.
constexpr unsigned InFlight = 64;

// One step of a file's read, kept in the queue entry's user data.
enum TStep : std::uint64_t { Stat, Open, Read, Close };

// What the fault seam makes of one call of the ring, asked as the call is
// queued: each counts as a call through the door, so that a test that fails
// the Nth call meets the ring's calls too. Fail keeps a look, an open or a
// read from being queued; FailAfterDone lets it run and reports Error in
// place of what it did. The close is always queued, since the ring's
// descriptor must go; as after a plain read, its failure changes nothing of
// what was read.
struct TRingFault {
    bool Queue = true;
    int Error = 0;
};

TRingFault AskSeam() {
    const FaultSeam::TVerdict Verdict = FaultSeam::Next(false);
    switch (Verdict.Action) {
    case FaultSeam::TAction::Fail:
        return {false, Verdict.Error};
    case FaultSeam::TAction::FailAfterDone:
        return {true, Verdict.Error};
    case FaultSeam::TAction::Go:
    case FaultSeam::TAction::Short:
        break;
    }
    return {};
}

// Whether a file still holds what an earlier read found in it, by a look at
// it now (Again's rule), so that it need not be read again.
class TUnchanged {
public:
    TUnchanged(const TReadAgain* Again, const TRightsNow& Me) : FAgain(Again), FMe(Me) {}

    // Read gets what the earlier read found, with the look's identity and
    // rights, where file I still holds it.
    bool Holds(std::size_t I, const std::string& Path, const struct statx& Now, TTagRead& Read) {
        constexpr unsigned Needed = STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME | STATX_CTIME;
        // A second of margin and one more: a file system's clock is coarse,
        // and may stand behind the clock that timed the reads.
        constexpr std::int64_t Margin = 2;
        if (!FAgain || (Now.stx_mask & Needed) != Needed || !S_ISREG(Now.stx_mode))
            return false;
        const TFileIdentity Identity = TFileIdentity::Of(Now);
        TEarlierRead Before;
        if (!FAgain->Earlier(I, Before) || !Identity.Unchanged(Before.Identity) ||
            Now.stx_ctime.tv_sec >= FAgain->Since.tv_sec - Margin || !KeepsChangeTime(Now, Path))
            return false;
        Read = {};
        Read.End = Before.End;
        Read.Tag = Before.End;
        TrimTextFields(Read.Tag);
        Read.Identity = Identity;
        Read.Access = ModeAccessOf(Now, FMe);
        return true;
    }

private:
    // Asked once a file system, by the first path met on it.
    bool KeepsChangeTime(const struct statx& Now, const std::string& Path) {
        const std::uint64_t Device = TFileIdentity::Of(Now).Device;
        const auto Known = FKeeps.find(Device);
        if (Known != FKeeps.end())
            return Known->second;
        struct statfs Info;
        const bool Keeps = Door::StatFs(Path.c_str(), Info) == 0 && KeepsChangeTimeOn(Info);
        FKeeps.emplace(Device, Keeps);
        return Keeps;
    }

    const TReadAgain* FAgain;
    const TRightsNow& FMe;
    std::unordered_map<std::uint64_t, bool> FKeeps;
};

std::uint64_t Tagged(std::size_t Slot, TStep Step) {
    return (static_cast<std::uint64_t>(Slot) << 2) | Step;
}

class TRing {
public:
    TRing() {
        // A refused entry (a path the kernel will not take) must not stop
        // the entries after it from being submitted.
        FReady = io_uring_queue_init(InFlight * 4, &FRing, IORING_SETUP_SUBMIT_ALL) == 0 ||
                 io_uring_queue_init(InFlight * 4, &FRing, 0) == 0;
        // Direct descriptors let the read and the close follow the open in
        // one linked chain, without a trip back to us for the descriptor.
        if (FReady && io_uring_register_files_sparse(&FRing, InFlight) != 0) {
            io_uring_queue_exit(&FRing);
            FReady = false;
        }
    }
    TRing(const TRing&) = delete;
    TRing& operator=(const TRing&) = delete;
    ~TRing() {
        if (FReady)
            io_uring_queue_exit(&FRing);
    }
    bool Ready() const { return FReady; }

    // Reads the tags of files First .. First + N - 1 (N <= InFlight) into
    // Reads; false when the kernel refused the queue itself.
    bool ReadChunk(std::size_t First, std::size_t N,
                   const std::function<const std::string&(std::size_t)>& PathOf,
                   const TRightsNow& Me, TUnchanged& Unchanged,
                   std::array<TTagRead, InFlight>& Reads) {
        std::array<struct statx, InFlight> Info;
        std::array<bool, InFlight> Regular{};
        std::array<int, InFlight> Failure{};
        std::array<bool, InFlight> Looked{};
        std::array<int, InFlight> Faulted{};
        std::array<bool, InFlight> Kept{}; // what the earlier read found holds
        // First what each path is: only regular files are opened, so that
        // no FIFO, device or folder is ever touched.
        std::size_t Stats = 0;
        for (std::size_t S = 0; S < N; ++S) {
            const TRingFault Fault = AskSeam();
            Faulted[S] = Fault.Error;
            Failure[S] = Fault.Error;
            if (!Fault.Queue)
                continue;
            ++Stats;
            io_uring_sqe* Entry = io_uring_get_sqe(&FRing);
            io_uring_prep_statx(Entry, AT_FDCWD, PathOf(First + S).c_str(), 0, FileLookMask(),
                                &Info[S]);
            io_uring_sqe_set_data64(Entry, Tagged(S, Stat));
        }
        if (Stats > 0 && !Collect(Stats, [&](std::size_t S, TStep, int Result) {
                if (Faulted[S] != 0)
                    Result = -Faulted[S];
                Looked[S] = Result == 0;
                Regular[S] = Result == 0 && S_ISREG(Info[S].stx_mode);
                Failure[S] = Result < 0 ? -Result : Regular[S] ? 0 : EINVAL;
            }))
            return false;
        // Then open, read the last 128 bytes (all of a shorter file) and
        // close, linked: a failed open cancels its read, and the close comes
        // whatever the read did (a short read would cut a plain link). The
        // descriptor lives in the ring only, so it takes no O_CLOEXEC; and
        // no O_NONBLOCK, with which a file system that cannot read without
        // waiting (FAT, FUSE, network shares) answers every read "try
        // again". Only regular files get here: none of them blocks an open.
        std::size_t Queued = 0;
        std::array<std::int64_t, InFlight> Got;
        for (std::size_t S = 0; S < N; ++S) {
            Reads[S] = {};
            // The identity is taken before the read: a change after it
            // shows as a change of identity, never as a stale record.
            if (Looked[S])
                Reads[S].Identity = TFileIdentity::Of(Info[S]);
            if (Regular[S])
                Reads[S].Access = ModeAccessOf(Info[S], Me);
            Reads[S].Error = Failure[S];
            Got[S] = -1;
            if (!Regular[S])
                continue;
            if (Unchanged.Holds(First + S, PathOf(First + S), Info[S], Reads[S])) {
                Got[S] = static_cast<std::int64_t>(ID3v1TagSize);
                Kept[S] = true;
                continue;
            }
            const auto Size = static_cast<std::int64_t>(Info[S].stx_size);
            const std::int64_t Offset = Size >= static_cast<std::int64_t>(ID3v1TagSize)
                                            ? Size - static_cast<std::int64_t>(ID3v1TagSize)
                                            : 0;
            // A call of the chain that the seam fails leaves the file to the
            // plain way below, as a read the ring could not do.
            const TRingFault Faults[] = {AskSeam(), AskSeam(), AskSeam()};
            Faulted[S] = Faults[0].Error != 0 || Faults[1].Error != 0;
            if (!Faults[0].Queue || !Faults[1].Queue)
                continue;
            const auto Slot = static_cast<unsigned>(S);
            io_uring_sqe* OpenEntry = io_uring_get_sqe(&FRing);
            io_uring_prep_openat_direct(OpenEntry, AT_FDCWD, PathOf(First + S).c_str(),
                                        O_RDONLY | O_NOCTTY, 0, Slot);
            io_uring_sqe_set_data64(OpenEntry, Tagged(S, Open));
            OpenEntry->flags |= IOSQE_IO_LINK;
            io_uring_sqe* ReadEntry = io_uring_get_sqe(&FRing);
            io_uring_prep_read(ReadEntry, static_cast<int>(Slot), &Reads[S].Tag, ID3v1TagSize,
                               static_cast<std::uint64_t>(Offset));
            io_uring_sqe_set_data64(ReadEntry, Tagged(S, Read));
            ReadEntry->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
            io_uring_sqe* CloseEntry = io_uring_get_sqe(&FRing);
            io_uring_prep_close_direct(CloseEntry, Slot);
            io_uring_sqe_set_data64(CloseEntry, Tagged(S, Close));
            Queued += 3;
        }
        if (Queued > 0 && !Collect(Queued, [&](std::size_t S, TStep Step, int Result) {
                if (Step == Read)
                    Got[S] = Faulted[S] != 0 ? -1 : Result;
                if (Step == Open && Result < 0)
                    Reads[S].Error = -Result;
            }))
            return false;
        for (std::size_t S = 0; S < N; ++S) {
            if (Kept[S])
                continue;
            // A read the ring could not do is done the plain way: the result
            // is the same, only slower.
            if (Got[S] < 0 && Regular[S]) {
                Reads[S] = ReadTagAndIdentity(PathOf(First + S));
                continue;
            }
            if (Got[S] < 0)
                Reads[S].Tag = EmptyID3v1Tag();
            else if (Got[S] < static_cast<std::int64_t>(ID3v1TagSize))
                std::memset(reinterpret_cast<char*>(&Reads[S].Tag) + Got[S], 0,
                            ID3v1TagSize - static_cast<std::size_t>(Got[S]));
            Reads[S].End = Reads[S].Tag;
            TrimTextFields(Reads[S].Tag);
        }
        return true;
    }

private:
    // Submits the Count entries queued and hands each completion to Done.
    // False when not all of them went in; those that did are still waited
    // for, since they write into buffers of the caller.
    template <class F> bool Collect(std::size_t Count, F&& Done) {
        const int Submitted = io_uring_submit(&FRing);
        if (Submitted <= 0)
            return false;
        for (std::size_t I = 0; I < static_cast<std::size_t>(Submitted); ++I) {
            io_uring_cqe* Completion;
            int Error;
            while ((Error = io_uring_wait_cqe(&FRing, &Completion)) == -EINTR) {
            }
            if (Error < 0)
                return false;
            const std::uint64_t Data = io_uring_cqe_get_data64(Completion);
            Done(static_cast<std::size_t>(Data >> 2), static_cast<TStep>(Data & 3),
                 Completion->res);
            io_uring_cqe_seen(&FRing, Completion);
        }
        return static_cast<std::size_t>(Submitted) == Count;
    }

    io_uring FRing;
    bool FReady = false;
};

// File I the plain way: a look first where an earlier read may still hold.
TTagRead ReadPlainly(std::size_t I, const std::string& Path, const TReadAgain* Again,
                     TUnchanged& Unchanged, const TRightsNow& Me) {
    struct statx Now;
    TTagRead Read;
    if (Again && Door::StatxAt(AT_FDCWD, Path.c_str(), 0, FileLookMask(), Now) == 0 &&
        Unchanged.Holds(I, Path, Now, Read))
        return Read;
    return ReadTagAndIdentity(Path, &Me);
}

void ReadOneByOne(std::size_t From, std::size_t Count,
                  const std::function<const std::string&(std::size_t)>& PathOf,
                  const std::function<void(std::size_t, const TTagRead&)>& Take,
                  const TReadAgain* Again, TUnchanged& Unchanged, const TRightsNow& Me) {
    for (std::size_t I = From; I < Count; ++I)
        Take(I, ReadPlainly(I, PathOf(I), Again, Unchanged, Me));
}

// Which way the next chunk of reads goes when the fastest is asked for: in
// each round of chunks the first goes in flight and the second one by one,
// each timed, and the rest of the round the way that took less. A list of
// one chunk or less is read in flight.
// A round is short enough to follow a list that leaves the files in memory
// for those on a disk, long enough that the way that lost costs little.
class TPace {
public:
    bool InFlightNext() const {
        const unsigned At = FChunk % Round;
        // One by one only when clearly faster: a chunk of a cold disk
        // read one by one costs many times what it costs in flight, one in
        // memory little more.
        return At == 0 || (At > 1 && FOneByOne > Margin * FInFlight);
    }
    // Chunk done, its way as InFlightNext() said, in Seconds.
    void Done(double Seconds) {
        const unsigned At = FChunk % Round;
        if (At == 0)
            FInFlight = Seconds;
        else if (At == 1)
            FOneByOne = Seconds;
        ++FChunk;
    }

private:
    static constexpr unsigned Round = 64;
    static constexpr double Margin = 0.8;
    unsigned FChunk = 0;
    double FOneByOne = 0, FInFlight = 0;
};

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TTagRead ReadTagAndIdentity(const std::string& FileName, const TRightsNow* Me) {
    TTagRead Read;
    TFileHandle File;
    if (File.OpenForReading(FileName)) {
        if (Me)
            Read.Access = ModeAccessOf(File.Look(), *Me);
        const std::int64_t Size = File.Size();
        const std::int64_t Offset = Size >= static_cast<std::int64_t>(ID3v1TagSize)
                                        ? Size - static_cast<std::int64_t>(ID3v1TagSize)
                                        : 0;
        if (File.ReadAt(&Read.Tag, ID3v1TagSize, Offset) < 0) {
            Read.Error = errno;
            Read.Tag = EmptyID3v1Tag();
        }
    } else {
        Read.Error = errno;
    }
    Read.Identity = File.Identity();
    Read.End = Read.Tag;
    TrimTextFields(Read.Tag);
    return Read;
}

void UseTagReads(TTagReads NewWay) {
    Way = NewWay;
}

bool TagReadsCanGoTogether() {
    return TRing().Ready();
}

void ReadID3v1Tags(std::size_t Count, const std::function<const std::string&(std::size_t)>& PathOf,
                   const std::function<void(std::size_t, const TTagRead&)>& Take,
                   const TReadAgain* Again) {
    const TRightsNow Me = RightsNow();
    TUnchanged Unchanged(Again, Me);
    // A few files are read sooner than a queue is set up.
    if (Way == TTagReads::OneByOne || Count < 8)
        return ReadOneByOne(0, Count, PathOf, Take, Again, Unchanged, Me);
    TRing Ring;
    if (!Ring.Ready())
        return ReadOneByOne(0, Count, PathOf, Take, Again, Unchanged, Me);
    std::array<TTagRead, InFlight> Reads;
    TPace Pace;
    for (std::size_t First = 0; First < Count; First += InFlight) {
        const std::size_t N = std::min<std::size_t>(InFlight, Count - First);
        // Only whole chunks are timed against each other.
        const bool Timed = Way == TTagReads::Fastest && N == InFlight;
        const double Start = Timed ? Now() : 0;
        if (Way == TTagReads::Fastest && !Pace.InFlightNext()) {
            for (std::size_t S = 0; S < N; ++S)
                Reads[S] = ReadPlainly(First + S, PathOf(First + S), Again, Unchanged, Me);
        } else if (!Ring.ReadChunk(First, N, PathOf, Me, Unchanged, Reads)) {
            return ReadOneByOne(First, Count, PathOf, Take, Again, Unchanged, Me);
        }
        if (Timed)
            Pace.Done(Now() - Start);
        for (std::size_t S = 0; S < N; ++S)
            Take(First + S, Reads[S]);
    }
}
