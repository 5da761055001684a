#pragma once

// What the kernel tells of changes to the rights of listed files since the
// list looked at them: a file's mode, owner or ACL changed (chmod, chown,
// setfacl), and a name made, removed or moved, shows as an event on its
// folder, so that what a list's load told of each file's rights
// (door/AccessByMode.h) is trusted only where nothing has happened since.
// The immutable flag (chattr) shows where the kernel tells it, as recent
// ones do; where one does not, a file made immutable after the load shows
// as writable until the list is read again, and the run stops at it with
// the kernel's refusal, changing nothing. One inotify watch a folder; a
// folder that could not be watched, or any lost event, leaves the load's
// answers untrusted and the kernel asked. Like the lists, for one thread.

#include "door/AccessByMode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TRightsWatch {
public:
    TRightsWatch();
    TRightsWatch(const TRightsWatch&) = delete;
    TRightsWatch& operator=(const TRightsWatch&) = delete;

    // Takes what was told so far, before a load watches its folders and
    // looks at their files: none of it counts against the folders watched
    // after, and for a watch of no folder yet neither do events lost.
    void BeginLoad();
    // Watches Folder, before its files are looked at, from now on.
    void Watch(const std::string& Folder);
    // Takes what the kernel told so far; Holds() answers by it. Called
    // once before a plan: each folder is then asked by a lookup.
    void Update() const;
    // Whether Folder was watched before its files were looked at and no
    // change to anything in it has been told since, nor to the rights of
    // this thread (as the last Update() found them).
    bool Holds(std::string_view Folder) const;
    void Swap(TRightsWatch& Other);
    // Forgets every folder: the list is emptied, or about to look at all
    // its files anew, which watches their folders again.
    void Clear();

private:
    // A folder's watch, by a hash of its spelling, and the changes it had
    // been told when it began; in one block, a few bytes a folder, sorted
    // by hash at the next Update(). Two folders of one hash are told apart
    // by their watches (the kernel gives each folder its own) and then
    // never trusted; every folder a load looked in is here.
    struct TSeen {
        std::uint64_t Hash;
        int Watch;
        std::uint64_t Changes;
    };
    mutable std::vector<TSeen> FWatches;
    mutable bool FSorted = true;
    std::uint64_t FLostAt; // the events lost when the watches began
    // Who looked at the files; false when loads of different rights did.
    TRightsNow FRights;
    bool FOneRights = true;
    mutable bool FRightsHold = true;
};
