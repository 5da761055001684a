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

TTagStep PlanOne(const TMediaInfo& Entry, int Pattern, const TTagCodec& Codec, TDiskCheck Check,
                 TFolderView& Folders, TWritten& Written) {
    TTagStep Step;
    const std::vector<std::string> Pieces = SplitBaseName(BaseNameOf(Entry.DisplayName()));
    const TID3v1Tag Before = TagToEdit(Entry.Tag());
    Step.Tag = Before;
    switch (FillTagFromPieces(Step.Tag, Pieces, Pattern, Codec, &Step.Unstorable)) {
    case TFill::Misfit:
        Step.PieceCount = static_cast<std::uint8_t>(std::min<std::size_t>(Pieces.size(), 255));
        return Step;
    case TFill::Unstorable:
        Step.Action = TTagAction::Unstorable;
        return Step;
    case TFill::Filled:
        break;
    }
    const auto& Fields = NamePatterns().at(static_cast<std::size_t>(Pattern)).Fields;
    std::uint8_t Named = 0;
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        Named |= FieldBit(Fields[I]);
        if (Codec.Encode(Codec.Decode(Pieces[I])).Bytes.size() > sizeof Before.Title)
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

TTagPlan PlanTags(const TMediaInfoList& List, int Pattern, TDiskCheck Check, TPlanReach Reach) {
    TFolderView Folders;
    TWritten Written;
    const TTagCodec Codec = List.Codec();
    TTagPlan Plan;
    Plan.reserve(static_cast<std::size_t>(List.Count()));
    bool Stopped = false;
    for (std::int32_t I = 0; I < List.Count(); ++I) {
        // Past the file where the run will stop the disk is not asked; the
        // tags are still worked out, should that file be written after all.
        Plan.push_back(PlanOne(*List.GetItem(I), Pattern, Codec,
                               Stopped ? TDiskCheck::Skip : Check, Folders, Written));
        if (Stopped)
            Plan.back().Action = TTagAction::NotReached;
        Stopped = Stopped || (Plan.back().Action == TTagAction::Unwritable &&
                              Reach == TPlanReach::ToTheStop);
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

namespace {

// A write entered in the journal, and the file as it was worked out from:
// the write is made as entered only while the file is still so.
struct TEnteredWrite {
    std::size_t Index = 0;
    TFileIdentity Before;
    TID3v1Tag Tag = EmptyID3v1Tag();
};

TEnteredWrite EnterWrite(TBatchJournal& Journal, const std::string& Path,
                         const TFileIdentity& Before, const TID3v1Tag& End, const TID3v1Tag& Planned) {
    const bool EndsInTag = Before.Size >= static_cast<std::int64_t>(ID3v1TagSize) && IsID3v1Tag(End);
    const TID3v1Tag New = StampedID3v1Tag(TagForFile(End, EndsInTag, Planned));
    return {Journal.Enter(TJournalEntry::TagWrite(Path, Before, !EndsInTag, End, New)), Before, New};
}

} // namespace

TTagRun ApplyTagPlan(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                     const std::function<bool()>& Step) {
    TTagRun Run;
    const auto Count = static_cast<std::size_t>(
        std::min(List.Count(), static_cast<std::int32_t>(Plan.size())));
    auto EntryAt = [&List](std::size_t I) -> const TMediaInfo& {
        return *List.GetItem(static_cast<std::int32_t>(I));
    };
    std::vector<TEnteredWrite> Entered(Count);
    std::vector<bool> IsEntered(Count);
    // Enters the writes of entries From .. To - 1 and makes them durable:
    // each worked out from the end its file had when the list read it, or,
    // Fresh, from its end as it is now (a ".wma" is read here, for F7).
    auto Prepare = [&](std::size_t From, std::size_t To, bool Fresh) {
        for (std::size_t I = From; I < To; ++I) {
            if (!Plan[I].Fits)
                continue;
            const TMediaInfo& Entry = EntryAt(I);
            if (IsEntered[I])
                Journal.Withdraw(Entered[I].Index);
            if (Fresh || !Entry.ReadsTag()) {
                const TTagRead Now = ReadTagAndIdentity(Entry.FileName());
                Entered[I] = EnterWrite(Journal, Entry.FileName(), Now.Identity, Now.End, Plan[I].Tag);
            } else {
                Entered[I] =
                    EnterWrite(Journal, Entry.FileName(), Entry.Identity(), Entry.End(), Plan[I].Tag);
            }
            IsEntered[I] = true;
        }
        Journal.MakeDurable();
    };
    auto Stop = [&Run](const std::string& Path, std::string Error) {
        Run.StoppedAt = Path;
        Run.Error = std::move(Error);
        return Run;
    };
    TBatchChunks Chunks(4096);
    for (std::size_t First = 0; First < Count;) {
        const std::size_t End = std::min(Count, First + Chunks.Next());
        try {
            Prepare(First, End, false);
        } catch (const std::exception& Failure) {
            return Stop(EntryAt(First).FileName(), Failure.what());
        }
        for (std::size_t I = First; I < End; ++I) {
            const TMediaInfo& Entry = EntryAt(I);
            if (!Plan[I].Fits) {
                ++Run.Failed;
            } else {
                TTagWriter Writer;
                if (!Writer.OpenFile(Entry.FileName(), Entry.Identity(), TIdentityCheck::SameFile)) {
                    Journal.Settle(Entered[I].Index, false);
                    return Stop(Entry.FileName(), Writer.Error());
                }
                if (!Writer.Identity().Unchanged(Entered[I].Before)) {
                    // Written since it was read (listed twice, or another
                    // program): the rest of the chunk is read anew.
                    try {
                        Prepare(I, End, true);
                    } catch (const std::exception& Failure) {
                        Journal.Settle(Entered[I].Index, false);
                        return Stop(Entry.FileName(), Failure.what());
                    }
                    if (!Writer.Identity().Unchanged(Entered[I].Before)) {
                        Journal.Settle(Entered[I].Index, false);
                        return Stop(Entry.FileName(),
                                    WriteErrorText("\"" + Entry.FileName() + "\" changed while it was written"));
                    }
                }
                Writer.KnowEnd(IsEntered[I] ? Journal.Entry(Entered[I].Index).OldEnd : Entry.End());
                const TTagWriter::TOutcome Outcome = Writer.Write(Entered[I].Tag);
                if (Outcome != TTagWriter::TOutcome::Unknown)
                    Journal.Settle(Entered[I].Index, Outcome == TTagWriter::TOutcome::Written);
                if (Outcome != TTagWriter::TOutcome::Written)
                    return Stop(Entry.FileName(), Writer.Error());
                ++Run.Processed;
            }
            ++Run.Tried;
            if (!Step() && I + 1 < Count) {
                Run.Stopped = true;
                return Run;
            }
        }
        First = End;
    }
    return Run;
}
