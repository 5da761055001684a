#pragma once

// Which family a folder's file system belongs to, as far as names go: the
// FAT, exFAT, NTFS and SMB family (USB sticks, music players, shared
// drives) refuses some characters in names and compares names without
// regard to letter case.

#include "door/RenameNoReplace.h"

#include <cstdint>
#include <string>
#include <string_view>

// Asked once per folder: statfs, and for a user-space (FUSE) file system,
// whose type the kernel does not tell, the mount table, by the folder's
// device. The user-space exFAT and NTFS drivers show there only as
// "fuseblk"; they count in the family. NameLength, when given, gets the
// longest name the file system takes, in bytes, from the same statfs (0
// when it fails); RightsByMode, when given, whether its files' rights are
// told by their looks (ModeAccessHoldsOn in door/AccessByMode.h; false when
// it fails).
TNameRules NameRulesOf(const std::string& Folder, std::uint64_t Device, long* NameLength = nullptr,
                       bool* RightsByMode = nullptr);

// The same, from a mount table's file system type ("vfat", "fuseblk",
// "fuse.sshfs"; "" when the table does not give it): for a test of the
// rule itself.
TNameRules NameRulesOfType(std::string_view Type);
