#include "plans/RenamePlan.h"

#include "codepage/Utf8Text.h"
#include "door/FileHandle.h"
#include "door/RenameNoReplace.h"
#include "door/SystemCalls.h"
#include "journal/BatchJournal.h"
#include "names/NamePatterns.h"
#include "names/PathRules.h"
#include "plans/FolderView.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <variant>

namespace {

// A name's length as its folder counts it: in bytes, and on the FAT family
// (FAT, exFAT, NTFS) in UTF-16 units, of which those disks take 255, so a
// name of 138 Cyrillic letters (276 bytes) fits there.
std::size_t NameLength(std::string_view Name, const TFolderView::TFolder& Folder) {
    return Folder.Rules == TNameRules::CaseInsensitive && IsValidUtf8(Name) ? Utf16Length(Name)
                                                                            : Name.size();
}

bool IsFileType(unsigned char Type) {
    // A link or an entry of unknown type may still be a regular file: the
    // rename's own check decides.
    return Type == DT_REG || Type == DT_LNK || Type == DT_UNKNOWN;
}

// The base name Entry gets by Form, or a step that tells why it gets none.
// RulesOf gives the naming rules of the file's folder; it is asked only
// once a name can be built, so that a file without one loads no folder.
template <class TRulesOf>
std::variant<std::string, TRenameStep> BaseNameBy(const TMediaInfo& Entry, const TNameForm& Form,
                                                  const TTagCodec& Codec, TRulesOf RulesOf) {
    using enum TRenameReason;
    TRenameStep Unnamed;
    if (Entry.Status() == msNoTag) {
        Unnamed.Reason = NoTag;
        if (Entry.ReadError() != 0 && Entry.ReadError() != EINVAL) {
            Unnamed.Reason = Unreadable;
            Unnamed.Error = Entry.ReadError();
        }
        return Unnamed;
    }
    const TID3v1Tag Tag = Entry.Tag();
    if (Form.IsCustom()) {
        TCustomFormat::TBuilt Built = Form.Format().Build(Tag, Codec, TNameRules::Posix);
        // No name starts or ends with a bare separator.
        if (Built.Missing) {
            Unnamed.Reason = FieldEmpty;
            Unnamed.Missing = *Built.Missing;
            return Unnamed;
        }
        if (const TNameRules Rules = RulesOf(); Rules != TNameRules::Posix)
            MakeNameSafe(Built.Name, Rules); // replaces more than the Posix rules, never less
        return std::move(Built.Name);
    }
    if (NamesNothing(Tag, Form.Pattern())) {
        Unnamed.Reason = EmptyName;
        return Unnamed;
    }
    return BuildBaseName(Tag, Form.Pattern(), RulesOf(), Codec);
}

TRenameStep PlanOne(const TMediaInfo& Entry, const TNameForm& Form, const TTagCodec& Codec,
                    TFolderView& Folders) {
    using enum TRenameAction;
    using enum TRenameReason;
    // Made only for a file that gets a name, as its folder is.
    std::string Path;
    TFolderView::TFolder* In = nullptr;
    auto Named = BaseNameBy(Entry, Form, Codec, [&] {
        Path = Entry.FileName();
        In = &Folders.FolderOf(Path);
        return In->Rules;
    });
    if (auto* Unnamed = std::get_if<TRenameStep>(&Named))
        return std::move(*Unnamed);
    TFolderView::TFolder& Folder = *In;
    TRenameStep Step;
    Step.Action = Rename;
    Step.Rules = Folder.Rules;
    Step.NewPath = BuildRenamedPath(Path, std::get<std::string>(Named));
    auto Refuse = [&Step](TRenameReason Why) {
        Step.Action = Fail;
        Step.Reason = Why;
        return Step;
    };
    const std::string_view OldName = Entry.DisplayName();
    const std::string_view NewName = ExtractFileName(Step.NewPath);
    std::optional<TFolderView::TName> Old;
    if (Folder.Listed) {
        Old = Folder.Find(OldName);
        // Not in the folder as the batch leaves it, yet still the file on
        // disk: an earlier row, the same file listed twice, renames it.
        if (!Old)
            return Refuse(IdentityAt(Path).SameFile(Entry.Identity()) ? ListedTwice : Vanished);
        // The listing tells for nothing what each name is now: what is no
        // longer a file, or no longer the file that was read, is not
        // renamed, nor counted as named so.
        if (!IsFileType(Old->Type))
            return Refuse(NotRegular);
        if (Old->Type == DT_REG && Folder.InodesTrusted && Old->Inode != Entry.Identity().Inode)
            return Refuse(Changed);
    }
    if (Step.NewPath == Path) {
        Step.Action = AlreadyNamed;
        return Step;
    }
    if (NameLength(NewName, Folder) > Folder.NameMax || Step.NewPath.size() >= PATH_MAX)
        return Refuse(TooLong);
    if (!Folder.Listed)
        return Step; // nothing known: the rename call decides
    // Per file the plan asks nothing more: an immutable or append-only file,
    // which only root can make, is found out by the rename call.
    if (!Folder.Writable)
        return Refuse(NotAllowed);
    if (const auto Target = Folder.Find(NewName)) {
        // Only the same name in other letters, where the folder ignores case,
        // may go onto the same file; another link of it is a taken name.
        std::string NewFolded, OldFolded;
        if (Folder.Key(NewName, NewFolded) != Folder.Key(OldName, OldFolded))
            return Refuse(Target->FromBatch ? TakenInBatch : TakenOnDisk);
    }
    Folder.Move(OldName, *Old, NewName);
    return Step;
}

// Whether Path still names the regular file Entry was read from, unchanged
// since: else its tag may be stale, or it is another file altogether.
bool StillTheFile(const TMediaInfo& Entry) {
    return Passes(IdentityAt(Entry.FileName()), Entry.Identity(), TIdentityCheck::Unchanged);
}

// Renames the file of Entry as Planned says. A rename call that fails is
// read back: the file may have moved all the same. One that succeeds is
// checked too: another program may have put another file under the old
// name between the look and the rename, and that file is put back at once
// (never over anything) and the rename counts as not made; Notice says so.
bool RenameOne(const TMediaInfo& Entry, const TRenameStep& Planned, std::string& Notice) {
    if (!StillTheFile(Entry))
        return false;
    const std::string From = Entry.FileName();
    if (!RenameNoReplace(From, Planned.NewPath, Planned.Rules)) {
        const int Error = errno;
        const bool Moved = Error != EEXIST &&
                           IdentityAt(Planned.NewPath).SameFile(Entry.Identity()) &&
                           !IdentityAt(From).SameFile(Entry.Identity());
        errno = Error;
        return Moved;
    }
    const TFileIdentity Moved = IdentityAt(Planned.NewPath);
    if (!Moved.Known() || Moved.SameFile(Entry.Identity()))
        return true; // or it cannot be looked at: as the call said
    Notice = "\"" + From + "\" was replaced by another file as it was renamed; ";
    if (RenameNoReplace(Planned.NewPath, From, Planned.Rules))
        Notice += "that file was put back";
    else
        Notice += "that file is now \"" + Planned.NewPath +
                  "\" and could not be put back: " + SystemErrorText(errno);
    return false;
}

} // namespace

