#pragma once

// Whether a file may be opened for reading and writing, told from the look
// at it that a list load makes anyway (its mode, owner and attributes), so
// that a tag plan over a million files need not ask the kernel once a file.
// The answer is the one access(2) with AT_EACCESS would give, and is given
// only where the kernel's own rule is known to decide on those facts alone:
// the file's owner by its owner bits, root by its override (where no
// AppArmor profile confines it), an immutable file refused; for a file of
// one name only; on a file system whose rights are the kernel's generic ones
// (ext2/3/4, XFS, tmpfs) mounted for writing, with no security module that
// judges each access (SELinux, Smack) in force. Everywhere else, and for
// anybody but the owner or root (group bits and ACLs), it answers Unknown
// and the kernel is asked as before.

#include <cstdint>

struct statfs;
struct statx;

enum class TModeAccess : std::uint8_t {
    Unknown = 0, // ask the kernel
    May,         // read and write rights
    Refused,     // EACCES: the mode denies them
    Immutable,   // EPERM: no one may write it
};

// Who this thread is to the kernel's rights check, taken once for a batch
// of looks (a test may take a thread's override away for a while).
struct TRightsNow {
    std::uint32_t User = 0; // effective uid
    bool Override = false;  // CAP_DAC_OVERRIDE in effect
    bool ByMode = false;    // ProcessRightsByMode()
    bool operator==(const TRightsNow&) const = default;
};
TRightsNow RightsNow();

// The statx mask a look at a file needs for ModeAccessOf().
unsigned ModeAccessMask();

// What Info, a look at a regular file with ModeAccessMask(), tells of the
// rights of Me on it.
TModeAccess ModeAccessOf(const struct statx& Info, const TRightsNow& Me);

// Whether the answers of ModeAccessOf() hold for the files of a folder on
// the file system Info tells of (the folder's statfs): its files' rights
// are the generic ones and it is not mounted read-only. A file that is a
// mount point of its own is never answered (ModeAccessOf sees it).
bool ModeAccessHoldsOn(const struct statfs& Info);

// Whether the file system Info tells of keeps each file's change time
// itself, moved on by every write and every change of rights or name
// (ext2/3/4, XFS, Btrfs, tmpfs), where network and user-space ones take it
// from elsewhere and the FAT family keeps none.
bool KeepsChangeTimeOn(const struct statfs& Info);

// errno of access(2) for Answer (0 when it may), -1 when Unknown.
int AccessErrorOf(TModeAccess Answer);

// Whether this process's rights are decided by mode alone where the file
// system's are: no security module judging each access. Asked once.
bool ProcessRightsByMode();
