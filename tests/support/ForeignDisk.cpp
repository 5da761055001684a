/*
 * Builds a disk image, formats it and mounts it through a user-space driver for the life of one
 * object. The constructor gives up quietly at the first step that fails and leaves FMounted false,
 * so a caller has to ask Mounted() before using the folder. FDevice is filled for exFAT alone; the
 * FAT32 driver is given the image itself. The destructor unmounts before it releases the loop
 * device.
 */
#include "ForeignDisk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

bool Run(const std::string& Command) {
    return std::system((Command + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace

TForeignDisk::TForeignDisk(const TTempDir& Dir, TForeignKind Kind)
    : FKind(Kind), FImage(Dir / "stick.img"), FFolder(Dir / "stick") {
    if (::geteuid() != 0)
        return;
    const std::string Make = Kind == TForeignKind::ExFat ? "mkfs.exfat '" + FImage + "'"
                                                         : "mkfs.vfat -F 32 '" + FImage + "'";
    if (!Run("truncate -s 40M '" + FImage + "'") || !Run(Make) ||
        !Run("mkdir -p '" + FFolder + "'"))
        return;
    if (Kind == TForeignKind::ExFat) {
        FILE* Loop = ::popen(("losetup -f --show '" + FImage + "' 2>/dev/null").c_str(), "r");
        char Device[64] = {};
        const bool Got = Loop && std::fgets(Device, sizeof Device, Loop);
        if (Loop)
            ::pclose(Loop);
        if (!Got)
            return;
        // losetup ends its answer with a newline: for "/dev/loop0\n" strcspn gives 10, and those
        // ten characters are kept.
        FDevice = std::string(Device, std::strcspn(Device, "\n"));
    }
    FMounted = Mount();
}

TForeignDisk::~TForeignDisk() {
    if (FMounted)
        Run("umount '" + FFolder + "'");
    if (!FDevice.empty())
        Run("losetup -d '" + FDevice + "'");
}

std::string TForeignDisk::Missing() const {
    return FKind == TForeignKind::ExFat
               ? "no exFAT disk (needs root, a loop device, exfatprogs and exfat-fuse)"
               : "no FAT32 disk (needs root, dosfstools and fusefat)";
}

bool TForeignDisk::Mount() {
    // fusefat writes only when told to.
    return FKind == TForeignKind::ExFat
               ? Run("mount.exfat-fuse '" + FDevice + "' '" + FFolder + "'")
               : Run("fusefat -o rw+ '" + FImage + "' '" + FFolder + "'");
}

bool TForeignDisk::Remount() {
    if (!FMounted)
        return false;
    FMounted = Run("umount '" + FFolder + "'") && Mount();
    return FMounted;
}
