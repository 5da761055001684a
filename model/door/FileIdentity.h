#pragma once

// Which file a path named when it was looked at, and how it was then: a
// change is made only while the path still names that file, so a file
// replaced or rewritten by another program since is never changed blindly.

#include <cstdint>

struct stat;
struct statx;

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = 0;
    std::int64_t ModifiedSec = 0;
    std::uint32_t ModifiedNsec = 0;
    // The file type bits of st_mode; 0 while nothing is known (the path
    // could not be looked at).
    std::uint32_t Type = 0;

    static TFileIdentity Of(const struct stat& Info);
    static TFileIdentity Of(const struct statx& Info);

    bool Known() const { return Type != 0; }
    bool IsRegular() const;
    // The same file: device and inode, both known.
    bool SameFile(const TFileIdentity& Other) const;
    // The same file, not written since: device, inode, size and time.
    bool Unchanged(const TFileIdentity& Other) const;
};

// What a change asks of the file it is about to change.
enum class TIdentityCheck : std::uint8_t {
    SameFile,  // the same regular file (device and inode)
    Unchanged, // and neither written nor resized since (size and time too)
};

// Whether Now passes Check against Expected: a regular file that is
// Expected's file (and, for Unchanged, as it was).
bool Passes(const TFileIdentity& Now, const TFileIdentity& Expected, TIdentityCheck Check);
