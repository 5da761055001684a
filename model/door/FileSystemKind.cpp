#include "door/FileSystemKind.h"

#include "door/AccessByMode.h"
#include "door/FileHandle.h"
#include "door/RenameNoReplace.h"
#include "door/SystemCalls.h"

#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <array>
#include <fcntl.h>

namespace {

// The kernel's numbers for the family (linux/magic.h and the drivers').
constexpr std::array<std::uint32_t, 7> FamilyMagic = {
    0x4d44,     // msdos, vfat
    0x2011BAB0, // exfat
    0x5346544e, // ntfs
    0x7366746e, // ntfs3
    0x517B,     // smbfs
    0xFF534D42, // cifs
    0xFE534D42, // smb2, smb3
};
constexpr std::uint32_t FuseMagic = 0x65735546;

bool StartsWith(std::string_view Text, std::string_view Start) {
    return Text.substr(0, Start.size()) == Start;
}

// The file system type the mount table gives for Device, "" when none.
std::string MountedType(std::uint64_t Device) {
    TFileHandle Table;
    if (!Table.OpenForReading("/proc/self/mountinfo"))
        return {};
    std::string Text;
    char Chunk[16384];
    for (std::int64_t Got;
         (Got = Table.ReadAt(Chunk, sizeof Chunk, static_cast<std::int64_t>(Text.size()))) > 0;)
        Text.append(Chunk, static_cast<std::size_t>(Got));
    const std::string Wanted = std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
    // "36 35 98:0 /root /mnt/point options optional... - type source options"
    for (std::size_t Start = 0; Start < Text.size();) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        const std::string_view Line(Text.data() + Start, End - Start);
        Start = End + 1;
        const std::size_t Id = Line.find(' ', Line.find(' ') + 1);
        if (Id == std::string_view::npos || Line.substr(Id + 1, Wanted.size() + 1) != Wanted + " ")
            continue;
        const std::size_t Dash = Line.find(" - ");
        if (Dash == std::string_view::npos)
            continue;
        const std::string_view Rest = Line.substr(Dash + 3);
        return std::string(Rest.substr(0, Rest.find(' ')));
    }
    return {};
}

} // namespace

TNameRules NameRulesOfType(std::string_view Type) {
    for (std::string_view Family :
         {"vfat", "msdos", "fat", "exfat", "ntfs", "ntfs3", "cifs", "smb3", "smbfs", "fuseblk"})
        if (Type == Family)
            return TNameRules::CaseInsensitive;
    // A user-space driver names its kind after "fuse." ("fuse.exfat",
    // "fuse.fusefat", "fuse.ntfs-3g", "fuse.lowntfs-3g"); one that does not
    // say cannot be told, and FAT's rules cost other disks only a few
    // characters.
    if (Type == "fuse" || Type.empty())
        return TNameRules::CaseInsensitive;
    if (StartsWith(Type, "fuse.")) {
        const std::string_view Sub = Type.substr(5);
        for (std::string_view Family : {"fat", "ntfs", "msdos", "dos"})
            if (Sub.find(Family) != std::string_view::npos)
                return TNameRules::CaseInsensitive;
    }
    return TNameRules::Posix;
}

TNameRules NameRulesOf(const std::string& Folder, std::uint64_t Device, long* NameLength,
                       bool* RightsByMode) {
    struct statfs Info;
    if (NameLength)
        *NameLength = 0;
    if (RightsByMode)
        *RightsByMode = false;
    if (Door::StatFs(Folder.c_str(), Info) != 0)
        return TNameRules::Posix;
    if (NameLength)
        *NameLength = static_cast<long>(Info.f_namelen);
    if (RightsByMode)
        *RightsByMode = ModeAccessHoldsOn(Info);
    const auto Magic = static_cast<std::uint32_t>(Info.f_type);
    for (const std::uint32_t Family : FamilyMagic)
        if (Magic == Family)
            return TNameRules::CaseInsensitive;
    if (Magic == FuseMagic)
        return NameRulesOfType(MountedType(Device));
    return TNameRules::Posix;
}
