#pragma once

// One listed file: its path, the name shown for it, a copy of its ID3v1
// record and the verdict on that record.

#include "ListedPath.h"
#include "door/TagReads.h"
#include "tags/TagFile.h"

#include <cstdint>
#include <string>
#include <string_view>

enum TMediaStatus : std::int32_t { msComplete = 0, msIncomplete = 1, msNoTag = 2 };

// The verdict on a record and the text the log shows for it. The text is one
// of a fixed set of literals, so it costs an entry nothing to hold.
struct TTagVerdict {
    TMediaStatus Status;
    std::string_view Text;
};
TTagVerdict JudgeTag(const TID3v1Tag& Tag);

class TMediaInfo {
public:
    // Loads the entry when Value differs from the current path, byte for
    // byte; the same path again does not read the file.
    void SetFileName(const std::string& Value);
    // Reloads from the file as it is now.
    void Refresh();
    // Whether loading reads the file at all (".wma" files are never read).
    bool ReadsTag() const { return ReadsTagAt(FPath.Name()); }
    // The same, for an entry that Path would make.
    static bool ReadsTagAt(std::string_view Path);
    // Loads the entry for Path as SetFileName would, with what a batch of
    // reads found (the record is ignored when ReadsTag() is false; the
    // identity of such a file comes from a look at it, not a read).
    void LoadWithTag(const TListedPath& Path, const TTagRead& Read);

    // The path as it was given, made when asked: a plan that needs it more
    // than once for a file keeps it.
    std::string FileName() const { return FPath.Str(); }
    const TListedPath& Path() const { return FPath; }
    // The file's name. Both views stay valid while the entry lives and its
    // path is unchanged.
    std::string_view DisplayName() const { return FPath.Name(); }
    TMediaStatus Status() const { return static_cast<TMediaStatus>(FStatus); }
    // The log's text for Status(); empty before the entry is loaded.
    std::string_view StatusText() const;
    // The record as read, its title, artist and album trimmed of blanks and
    // control bytes; made from End() when asked, not kept beside it.
    TID3v1Tag Tag() const;
    // The file as it was when the record was read (for a ".wma", when it
    // was listed): a change is made only while it is still that file.
    TFileIdentity Identity() const {
        return {FDevice, FInode, FSize, FModifiedSec, FModifiedNsec, FType};
    }
    // The file's last 128 bytes as the disk held them when Identity() was
    // taken, nothing trimmed (zero bytes for a file whose contents are never
    // read): what a write finds there while the file is unchanged.
    const TID3v1Tag& End() const { return FEnd; }
    // Why the file could not be read (errno), 0 when it was read or looked at.
    int ReadError() const { return FReadError; }
    // Whether the file may be written, as its look at it told when the tag
    // was read (Unknown where it could not tell for sure): a fact of the
    // load, as old as Identity().
    TModeAccess Access() const { return static_cast<TModeAccess>(FAccess); }

private:
    void LoadInfo();
    // What a look at a file whose contents are never read finds.
    static TTagRead LookAt(const std::string& Path);
    void Judge(const TTagRead& Read);

    // Entries are held by the hundred thousand: the path shares its folder's
    // part with its neighbours, the record is kept once, as the disk holds
    // it, the status text not at all; the identity is kept field by field
    // with the small ones packed together, so that an entry takes 184
    // bytes, one allocator block of 192. The file type bits (S_IFMT) fit
    // in 16 bits, every errno of Linux in 8 (the largest is 133), and the
    // status and the access answer in four bits each.
    TListedPath FPath;
    TID3v1Tag FEnd = EmptyID3v1Tag();
    std::uint64_t FDevice = 0;
    std::uint64_t FInode = 0;
    std::int64_t FSize = 0;
    std::int64_t FModifiedSec = 0;
    std::uint32_t FModifiedNsec = 0;
    std::uint16_t FType = 0;
    std::uint8_t FReadError = 0;
    std::uint8_t FStatus : 4 = msComplete;
    std::uint8_t FAccess : 4 = 0;
};
