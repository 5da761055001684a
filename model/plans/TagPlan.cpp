#include "plans/TagPlan.h"

#include "door/SystemCalls.h"

#include "door/FileSystemKind.h"
#include "journal/BatchJournal.h"
#include "names/NamePatterns.h"
#include "names/PathRules.h"
#include "plans/WriteCheck.h"
#include "tags/Genres.h"
#include "tags/TagFile.h"
#include "tags/TagWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unordered_map>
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

std::uint8_t FieldBit(TFormatField Field) {
    switch (Field) {
    case TFormatField::Title:
        return tfTitle;
    case TFormatField::Artist:
        return tfArtist;
    case TFormatField::Album:
        return tfAlbum;
    case TFormatField::Year:
        return tfYear;
    case TFormatField::Track:
        return tfTrack;
    case TFormatField::Genre:
        return tfGenre;
    case TFormatField::Comment:
        break;
    }
    return tfComment;
}

// Bits 1 << field of a format's fields as the bits of a step's sets.
std::uint8_t StepBits(std::uint8_t FormatBits) {
    std::uint8_t Bits = 0;
    for (std::size_t I = 0; I < FormatFieldCount; ++I)
        if (FormatBits >> I & 1)
            Bits |= FieldBit(static_cast<TFormatField>(I));
    return Bits;
}

// The fields a name gives by the user's format; the fields it does not
// name keep the bytes the file holds.
TTagStep PlanByFormat(const TMediaInfo& Entry, const TCustomFormat& Format,
                      const TTagCodec& Codec) {
    TTagStep Step;
    const TID3v1Tag Before = TagToEdit(Entry.Tag());
    Step.Tag = Before;
    const auto Values = Format.Read(Codec.Decode(BaseNameOf(Entry.DisplayName())));
    if (!Values)
        return Step;
    std::uint8_t Cut = 0, Utf8 = 0;
    const TFill Fill = FillFromValues(Step.Tag, *Values, Codec, &Step.Unstorable, &Cut, &Utf8);
    if (Fill != TFill::Filled) {
        Step.Action = TTagAction::Unstorable;
        Step.ReadsBack = Fill == TFill::ReadsBack;
        return Step;
    }
    std::uint8_t Named = 0;
    for (std::size_t I = 0; I < FormatFieldCount; ++I)
        if ((*Values)[I])
            Named |= static_cast<std::uint8_t>(1 << I);
    Step.Sets = StepBits(Named);
    Step.Shortened = StepBits(Cut);
    Step.AsUtf8 = StepBits(Utf8);
    Step.Fits = true;
    Step.Placing = PlacingOf(Entry);
    Step.Action = TTagAction::Write;
    return Step;
}

TTagStep PlanOne(const TMediaInfo& Entry, int Pattern, const TTagCodec& Codec) {
    TTagStep Step;
    const std::vector<std::string> Pieces = SplitBaseName(BaseNameOf(Entry.DisplayName()));
    const TID3v1Tag Before = TagToEdit(Entry.Tag());
    Step.Tag = Before;
    std::uint8_t CutPieces = 0, Utf8Pieces = 0;
    const TFill Fill = FillTagFromPieces(Step.Tag, Pieces, Pattern, Codec, &Step.Unstorable,
                                         &CutPieces, &Utf8Pieces);
    switch (Fill) {
    case TFill::Misfit:
        Step.PieceCount = static_cast<std::uint8_t>(std::min<std::size_t>(Pieces.size(), 255));
        return Step;
    case TFill::Unstorable:
    case TFill::ReadsBack:
        Step.Action = TTagAction::Unstorable;
        Step.ReadsBack = Fill == TFill::ReadsBack;
        return Step;
    case TFill::Filled:
        break;
    }
    const auto& Fields = NamePatterns().at(static_cast<std::size_t>(Pattern)).Fields;
    std::uint8_t Named = 0;
    for (std::size_t I = 0; I < Fields.size(); ++I) {
        Named |= FieldBit(Fields[I]);
        if (CutPieces >> I & 1)
            Step.Shortened |= FieldBit(Fields[I]);
        if (Utf8Pieces >> I & 1)
            Step.AsUtf8 |= FieldBit(Fields[I]);
    }
    if (!(Named & tfTitle) && !TagFieldView(Before.Title).empty())
        Step.Emptied |= tfTitle;
    if (!(Named & tfArtist) && !TagFieldView(Before.Artist).empty())
        Step.Emptied |= tfArtist;
    if (!(Named & tfAlbum) && !TagFieldView(Before.Album).empty())
        Step.Emptied |= tfAlbum;
    Step.Fits = true;
    Step.Placing = PlacingOf(Entry);
    Step.Action = TTagAction::Write;
    return Step;
}

} // namespace

