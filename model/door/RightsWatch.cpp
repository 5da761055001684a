#include "door/RightsWatch.h"

#include "door/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

// A change of rights shows as IN_ATTRIB; a name made, removed or moved as
// the others (a file put in place of a listed one may come with its inode
// number); a watch the kernel drops (the folder removed or unmounted) as
// IN_IGNORED, which comes whatever the mask; lost events as IN_Q_OVERFLOW.
constexpr std::uint32_t Told = IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                               IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
// The watch of a folder that could not be watched: never trusted, also
// when a later load of the list watches it.
constexpr int Unwatched = -1;

// One instance for the process, shared by every list: an instance takes
// the kernel some 20 ms to close, and a window makes a list for each load.
// Its watches stay until the process ends (a folder no longer listed only
// tells of a change now and then). Each event counts one up for its watch.
struct TShared {
    int Fd = -1;
    bool Failed = false;
    std::unordered_map<int, std::uint64_t> Changes; // by watch
    std::uint64_t Lost = 0;                         // overflows and failed reads

    int Instance() {
        if (Fd < 0 && !Failed) {
            Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            Failed = Fd < 0;
        }
        return Fd;
    }
    void Take() {
        if (Fd < 0)
            return;
        alignas(inotify_event) char Buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
            if (Got < 0 && errno == EINTR)
                continue;
            if (Got <= 0) {
                // Nothing more to tell (EAGAIN), or a read that failed:
                // then nothing is known of what happened.
                if (Got < 0 && errno != EAGAIN)
                    ++Lost;
                return;
            }
            for (ssize_t At = 0; At < Got;) {
                inotify_event Event;
                std::memcpy(&Event, Buffer + At, sizeof Event);
                if ((Event.mask & IN_Q_OVERFLOW) != 0)
                    ++Lost;
                else
                    ++Changes[Event.wd];
                At += static_cast<ssize_t>(sizeof Event + Event.len);
            }
        }
    }
    std::uint64_t ChangesOf(int Watch) const {
        const auto It = Changes.find(Watch);
        return It == Changes.end() ? 0 : It->second;
    }
};

TShared& Shared() {
    static TShared Instance;
    return Instance;
}

} // namespace

TRightsWatch::TRightsWatch() : FLostAt(Shared().Lost) {}

void TRightsWatch::Watch(const std::string& Folder) {
    TShared& S = Shared();
    const int Fd = S.Instance();
    const int Id = Fd < 0 ? -1 : Door::WatchFolder(Fd, Folder.c_str(), Told | IN_ONLYDIR);
    FWatches.push_back({std::hash<std::string_view>{}(Folder), Id >= 0 ? Id : Unwatched,
                        Id >= 0 ? S.ChangesOf(Id) : 0});
    FSorted = false;
}

void TRightsWatch::BeginLoad() {
    Shared().Take();
    const TRightsNow Me = RightsNow();
    if (FWatches.empty()) {
        FLostAt = Shared().Lost;
        FRights = Me;
        FOneRights = true;
    } else if (!(Me == FRights)) {
        FOneRights = false;
    }
}

void TRightsWatch::Update() const {
    Shared().Take();
    FRightsHold = FOneRights && RightsNow() == FRights;
    if (FSorted)
        return;
    // One record a hash: the first watched, whose count is the oldest;
    // another folder of the same hash (another watch) spoils it.
    std::stable_sort(FWatches.begin(), FWatches.end(),
                     [](const TSeen& A, const TSeen& B) { return A.Hash < B.Hash; });
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < FWatches.size(); ++I) {
        if (Kept > 0 && FWatches[Kept - 1].Hash == FWatches[I].Hash) {
            if (FWatches[Kept - 1].Watch != FWatches[I].Watch)
                FWatches[Kept - 1].Watch = Unwatched;
            continue;
        }
        FWatches[Kept++] = FWatches[I];
    }
    FWatches.resize(Kept);
    FSorted = true;
}

bool TRightsWatch::Holds(std::string_view Folder) const {
    const TShared& S = Shared();
    if (S.Lost != FLostAt || !FRightsHold)
        return false;
    if (!FSorted)
        return false; // watched since the last Update(): asked then
    const std::uint64_t Hash = std::hash<std::string_view>{}(Folder);
    const auto It = std::lower_bound(FWatches.begin(), FWatches.end(), Hash,
                                     [](const TSeen& A, std::uint64_t H) { return A.Hash < H; });
    return It != FWatches.end() && It->Hash == Hash && It->Watch != Unwatched &&
           S.ChangesOf(It->Watch) == It->Changes;
}

void TRightsWatch::Swap(TRightsWatch& Other) {
    FWatches.swap(Other.FWatches);
    std::swap(FSorted, Other.FSorted);
    std::swap(FLostAt, Other.FLostAt);
    std::swap(FRights, Other.FRights);
    std::swap(FOneRights, Other.FOneRights);
    std::swap(FRightsHold, Other.FRightsHold);
}

void TRightsWatch::Clear() {
    FWatches = {};
    FSorted = true;
    FLostAt = Shared().Lost;
}
