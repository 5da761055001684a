#pragma once

// A disk as users carry their music on: an image of a FAT-family file
// system on a loop device, mounted through its user-space driver (exFAT
// with exfat-fuse, FAT32 with fusefat), as a USB stick or a player shows.
// Root only; a test skips with Missing() where it cannot be made.

#include "TestFiles.h"

#include <string>

enum class TForeignKind : std::uint8_t { ExFat, Fat32 };

class TForeignDisk {
public:
    TForeignDisk(const TTempDir& Dir, TForeignKind Kind);
    ~TForeignDisk();
    TForeignDisk(const TForeignDisk&) = delete;
    TForeignDisk& operator=(const TForeignDisk&) = delete;

    bool Mounted() const { return FMounted; }
    // What it takes, for a test's skip message.
    std::string Missing() const;
    const std::string& Path() const { return FFolder; }
    std::string operator/(const std::string& Name) const { return FFolder + "/" + Name; }
    // Unplugged and plugged in again: the driver numbers every file anew.
    bool Remount();

private:
    bool Mount();

    TForeignKind FKind;
    std::string FImage, FFolder, FDevice;
    bool FMounted = false;
};
