#include "plans/WriteCheck.h"

#include "names/PathRules.h"

#include <algorithm>
#include <cerrno>

void TWriteCheck::Expect(const TMediaInfoList& List) {
    const auto Count = static_cast<std::size_t>(List.Count());
    List.RightsWatch().Update();
    FFolders.TrustLoadsBy(&List.RightsWatch());
    if (!FFacts) {
        FWritten.reserve(Count);
        return;
    }
    if (!FFacts->FListedTwice) {
        // Asked of the list once: each plan after it skips the set of every
        // file it writes, a million of them at a click.
        std::unordered_set<TFileId, TFileIdHash> Seen;
        Seen.reserve(Count);
        std::vector<TFileId> Twice;
        for (std::int32_t I = 0; I < List.Count(); ++I) {
            const TFileIdentity Id = List.GetItem(I)->Identity();
            if (Id.Known() && !Seen.insert({Id.Device, Id.Inode}).second)
                Twice.emplace_back(Id.Device, Id.Inode);
        }
        std::sort(Twice.begin(), Twice.end());
        Twice.erase(std::unique(Twice.begin(), Twice.end()), Twice.end());
        FFacts->FListedTwice = std::move(Twice);
    }
    FTwice = &*FFacts->FListedTwice;
}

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
    const auto File =
        Folder.Listed ? Folder.Find(Entry.DisplayName()) : std::optional<TFolderView::TName>();
    if (Folder.Listed && !File)
        return Block(TWriteBlock::Refused, ENOENT);
    if (File && File->Type != DT_REG && File->Type != DT_LNK && File->Type != DT_UNKNOWN)
        return Block(TWriteBlock::NotRegular);
    if (File && File->Type == DT_REG && Folder.InodesTrusted &&
        (!Entry.Identity().Known() || File->Inode != Entry.Identity().Inode))
        return Block(TWriteBlock::Changed);
    // Write rights on the file itself: a read-only or immutable file stops
    // the run when its turn comes. What the load told of the entry's file
    // answers for the file listed only where the listing shows that it is
    // that very file, not a link to one elsewhere.
    const bool ThatFile = File && File->Type == DT_REG && Folder.InodesTrusted &&
                          Folder.Device == Entry.Identity().Device;
    if (!FFolders.MayWrite(Path, Folder, File, ThatFile ? Entry.Access() : TModeAccess::Unknown))
        return Block(TWriteBlock::Refused, errno);
    // Which file it is, by a number that is its own: a user-space driver
    // may give every entry of a listing the same one. Only a file the list
    // holds twice can be met twice: a file met here is its entry's (else
    // it changed, above).
    const TFileIdentity& Id = Entry.Identity();
    const bool MetBefore =
        !FTwice || (Id.Known() && std::binary_search(FTwice->begin(), FTwice->end(),
                                                     TFileId{Id.Device, Id.Inode}));
    if (MetBefore && (File && Folder.InodesTrusted
                          ? !FWritten.insert({Folder.Device, File->Inode}).second
                          : Id.Known() && !FWritten.insert({Id.Device, Id.Inode}).second))
        Step.Placing = TTagPlacing::Overwrite;
    // An appended tag may need a block more, which a full disk does not have.
    if (Step.Placing == TTagPlacing::Append &&
        !FFolders.TakeRoom(Path, Entry.Identity().Size, ID3v1TagSize))
        Block(TWriteBlock::DiskFull);
}
