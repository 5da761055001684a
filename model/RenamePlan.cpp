/*
 * Turns tags into new file names and carries the renames out. PlanRenames passes each entry in
 * list order through PlanOne, all sharing one TFolderView, so a later entry is checked against the
 * names that earlier ones gave up or took. ApplyRenamePlan then pairs step and entry by index, so
 * the list must not change order between the two calls.
 */
#include "RenamePlan.h"

#include "BatchJournal.h"
#include "FileAccess.h"
#include "FolderView.h"
#include "NamePatterns.h"
#include "PathRules.h"

#include <algorithm>
#include <climits>

namespace {


TRenameStep PlanOne(const TMediaInfo& Entry, int Pattern, TFolderView& Folders) {
    using enum TRenameAction;
    using enum TRenameReason;
    if (Entry.Status() == msNoTag)
        return {Fail, NoTag, {}};
    if (NamesNothing(Entry.Tag(), Pattern))
        return {Fail, EmptyName, {}};
    TRenameStep Step{Rename, None,
                     BuildRenamedPath(Entry.FileName(), BuildBaseName(Entry.Tag(), Pattern))};
    // Checked before the folder is asked, so an entry that keeps its path passes even if its file
    // is gone or its folder read-only.
    if (Step.NewPath == Entry.FileName()) {
        Step.Action = AlreadyNamed;
        return Step;
    }
    auto Refuse = [&Step](TRenameReason Why) {
        Step.Action = Fail;
        Step.Reason = Why;
        return Step;
    };
    TFolderView::TFolder& Folder = Folders.FolderOf(Entry.FileName());
    const std::string_view OldName = ExtractFileName(Entry.FileName());
    const std::string_view NewName = ExtractFileName(Step.NewPath);
    // PATH_MAX counts the closing null, so a path of exactly that many bytes is already too long.
    if (NewName.size() > Folder.NameMax || Step.NewPath.size() >= PATH_MAX)
        return Refuse(TooLong);
    if (!Folder.Listed)
        return Step; // nothing known: the rename call decides
    if (!Folder.Find(OldName))
        return Refuse(Vanished);
    // Per file the plan asks nothing: an immutable or append-only file,
    // which only root can make, is found out by the rename call.
    if (!Folder.Writable)
        return Refuse(NotAllowed);
    if (const TFolderView::TName* Target = Folder.Find(NewName)) {
        // Only the same name in other letters, where the folder ignores case,
        // may go onto the same file; another link of it is a taken name.
        if (Folder.Key(NewName) != Folder.Key(OldName))
            return Refuse(Target->FromBatch ? TakenInBatch : TakenOnDisk);
    }
    // Later entries meet this file under its new name. In a folder that could not be listed this
    // is not reached, so two steps there may plan the same name, and the rename call decides
    // between them.
    Folder.Move(OldName, NewName);
    return Step;
}

} // namespace

TRenamePlan PlanRenames(const TMediaInfoList& List, int Pattern) {
    TFolderView Folders;
    TRenamePlan Plan;
    Plan.reserve(static_cast<std::size_t>(List.Count()));
    for (std::int32_t I = 0; I < List.Count(); ++I)
        Plan.push_back(PlanOne(*List.GetItem(I), Pattern, Folders));
    return Plan;
}

TRenameRun ApplyRenamePlan(const TMediaInfoList& List, const TRenamePlan& Plan,
                           TBatchJournal& Journal, const std::function<void()>& Step) {
    TRenameRun Run;
    const std::int32_t Count = std::min(List.Count(), static_cast<std::int32_t>(Plan.size()));
    for (std::int32_t I = 0; I < Count; ++I) {
        const TMediaInfo& Entry = *List.GetItem(I);
        const TRenameStep& Planned = Plan[static_cast<std::size_t>(I)];
        switch (Planned.Action) {
        case TRenameAction::AlreadyNamed:
            Run.NewPaths.push_back(Planned.NewPath);
            ++Run.Renamed;
            break;
        case TRenameAction::Rename:
            if (RenameNoReplace(Entry.FileName(), Planned.NewPath)) {
                // Entered only once the rename has succeeded, so a refused one leaves nothing in
                // the journal.
                Journal.AddRename(Entry.FileName(), Planned.NewPath, Entry.Tag());
                Run.NewPaths.push_back(Planned.NewPath);
                ++Run.Renamed;
            } else {
                ++Run.Failed;
            }
            break;
        case TRenameAction::Fail:
            ++Run.Failed;
            break;
        }
        Step();
    }
    return Run;
}
