#include "TagPlan.h"

#include "BatchChunks.h"
#include "BatchJournal.h"
#include "FolderView.h"
#include "NamePatterns.h"
#include "PathRules.h"
#include "TagFile.h"
#include "TagWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_set>

namespace {

std::uint8_t FieldBit(TTagField Field) {
    switch (Field) {
    case TTagField::Title:
        return tfTitle;
    case TTagField::Artist:
        return tfArtist;
    case TTagField::Album:
        break;
    }
    return tfAlbum;
}

// The files this batch has written so far, by device and inode: a file
// listed twice, or under two links, has a tag by its second turn.
struct TFileId {
    std::uint64_t Device, Inode;
    bool operator==(const TFileId&) const = default;
};
struct TFileIdHash {
    std::size_t operator()(const TFileId& Id) const noexcept {
        return std::hash<std::uint64_t>{}(Id.Inode * 1000003u ^ Id.Device);
    }
};
using TWritten = std::unordered_set<TFileId, TFileIdHash>;

TTagStep PlanOne(const TMediaInfo& Entry, int Pattern, TDiskCheck Check, TFolderView& Folders,
                 TWritten& Written) {
    TTagStep Step;
    const std::vector<std::string> Pieces = SplitBaseName(BaseNameOf(Entry.DisplayName()));
    const TID3v1Tag Before = TagToEdit(Entry.Tag());
    Step.Tag = Before;
    if (!FillTagFromPieces(Step.Tag, Pieces, Pattern)) {
        Step.PieceCount = static_cast<std::uint8_t>(std::min<std::size_t>(Pieces.size(), 255));
        return Step;
    }
    const auto& Fields = NamePatterns().at(static_cast<std::size_t>(Pattern)).Fields;
    std::uint8_t Named = 0;
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        Named |= FieldBit(Fields[I]);
        if (Pieces[I].size() > sizeof Before.Title)
            Step.Shortened |= FieldBit(Fields[I]);
    }
    if (!(Named & tfTitle) && !TagFieldView(Before.Title).empty())
        Step.Emptied |= tfTitle;
    if (!(Named & tfArtist) && !TagFieldView(Before.Artist).empty())
        Step.Emptied |= tfArtist;
    if (!(Named & tfAlbum) && !TagFieldView(Before.Album).empty())
        Step.Emptied |= tfAlbum;
    Step.Fits = true;
    Step.Placing = IsID3v1Tag(Entry.Tag())                 ? TTagPlacing::Overwrite
                   : Entry.ReadsTag()                       ? TTagPlacing::Append
                                                            : TTagPlacing::AsTheFileEnds;
    Step.Action = TTagAction::Write;
    if (Check == TDiskCheck::Skip)
        return Step;
    auto Block = [&Step](TWriteBlock Why, int Error = 0) {
        Step.Action = TTagAction::Unwritable;
        Step.Why = Why;
        Step.Error = Error;
        return Step;
    };
    // The listing tells for nothing what each name is now; a write must
    // meet the regular file that was read.
    TFolderView::TFolder& Folder = Folders.FolderOf(Entry.FileName());
    const TFolderView::TName* File =
        Folder.Listed ? Folder.Find(ExtractFileName(Entry.FileName())) : nullptr;
    if (Folder.Listed && !File)
        return Block(TWriteBlock::Refused, ENOENT);
    if (File && File->Type != DT_REG && File->Type != DT_LNK && File->Type != DT_UNKNOWN)
        return Block(TWriteBlock::NotRegular);
    if (File && File->Type == DT_REG && Folder.InodesTrusted &&
        (!Entry.Identity().Known() || File->Inode != Entry.Identity().Inode))
        return Block(TWriteBlock::Changed);
    // Write rights on the file itself: a read-only or immutable file stops
    // the run when its turn comes.
    if (!Folders.MayWrite(Entry.FileName()))
        return Block(TWriteBlock::Refused, errno);
    if (File && !Written.insert({Folder.Device, File->Inode}).second)
        Step.Placing = TTagPlacing::Overwrite;
    // An appended tag may need a block more, which a full disk does not have.
    if (Step.Placing == TTagPlacing::Append &&
        !Folders.TakeRoom(Entry.FileName(), Entry.Identity().Size, ID3v1TagSize))
        return Block(TWriteBlock::DiskFull);
    return Step;
}

} // namespace

