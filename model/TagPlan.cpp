#include "TagPlan.h"

#include "BatchJournal.h"
#include "FolderView.h"
#include "NamePatterns.h"
#include "PathRules.h"
#include "TagFile.h"

#include <algorithm>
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
    // Write rights on the file itself: a read-only or immutable file, or one
    // that is gone, stops the run when its turn comes.
    if (!Folders.MayWrite(Entry.FileName()))
        Step.Action = TTagAction::Unwritable;
    TFolderView::TFolder& Folder = Folders.FolderOf(Entry.FileName());
    if (const TFolderView::TName* File = Folder.Find(ExtractFileName(Entry.FileName()))) {
        if (!Written.insert({Folder.Device, File->Inode}).second)
            Step.Placing = TTagPlacing::Overwrite;
    }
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

TTagRun ApplyTagPlan(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                     const std::function<void()>& Step) {
    TTagRun Run;
    const std::int32_t Count = std::min(List.Count(), static_cast<std::int32_t>(Plan.size()));
    for (std::int32_t I = 0; I < Count; ++I) {
        const TMediaInfo& Entry = *List.GetItem(I);
        const TTagStep& Planned = Plan[static_cast<std::size_t>(I)];
        if (!Planned.Fits) {
            ++Run.Failed;
        } else {
            try {
                Journal.AddTagSave(Entry.FileName(), SaveID3v1Tag(Entry.FileName(), Planned.Tag),
                                   Planned.Tag);
            } catch (const std::exception& Failure) {
                Run.StoppedAt = Entry.FileName();
                Run.Error = Failure.what();
                return Run;
            }
            ++Run.Processed;
        }
        Step();
    }
    return Run;
}