std::string PlannedNameOf(const TMediaInfo& Entry, const TNameForm& Form, TNameRules Rules,
                          const TTagCodec& Codec) {
    auto Named = BaseNameBy(Entry, Form, Codec, [Rules] { return Rules; });
    if (const auto* Base = std::get_if<std::string>(&Named))
        return std::string(ExtractFileName(BuildRenamedPath(Entry.FileName(), *Base)));
    return {};
}

void PlanRenamesInto(const TMediaInfoList& List, const TNameForm& Form,
                     const std::function<void(TRenameStep&&)>& Take, const TGoOn& GoOn,
                     TDiskFacts* Facts) {
    TFolderView Folders(Facts);
    const TTagCodec Codec = List.Codec();
    for (std::int32_t I = 0; I < List.Count(); ++I) {
        Take(PlanOne(*List.GetItem(I), Form, Codec, Folders));
        if (!GoOn())
            break;
    }
}

TRenamePlan PlanRenames(const TMediaInfoList& List, const TNameForm& Form, const TGoOn& GoOn,
                        TDiskFacts* Facts) {
    TRenamePlan Plan;
    Plan.reserve(static_cast<std::size_t>(List.Count()));
    PlanRenamesInto(
        List, Form, [&Plan](TRenameStep&& Step) { Plan.push_back(std::move(Step)); }, GoOn, Facts);
    return Plan;
}

TRenameRun ApplyRenamePlan(const TMediaInfoList& List, const TRenamePlan& Plan,
                           TBatchJournal& Journal, const TGoOn& GoOn, const TProgress& Progress) {
    TRenameRun Run;
    const auto Count =
        static_cast<std::size_t>(std::min(List.Count(), static_cast<std::int32_t>(Plan.size())));
    auto Entry = [&List](std::size_t I) -> const TMediaInfo& {
        return *List.GetItem(static_cast<std::int32_t>(I));
    };
    std::vector<std::size_t> Entered(Count);
    TChunkWork Work;
    Work.Enter = [&](std::size_t From, std::size_t To) {
        for (std::size_t I = From; I < To; ++I)
            if (Plan[I].Action == TRenameAction::Rename)
                Entered[I] = Journal.Enter(TJournalEntry::Rename(
                    Entry(I).FileName(), Plan[I].NewPath, Entry(I).Identity(), Plan[I].Rules));
        Journal.MakeDurable();
    };
    Work.Act = [&](std::size_t I) {
        const TRenameStep& Planned = Plan[I];
        bool Renamed = false;
        switch (Planned.Action) {
        case TRenameAction::AlreadyNamed:
            Renamed = StillTheFile(Entry(I));
            break;
        case TRenameAction::Rename: {
            std::string Notice;
            Renamed = RenameOne(Entry(I), Planned, Notice);
            Journal.Settle(Entered[I], Renamed);
            if (!Notice.empty())
                Run.Notices.push_back(std::move(Notice));
            break;
        }
        case TRenameAction::Fail:
            break;
        }
        if (Renamed)
            Run.ListAfter.push_back(Planned.NewPath);
        ++(Renamed ? Run.Renamed : Run.Failed);
        ++Run.Tried;
        return true;
    };
    Work.Withdraw = [&](std::size_t From, std::size_t To) {
        for (std::size_t I = From; I < To; ++I)
            if (Plan[I].Action == TRenameAction::Rename)
                Journal.Withdraw(Entered[I]);
    };
    const TChunkedRun Ran = RunInChunks(Count, Work, GoOn, Progress);
    if (Ran.End == TChunkedRun::TEnd::NotEntered) {
        Run.StoppedAt = Entry(Ran.At).FileName();
        Run.Error = Ran.Error;
    }
    Run.Stopped = Ran.End == TChunkedRun::TEnd::Stopped;
    // The files not reached stay where they are.
    if (Ran.End != TChunkedRun::TEnd::Done)
        for (std::size_t I = Ran.At; I < Count; ++I)
            Run.ListAfter.push_back(Entry(I).FileName());
    return Run;
}
