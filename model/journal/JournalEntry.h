#pragma once

// One change of a batch as the undo record keeps it: entered before the
// change is made, with all that is needed to tell from the disk alone
// whether the change is in effect, and to take it back.

#include "ID3v1Tag.h"
#include "door/FileIdentity.h"
#include "door/RenameNoReplace.h"

#include <cstdint>
#include <string>

// The batches of the window, and a Save of the tag editor (one file or
// several), which is journalled like them.
enum class TBatchKind : std::uint8_t { Rename = 1, Autoset = 2, TagsFromV2 = 3, SaveTag = 4 };

struct TJournalEntry {
    enum class TKind : std::uint8_t { Rename = 1, TagWrite = 2 };

    TKind Kind = TKind::Rename;
    std::string Path;    // renames: the old path; tag writes: the file
    std::string NewPath; // renames only
    // The file as the change found it: for a rename the file that is
    // moved, for a tag write the file before the write (its size too).
    TFileIdentity Identity;
    // How the folder compares names; CaseInsensitive is also the FAT family
    // (FAT, exFAT, NTFS), whose user-space drivers number files anew on each
    // mount: there a file is told by its size, time and the bytes written.
    TNameRules Rules = TNameRules::Posix;
    bool Appended = false;              // tag writes: after the last byte, else over the tag
    TID3v1Tag OldEnd = EmptyID3v1Tag(); // tag writes: the last 128 bytes before, from the disk
    TID3v1Tag NewTag = EmptyID3v1Tag(); // tag writes: the record written
    // Tag writes taken back: the time the write had left the file, which
    // Redo gives it again, so that a newer change made again after it finds
    // the file as it found it; -1 where it is not known.
    std::int64_t LeftSec = -1;
    std::uint32_t LeftNsec = 0;

    static TJournalEntry Rename(const std::string& From, const std::string& To,
                                const TFileIdentity& File, TNameRules Rules);
    static TJournalEntry TagWrite(const std::string& Path, const TFileIdentity& Before,
                                  bool Appended, const TID3v1Tag& OldEnd, const TID3v1Tag& NewTag,
                                  TNameRules Rules = TNameRules::Posix);
};

// What the disk holds against a change.
enum class TOnDisk : std::uint8_t {
    Changed,    // as the change left it
    AsBefore,   // as it was before the change (never made, or taken back)
    Torn,       // a tag write cut short: part old, part new
    Other,      // neither: replaced, changed since, or gone
    Unreadable, // could not be looked at (errno tells why)
};

TOnDisk ReadOnDisk(const TJournalEntry& Entry);

// Takes one change back while the disk holds it as Changed or Torn; a tag
// write's file gets back the time it had, so that an older change of it
// still finds it as that change left it. False,
// with the reason in Why ("changed since the batch", "its old name is
// taken", ...), when it cannot be.
bool TakeBack(const TJournalEntry& Entry, std::string& Why);
// The same where the disk was just read as Seen (ReadOnDisk), which a
// rename then need not read again.
bool TakeBack(const TJournalEntry& Entry, std::string& Why, TOnDisk Seen);
// Makes a change taken back again while the disk holds its file as the
// change found it (for a tag write: unchanged since, and ending as it did);
// a rename that catches another file is put back at once. False, with the
// reason in Why, when it cannot be.
bool MakeAgain(const TJournalEntry& Entry, std::string& Why);