TTagPlacing PlacingOf(const TMediaInfo& Entry) {
    // As the write decides it (EnterWrite): by the file's end, not by the
    // record the list shows. A file shorter than a tag that starts with
    // "TAG" shows as tagged, yet cannot end in a tag: its record is added.
    if (!Entry.ReadsTag())
        return TTagPlacing::AsTheFileEnds;
    return EndsInID3v1Tag(Entry.Identity().Size, Entry.End()) ? TTagPlacing::Overwrite
                                                              : TTagPlacing::Append;
}

void PlanWritesInto(const TMediaInfoList& List, TDiskCheck Check, TPlanReach Reach,
                    const std::function<TTagStep(const TMediaInfo&)>& Make,
                    const std::function<void(TTagStep&&)>& Take, const TGoOn& GoOn,
                    TDiskFacts* Facts) {
    TWriteCheck Disk(Facts);
    if (Check == TDiskCheck::Ask)
        Disk.Expect(List);
    bool Stopped = false;
    for (std::int32_t I = 0; I < List.Count(); ++I) {
        const TMediaInfo& Entry = *List.GetItem(I);
        TTagStep Planned = Make(Entry);
        // Past the file where the run will stop the disk is not asked; the
        // tags are still worked out, should that file be written after all.
        if (Stopped)
            Planned.Action = TTagAction::NotReached;
        else if (Planned.Action == TTagAction::Write && Check == TDiskCheck::Ask)
            Disk.Ask(Planned, Entry);
        Stopped =
            Stopped || (Planned.Action == TTagAction::Unwritable && Reach == TPlanReach::ToTheStop);
        Take(std::move(Planned));
        if (!GoOn())
            break;
    }
}

TTagPlan PlanWrites(const TMediaInfoList& List, TDiskCheck Check, TPlanReach Reach,
                    const std::function<TTagStep(const TMediaInfo&)>& Make, const TGoOn& GoOn,
                    TDiskFacts* Facts) {
    TTagPlan Plan;
    Plan.reserve(static_cast<std::size_t>(List.Count()));
    PlanWritesInto(
        List, Check, Reach, Make, [&Plan](TTagStep&& Step) { Plan.push_back(std::move(Step)); },
        GoOn, Facts);
    return Plan;
}

TTagStep TagStepOf(const TMediaInfo& Entry, const TNameForm& Form, const TTagCodec& Codec) {
    return Form.IsCustom() ? PlanByFormat(Entry, Form.Format(), Codec)
                           : PlanOne(Entry, Form.Pattern(), Codec);
}

TTagPlan PlanTags(const TMediaInfoList& List, const TNameForm& Form, TDiskCheck Check,
                  TPlanReach Reach, const TGoOn& GoOn, TDiskFacts* Facts) {
    const TTagCodec Codec = List.Codec();
    return PlanWrites(
        List, Check, Reach, [&](const TMediaInfo& Entry) { return TagStepOf(Entry, Form, Codec); },
        GoOn, Facts);
}

