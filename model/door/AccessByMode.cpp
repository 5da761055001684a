#include "door/AccessByMode.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <string>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The kernel's numbers for the file systems whose regular files take the
// generic rights check, with no rule of their own (linux/magic.h). Btrfs
// is not among them: a read-only subvolume refuses what its mount allows.
constexpr std::uint32_t GenericRights[] = {
    0xEF53,     // ext2, ext3, ext4
    0x58465342, // xfs
    0x01021994, // tmpfs
};
bool HasGenericRights(const struct statfs& Info) {
    const auto Magic = static_cast<std::uint32_t>(Info.f_type);
    for (const std::uint32_t Generic : GenericRights)
        if (Magic == Generic)
            return true;
    return false;
}

constexpr long ReadOnlyMount = 0x0001; // ST_RDONLY in f_flags
constexpr long FlagsValid = 0x0020;    // ST_VALID: f_flags is filled in

// The ids of a file's owner that statx gives when they have no number in
// this process's user namespace (the kernel refuses every write to such a
// file, whatever its mode): the system's own, 65534 unless set otherwise.
std::uint32_t OverflowId(const char* Setting);

// The security modules that judge each access(2) on their own (the
// module ids of linux/lsm.h): a policy may refuse what the mode allows.
// AppArmor, Landlock and TOMOYO judge at the open, not at access(2), so
// the kernel's answer there is the mode's too. A BPF module judges only
// where an administrator's program is attached to it; that is taken as
// not the case, as for any program that interposes system calls.
constexpr std::uint64_t SELinux = 101, Smack = 102;
constexpr long ListModules = 461; // lsm_list_modules(2), Linux 6.8

// The process's own facts, read once and not through the door: no file of
// the user's, and a count of the door's calls stays the same whichever
// plan asks first.
bool Reads(const char* Path, std::string* Text = nullptr) {
    const int Fd = ::open(Path, O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    char Buffer[256];
    const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
    ::close(Fd);
    if (Got > 0 && Text)
        Text->assign(Buffer, static_cast<std::size_t>(Got));
    return Got > 0;
}

bool NoModuleJudgesAccess() {
    std::uint64_t Ids[64];
    std::uint32_t Size = sizeof Ids;
    const long Count = ::syscall(ListModules, Ids, &Size, 0);
    if (Count >= 0) {
        for (long I = 0; I < Count && I < 64; ++I)
            if (Ids[I] == SELinux || Ids[I] == Smack)
                return false;
        return true;
    }
    // Older kernels tell by the task's attributes: a module in force with
    // a context of its own answers for it; the shared file answers for the
    // first of them, which must then be AppArmor's.
    if (Reads("/proc/self/attr/selinux/current") || Reads("/proc/self/attr/smack/current"))
        return false;
    std::string Current, AppArmor;
    if (!Reads("/proc/self/attr/current", &Current))
        return errno == EINVAL; // no module keeps a context
    return Reads("/proc/self/attr/apparmor/current", &AppArmor) && AppArmor == Current;
}

std::uint32_t OverflowId(const char* Setting) {
    std::string Text;
    if (!Reads(Setting, &Text))
        return 65534;
    return static_cast<std::uint32_t>(std::strtoul(Text.c_str(), nullptr, 10));
}

// An AppArmor profile may refuse root its override, which capget still
// shows: only an unconfined task's override is taken as the kernel's.
bool NotConfined() {
    std::string Context;
    if (!Reads("/proc/self/attr/apparmor/current", &Context) &&
        !Reads("/proc/self/attr/current", &Context))
        return true;
    return Context.rfind("unconfined", 0) == 0;
}

bool MayOverrideModes() {
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &Header, Data) != 0)
        return false;
    static const bool Unconfined = NotConfined();
    return Unconfined &&
           (Data[CAP_DAC_OVERRIDE / 32].effective & (1u << (CAP_DAC_OVERRIDE % 32))) != 0;
}

} // namespace

unsigned ModeAccessMask() {
    return STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_NLINK;
}

TRightsNow RightsNow() {
    // The kernel judges by the file-system uid; setfsuid(-1) changes
    // nothing and tells it.
    const auto FileUser = static_cast<std::uint32_t>(::setfsuid(static_cast<uid_t>(-1)));
    return {FileUser, MayOverrideModes(), ProcessRightsByMode()};
}

TModeAccess ModeAccessOf(const struct statx& Info, const TRightsNow& Me) {
    const unsigned Needed = ModeAccessMask();
    if ((Info.stx_mask & Needed) != Needed || !S_ISREG(Info.stx_mode) || !Me.ByMode)
        return TModeAccess::Unknown;
    // Only a file system that tells both attributes is answered: a file
    // mounted over its name lives elsewhere, and an immutable one refuses
    // writes before any mode is looked at.
    const std::uint64_t Told = STATX_ATTR_IMMUTABLE | STATX_ATTR_MOUNT_ROOT;
    if ((Info.stx_attributes_mask & Told) != Told ||
        (Info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0)
        return TModeAccess::Unknown;
    // A change of rights through another link, in another folder, would go
    // unseen by the watch on this one (door/RightsWatch.h).
    if (Info.stx_nlink != 1)
        return TModeAccess::Unknown;
    if ((Info.stx_attributes & STATX_ATTR_IMMUTABLE) != 0)
        return TModeAccess::Immutable;
    static const std::uint32_t NoUser = OverflowId("/proc/sys/kernel/overflowuid");
    static const std::uint32_t NoGroup = OverflowId("/proc/sys/kernel/overflowgid");
    if (Info.stx_uid == NoUser || Info.stx_gid == NoGroup)
        return TModeAccess::Unknown;

    // The rights the kernel gives with AT_EACCESS: the owner's bits for the
    // owner (ACLs never speak for the owner), then the override, which
    // lets a regular file be read and written whatever its mode.
    const bool Owner = Info.stx_uid == Me.User;
    if (Owner && (Info.stx_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR))
        return TModeAccess::May;
    if (Me.Override)
        return TModeAccess::May;
    // Anybody but the owner is judged by group bits and ACLs: asked.
    return Owner ? TModeAccess::Refused : TModeAccess::Unknown;
}

bool ModeAccessHoldsOn(const struct statfs& Info) {
    if ((Info.f_flags & FlagsValid) == 0 || (Info.f_flags & ReadOnlyMount) != 0)
        return false;
    return HasGenericRights(Info);
}

bool KeepsChangeTimeOn(const struct statfs& Info) {
    constexpr std::uint32_t Btrfs = 0x9123683E;
    return static_cast<std::uint32_t>(Info.f_type) == Btrfs || HasGenericRights(Info);
}

int AccessErrorOf(TModeAccess Answer) {
    switch (Answer) {
    case TModeAccess::May:
        return 0;
    case TModeAccess::Refused:
        return EACCES;
    case TModeAccess::Immutable:
        return EPERM;
    case TModeAccess::Unknown:
        break;
    }
    return -1;
}

bool ProcessRightsByMode() {
    static const bool ByMode = NoModuleJudgesAccess();
    return ByMode;
}
