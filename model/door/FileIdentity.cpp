/*
 * Turns what stat or statx reports into one identity form and compares such identities in steps of
 * growing strictness. SameFile asks for device and inode, Unchanged adds size and modification
 * time, and Passes first demands a regular file and then applies one of the two.
 */
#include "door/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

TFileIdentity TFileIdentity::Of(const struct stat& Info) {
    // The device as major and minor, the way statx gives it: both roads
    // to a file must name it alike.
    return {makedev(major(Info.st_dev), minor(Info.st_dev)),
            Info.st_ino,
            Info.st_size,
            Info.st_mtim.tv_sec,
            static_cast<std::uint32_t>(Info.st_mtim.tv_nsec),
            Info.st_mode & S_IFMT};
}

TFileIdentity TFileIdentity::Of(const struct statx& Info) {
    return {makedev(Info.stx_dev_major, Info.stx_dev_minor),
            Info.stx_ino,
            static_cast<std::int64_t>(Info.stx_size),
            Info.stx_mtime.tv_sec,
            Info.stx_mtime.tv_nsec,
            static_cast<std::uint32_t>(Info.stx_mode & S_IFMT)};
}

bool TFileIdentity::IsRegular() const {
    return Type == S_IFREG;
}

bool TFileIdentity::SameFile(const TFileIdentity& Other) const {
    // Two unknown identities both hold device 0 and inode 0; without the Known tests they would
    // count as one file.
    return Known() && Other.Known() && Device == Other.Device && Inode == Other.Inode;
}

bool TFileIdentity::Unchanged(const TFileIdentity& Other) const {
    // The nanoseconds tell apart two writes of equal size within one second, as far as the file
    // system records them.
    return SameFile(Other) && Size == Other.Size && ModifiedSec == Other.ModifiedSec &&
           ModifiedNsec == Other.ModifiedNsec;
}

bool Passes(const TFileIdentity& Now, const TFileIdentity& Expected, TIdentityCheck Check) {
    if (!Now.IsRegular())
        return false;
    return Check == TIdentityCheck::Unchanged ? Now.Unchanged(Expected) : Now.SameFile(Expected);
}