TID3v1Tag TagForFile(const TID3v1Tag& End, bool EndsInTag, const TID3v1Tag& Planned, bool Whole,
                     std::uint8_t Sets) {
    if (Whole)
        return Planned;
    // A file without a tag has audio in its last bytes: its new tag starts
    // empty, with no genre.
    TID3v1Tag Tag = EndsInTag ? End : TagToEdit(EmptyID3v1Tag());
    auto Take = [Sets](std::uint8_t Bit, char* Into, const char* From, std::size_t Size) {
        if (Sets & Bit)
            std::memcpy(Into, From, Size);
    };
    Take(tfTitle, Tag.Title, Planned.Title, sizeof Tag.Title);
    Take(tfArtist, Tag.Artist, Planned.Artist, sizeof Tag.Artist);
    Take(tfAlbum, Tag.Album, Planned.Album, sizeof Tag.Album);
    Take(tfYear, Tag.Year, Planned.Year, sizeof Tag.Year);
    if (Sets & tfComment) {
        // A track the file has now keeps its place, unless one is set.
        const bool KeepTrack = !(Sets & tfTrack) && TrackOf(Tag) > 0;
        std::memcpy(Tag.Comment, Planned.Comment, KeepTrack ? 28 : sizeof Tag.Comment);
    }
    if (Sets & tfTrack) {
        if (!(Sets & tfComment))
            CutCommentForTrack(Tag.Comment);
        Tag.Comment[28] = '\0';
        Tag.Comment[29] = Planned.Comment[29];
    }
    if (Sets & tfGenre)
        Tag.Genre = Planned.Genre;
    return Tag;
}

namespace {

// A write worked out from the file as it was (Before, its end End), entered
// in the journal unless the file already holds the record.
struct TEnteredWrite {
    std::size_t Index = 0;
    bool Entered = false;
    bool AlreadySo = false;
    TFileIdentity Before;
    TID3v1Tag End = EmptyID3v1Tag();
    TID3v1Tag Tag = EmptyID3v1Tag();
};

TEnteredWrite EnterWrite(TBatchJournal& Journal, const std::string& Path,
                         const TFileIdentity& Before, const TID3v1Tag& End, const TTagStep& Planned,
                         TNameRules Rules) {
    const bool EndsInTag = EndsInID3v1Tag(Before.Size, End);
    TEnteredWrite Write;
    Write.Before = Before;
    Write.End = End;
    Write.Tag =
        StampedID3v1Tag(TagForFile(End, EndsInTag, Planned.Tag, Planned.Whole, Planned.Sets));
    // A whole record the file holds already is left as it is.
    Write.AlreadySo =
        Planned.Whole && EndsInTag && std::memcmp(&End, &Write.Tag, ID3v1TagSize) == 0;
    if (!Write.AlreadySo) {
        Write.Index =
            Journal.Enter(TJournalEntry::TagWrite(Path, Before, !EndsInTag, End, Write.Tag, Rules));
        Write.Entered = true;
    }
    return Write;
}

} // namespace

void CountUtf8Fields(const TTagStep& Step, TTagRun& Into) {
    const std::pair<std::uint8_t, std::string_view> Fields[] = {
        {tfTitle, TagFieldView(Step.Tag.Title)},
        {tfArtist, TagFieldView(Step.Tag.Artist)},
        {tfAlbum, TagFieldView(Step.Tag.Album)},
        {tfComment, TagFieldView(Step.Tag.Comment)}};
    for (const auto& [Bit, Text] : Fields)
        if (Step.AsUtf8 & Bit) {
            ++Into.FieldsAsUtf8;
            if (Into.Utf8Texts.size() < 100)
                Into.Utf8Texts.emplace_back(Text);
        }
}

TTagRun ApplyTagPlan(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                     const TGoOn& GoOn, const TProgress& Progress) {
    return ApplyTagPlanWith(List, Plan, Journal, GoOn, Progress, {});
}

