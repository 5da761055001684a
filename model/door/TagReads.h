#pragma once

// Reading the tags of many files at once. On a cold disk or a network share
// each read waits for a seek or a round trip; with many reads in flight the
// waits overlap. The reads are queued to the kernel (io_uring) and collected
// on the calling thread: the program starts no thread of its own. Entries,
// order and bytes are exactly what ReadID3v1Tag gives one file after
// another, which is also the way taken where the kernel offers no io_uring.

#include "ID3v1Tag.h"
#include "door/AccessByMode.h"
#include "door/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

// What the read of one file's tag found: its last 128 bytes (all of a
// shorter file) as the record ReadID3v1Tag (tags/TagFile.h) gives, the file
// it came from, and why nothing was read when nothing was.
struct TTagRead {
    TID3v1Tag Tag = EmptyID3v1Tag();
    // The same bytes as they are on disk, fields not trimmed: what a tag
    // write finds at the file's end while the file is unchanged.
    TID3v1Tag End = EmptyID3v1Tag();
    // The file as it was looked at before its bytes were read, so that any
    // change after the read shows as a change of identity. Its type is known
    // also for a path that is no regular file.
    TFileIdentity Identity;
    int Error = 0; // errno of the step that failed; EINVAL: no regular file
    // Whether the file may be written, where its look at it tells for
    // sure (door/AccessByMode.h); the reads in flight tell, the plain way
    // leaves it to be asked.
    TModeAccess Access = TModeAccess::Unknown;
};
// Me, when given, is who reads: the read then tells the file's rights as
// its look at it shows them (TTagRead::Access).
TTagRead ReadTagAndIdentity(const std::string& FileName, const TRightsNow* Me = nullptr);

enum class TTagReads : std::uint8_t {
    Together, // many in flight where the kernel allows, else one by one
    OneByOne,
    // Whichever of the two reads faster here and now, as timed on a few
    // files now and then: many in flight where the disk must be read (a
    // cold disk, a network share), where the files are in memory often
    // one by one, whose calls cost less than a queue's on many kernels.
    Fastest,
};

// The way the reads go, for the whole program. It reads Fastest; tests run
// their suites each way, since a machine without io_uring takes the plain
// one.
void UseTagReads(TTagReads Way);

// Whether this kernel lets reads go Together here (io_uring is there and
// allowed); where not, Together reads one by one.
bool TagReadsCanGoTogether();

// What a read of a list's files found before, for reading them again (a
// list refreshed): a file whose look shows it unchanged (the same file, its
// size and time) and not changed at all since a while before Since, when
// every earlier read began, still holds the bytes it held then, and they
// are taken as they were instead of read again. Only where the file system
// keeps each file's change time itself (ext2/3/4, XFS, Btrfs, tmpfs): any
// write or change of rights or name moves it to the moment it happened.
struct TEarlierRead {
    TFileIdentity Identity;
    TID3v1Tag End; // the bytes as read, nothing trimmed
};
struct TReadAgain {
    // Earlier(I, Read) fills what file I's earlier read found; false where
    // it found nothing to keep (the file is read whole).
    std::function<bool(std::size_t, TEarlierRead&)> Earlier;
    timespec Since{};
};

// Reads the tags of Count files. PathOf(I) names file I; Take(I, Read) gets
// what ReadTagAndIdentity would find, for I = 0, 1, ... in order. Each call
// of the ring counts at the fault seam (door/FaultInjection.h) as a call
// through the door: a failed look at a file is that file's error, as on the
// plain way; a failed open or read leaves the file to the plain way.
// Again, when given, tells what each file held before.
void ReadID3v1Tags(std::size_t Count, const std::function<const std::string&(std::size_t)>& PathOf,
                   const std::function<void(std::size_t, const TTagRead&)>& Take,
                   const TReadAgain* Again = nullptr);