TTagPlan PlanTags(const TMediaInfoList& List, int Pattern, TDiskCheck Check) {
    TFolderView Folders;
    TWritten Written;
    TTagPlan Plan;
    Plan.reserve(static_cast<std::size_t>(List.Count()));
    bool Stopped = false;
    for (std::int32_t I = 0; I < List.Count(); ++I) {
        // Past the file where the run will stop the disk is not asked; the
        // tags are still worked out, should that file be written after all.
        Plan.push_back(PlanOne(*List.GetItem(I), Pattern, Stopped ? TDiskCheck::Skip : Check,
                               Folders, Written));
        if (Stopped)
            Plan.back().Action = TTagAction::NotReached;
        Stopped = Stopped || Plan.back().Action == TTagAction::Unwritable;
    }
    return Plan;
}

TID3v1Tag TagForFile(const TID3v1Tag& End, bool EndsInTag, const TID3v1Tag& Planned) {
    // A file without a tag has audio in its last bytes: its new tag starts
    // empty, with no genre.
    TID3v1Tag Tag = EndsInTag ? End : TagToEdit(EmptyID3v1Tag());
    std::memcpy(Tag.Title, Planned.Title, sizeof Tag.Title);
    std::memcpy(Tag.Artist, Planned.Artist, sizeof Tag.Artist);
    std::memcpy(Tag.Album, Planned.Album, sizeof Tag.Album);
    return Tag;
}

TTagRun ApplyTagPlan(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                     const std::function<bool()>& Step) {
    TTagRun Run;
    const auto Count = static_cast<std::size_t>(
        std::min(List.Count(), static_cast<std::int32_t>(Plan.size())));
    auto PathOf = [&List](std::size_t I) -> const std::string& {
        return List.GetItem(static_cast<std::int32_t>(I))->FileName();
    };
    struct TOpened {
        std::unique_ptr<TTagWriter> Writer;
        TID3v1Tag Tag;
        std::size_t Entered = 0;
    };
    // A chunk's files stay open from the read of their ends to their
    // writes: each is opened once, and a descriptor per file is all it holds.
    TBatchChunks Chunks(64);
    for (std::size_t First = 0; First < Count;) {
        std::size_t End = std::min(Count, First + Chunks.Next());
        std::vector<TOpened> Opened(End - First);
        std::size_t StopAt = End;
        std::string StopError;
        std::unordered_set<TFileId, TFileIdHash> InChunk;
        for (std::size_t I = First; I < End; ++I) {
            if (!Plan[I].Fits)
                continue;
            const TMediaInfo& Entry = *List.GetItem(static_cast<std::int32_t>(I));
            auto Writer = std::make_unique<TTagWriter>();
            if (!Writer->Open(Entry.FileName(), Entry.Identity(), TIdentityCheck::SameFile)) {
                StopAt = I;
                StopError = Writer->Error();
                break;
            }
            // The same file again (listed twice, or under two links): it is
            // read anew once this chunk has written it.
            if (!InChunk.insert({Writer->Identity().Device, Writer->Identity().Inode}).second) {
                End = StopAt = I;
                break;
            }
            const TID3v1Tag New = StampedID3v1Tag(
                TagForFile(Writer->End(), Writer->EndsInTag(), Plan[I].Tag));
            const std::size_t Entered = Journal.Enter(TJournalEntry::TagWrite(
                Entry.FileName(), Writer->Identity(), !Writer->EndsInTag(), Writer->End(), New));
            Opened[I - First] = {std::move(Writer), New, Entered};
        }
        try {
            Journal.MakeDurable();
        } catch (const std::exception& Failure) {
            Run.StoppedAt = PathOf(First);
            Run.Error = Failure.what();
            return Run;
        }
        for (std::size_t I = First; I < StopAt; ++I) {
            if (!Plan[I].Fits) {
                ++Run.Failed;
            } else {
                TOpened& File = Opened[I - First];
                const TTagWriter::TOutcome Outcome =
                    File.Writer->StillAsOpened() ? File.Writer->Write(File.Tag)
                                                 : TTagWriter::TOutcome::NotWritten;
                if (Outcome != TTagWriter::TOutcome::Unknown)
                    Journal.Settle(File.Entered, Outcome == TTagWriter::TOutcome::Written);
                if (Outcome != TTagWriter::TOutcome::Written) {
                    Run.StoppedAt = PathOf(I);
                    Run.Error = File.Writer->Error();
                    return Run;
                }
                ++Run.Processed;
            }
            ++Run.Tried;
            if (!Step() && I + 1 < Count) {
                Run.Stopped = true;
                return Run;
            }
        }
        if (StopAt < End) {
            Run.StoppedAt = PathOf(StopAt);
            Run.Error = StopError;
            return Run;
        }
        First = End;
    }
    return Run;
}
