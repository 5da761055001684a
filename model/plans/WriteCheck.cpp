#include "plans/WriteCheck.h"

#include "names/PathRules.h"

#include <cerrno>

void TWriteCheck::Ask(TTagStep& Step, const TMediaInfo& Entry) {
    auto Block = [&Step](TWriteBlock Why, int Error = 0) {
        Step.Action = TTagAction::Unwritable;
        Step.Why = Why;
        Step.Error = Error;
    };
    // The listing tells for nothing what each name is now; a write must
    // meet the regular file that was read.
    const std::string Path = Entry.FileName();
    TFolderView::TFolder& Folder = FFolders.FolderOf(Path);
    TFolderView::TName* File = Folder.Listed ? Folder.Find(Entry.DisplayName()) : nullptr;
    if (Folder.Listed && !File)
        return Block(TWriteBlock::Refused, ENOENT);
    if (File && File->Type != DT_REG && File->Type != DT_LNK && File->Type != DT_UNKNOWN)
        return Block(TWriteBlock::NotRegular);
    if (File && File->Type == DT_REG && Folder.InodesTrusted &&
        (!Entry.Identity().Known() || File->Inode != Entry.Identity().Inode))
        return Block(TWriteBlock::Changed);
    // Write rights on the file itself: a read-only or immutable file stops
    // the run when its turn comes.
    if (!FFolders.MayWrite(Path, File))
        return Block(TWriteBlock::Refused, errno);
    // Which file it is, by a number that is its own: a user-space driver
    // may give every entry of a listing the same one.
    const TFileIdentity& Id = Entry.Identity();
    if (File && Folder.InodesTrusted ? !FWritten.insert({Folder.Device, File->Inode}).second
                                     : Id.Known() && !FWritten.insert({Id.Device, Id.Inode}).second)
        Step.Placing = TTagPlacing::Overwrite;
    // An appended tag may need a block more, which a full disk does not have.
    if (Step.Placing == TTagPlacing::Append &&
        !FFolders.TakeRoom(Path, Entry.Identity().Size, ID3v1TagSize))
        Block(TWriteBlock::DiskFull);
}