TTagRun ApplyTagPlanWith(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                         const TGoOn& GoOn, const TProgress& Progress, TTagRunRules Rules) {
    TTagRun Run;
    const auto Count =
        static_cast<std::size_t>(std::min(List.Count(), static_cast<std::int32_t>(Plan.size())));
    auto EntryAt = [&List](std::size_t I) -> const TMediaInfo& {
        return *List.GetItem(static_cast<std::int32_t>(I));
    };
    std::vector<TEnteredWrite> Entered(Count);
    // The family of each disk, asked once a disk: the undo record tells a
    // file on the FAT family by what it holds, not by its inode number.
    std::unordered_map<std::uint64_t, TNameRules> RulesByDevice;
    auto RulesOf = [&RulesByDevice](const TMediaInfo& Entry) {
        const std::uint64_t Device = Entry.Identity().Device;
        const auto [It, New] = RulesByDevice.try_emplace(Device, TNameRules::Posix);
        if (New && Entry.Identity().Known())
            It->second = NameRulesOf(FolderPart(Entry.Path().FolderPrefix()), Device);
        return It->second;
    };
    // A file whose end could not be read has no write entered: nothing is
    // written to it, since its old end could not be given back.
    std::vector<int> ReadErrors(Count);
    // Enters the writes of entries From .. To - 1 and makes them durable:
    // each worked out from the end its file had when the list read it, or,
    // Fresh, from its end as it is now (a ".wma" is read here, for F7).
    auto Prepare = [&](std::size_t From, std::size_t To, bool Fresh) {
        for (std::size_t I = From; I < To; ++I) {
            if (!Plan[I].Fits)
                continue;
            const TMediaInfo& Entry = EntryAt(I);
            if (Entered[I].Entered)
                Journal.Withdraw(Entered[I].Index);
            const std::string Path = Entry.FileName();
            if (Fresh || !Entry.ReadsTag()) {
                const TTagRead Now = ReadTagAndIdentity(Path);
                ReadErrors[I] = Now.Error;
                Entered[I] = Now.Error != 0 ? TEnteredWrite{}
                                            : EnterWrite(Journal, Path, Now.Identity, Now.End,
                                                         Plan[I], RulesOf(Entry));
            } else {
                Entered[I] = EnterWrite(Journal, Path, Entry.Identity(), Entry.End(), Plan[I],
                                        RulesOf(Entry));
            }
        }
        Journal.MakeDurable();
    };
    // The writes entered ahead of a stop were never tried: Undo then has
    // nothing to say about those files.
    auto WithdrawAhead = [&](std::size_t From, std::size_t To) {
        for (std::size_t I = From; I < To; ++I)
            if (Entered[I].Entered)
                Journal.Withdraw(Entered[I].Index);
    };
    auto Settle = [&Journal](const TEnteredWrite& Write, bool Made) {
        if (Write.Entered)
            Journal.Settle(Write.Index, Made);
    };
    // The end of the chunk in hand, for a write that fails.
    std::size_t ChunkEnd = 0;
    auto Stop = [&](std::size_t I, std::string Error, bool Ahead = true) {
        if (Ahead && !Rules.GoOnPastFailures)
            WithdrawAhead(I + 1, ChunkEnd);
        Run.StoppedAt = EntryAt(I).FileName();
        Run.Error = std::move(Error);
        return false;
    };
    // Another program changed the file while entry I's record was written:
    // its entry is withdrawn, so that Undo never takes back that program's
    // work, and where the record ended the file after that program's bytes,
    // those 128 bytes alone are entered anew as the change made.
    auto Reland = [&](std::size_t I, const TTagWriter& Writer) {
        if (!Entered[I].Entered)
            return;
        Journal.Withdraw(Entered[I].Index);
        if (Writer.LandedAt() < 0)
            return;
        TFileIdentity Landed = Writer.Identity();
        Landed.Size = Writer.LandedAt();
        try {
            const std::size_t Index = Journal.Enter(
                TJournalEntry::TagWrite(EntryAt(I).FileName(), Landed, true, Writer.LandedAfter(),
                                        Entered[I].Tag, RulesOf(EntryAt(I))));
            Journal.MakeDurable();
            Journal.Settle(Index, true);
        } catch (const std::exception&) {
            // Unrecorded, it is not offered to Undo; the run stops at it.
        }
    };
    // Writes entry I's tag, true when it went on: the file checked to be the
    // file listed, and read anew when it was written since. EndChanged is
    // set when the write found the file's end other than it was read.
    auto WriteOnce = [&](std::size_t I, bool& EndChanged) {
        const TMediaInfo& Entry = EntryAt(I);
        const std::string Path = Entry.FileName();
        TTagWriter Writer;
        const bool Opened = Rules.OnlyUnchanged
                                ? Writer.OpenFile(Path, Entry.Identity(), TIdentityCheck::Unchanged,
                                                  "changed on disk since it was opened")
                                : Writer.OpenFile(Path, Entry.Identity(), TIdentityCheck::SameFile);
        if (!Opened) {
            Settle(Entered[I], false);
            if (Writer.OpenError() != 0)
                Run.Reason = SystemErrorText(Writer.OpenError());
            return Stop(I, Writer.Error());
        }
        if (!Writer.Identity().Unchanged(Entered[I].Before)) {
            // Written since it was read (listed twice, or another program):
            // the rest of the chunk is read anew.
            try {
                Prepare(I, ChunkEnd, true);
            } catch (const std::exception& Failure) {
                Settle(Entered[I], false);
                return Stop(I, Failure.what(), false);
            }
            if (ReadErrors[I] != 0)
                return Stop(I, WriteErrorText(ReadErrors[I] == EINVAL
                                                  ? "\"" + Path + "\" is not a regular file"
                                                  : SystemFailureText(Path, ReadErrors[I])));
            if (!Writer.Identity().Unchanged(Entered[I].Before)) {
                Settle(Entered[I], false);
                return Stop(I, WriteErrorText("\"" + Path + "\" changed while it was written"));
            }
        }
        if (Entered[I].AlreadySo)
            return true;
        Writer.KnowEnd(Entered[I].End);
        const TTagWriter::TOutcome Outcome = Writer.Write(Entered[I].Tag);
        EndChanged = Writer.EndChanged();
        switch (Outcome) {
        case TTagWriter::TOutcome::Written:
        case TTagWriter::TOutcome::NotWritten:
            Settle(Entered[I], Outcome == TTagWriter::TOutcome::Written);
            break;
        case TTagWriter::TOutcome::Unknown:
            if (Entered[I].Entered)
                Journal.SettleAsTheDiskHolds(Entered[I].Index);
            break;
        case TTagWriter::TOutcome::Changed:
            Reland(I, Writer);
            break;
        }
        return Outcome == TTagWriter::TOutcome::Written || EndChanged || Stop(I, Writer.Error());
    };
    // The end is read at the moment of writing, always: where it is not what
    // the list read (another program wrote the file in the same second of a
    // FAT or exFAT disk's coarse clock, or in the gap), the tag is worked
    // out anew from the end as it is then, once.
    auto Write = [&](std::size_t I) {
        bool EndChanged = false;
        if (!WriteOnce(I, EndChanged))
            return false;
        if (!EndChanged)
            return true;
        try {
            Prepare(I, ChunkEnd, true);
        } catch (const std::exception& Failure) {
            return Stop(I, Failure.what(), false);
        }
        if (ReadErrors[I] != 0)
            return Stop(I, WriteErrorText(SystemFailureText(EntryAt(I).FileName(), ReadErrors[I])));
        return WriteOnce(I, EndChanged) &&
               (!EndChanged || Stop(I, WriteErrorText("\"" + EntryAt(I).FileName() +
                                                      "\" changed while it was written")));
    };
    TChunkWork Work;
    Work.Enter = [&](std::size_t From, std::size_t To) {
        ChunkEnd = To;
        Prepare(From, To, false);
    };
    Work.Act = [&](std::size_t I) {
        if (!Plan[I].Fits) {
            ++Run.Failed;
            Run.NoSource += Plan[I].Action == TTagAction::NoSource;
        } else if (Write(I)) {
            ++Run.Processed;
            CountUtf8Fields(Plan[I], Run);
        } else if (Rules.GoOnPastFailures && !Run.Error.empty()) {
            ++Run.Failed;
            if (!Run.Reason.empty())
                Run.Error += ": " + Run.Reason;
            Run.Failures.emplace_back(std::move(Run.StoppedAt), std::move(Run.Error));
            Run.StoppedAt.clear();
            Run.Error.clear();
            Run.Reason.clear();
        } else {
            return false;
        }
        ++Run.Tried;
        return true;
    };
    Work.Withdraw = WithdrawAhead;
    const TChunkedRun Ran = RunInChunks(Count, Work, GoOn, Progress);
    if (Ran.End == TChunkedRun::TEnd::NotEntered) {
        Run.StoppedAt = EntryAt(Ran.At).FileName();
        Run.Error = Ran.Error;
    }
    Run.Stopped = Ran.End == TChunkedRun::TEnd::Stopped;
    return Run;
}
