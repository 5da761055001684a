/*
 * Makes the plan of a batch method over the listed files, keeps it, and tells it again row by row
 * or as the log's summary. Plan() replaces the state in one stroke through its Show step, and the
 * row methods read that state. A row goes through Valid() first, then through Planned(), which
 * leads from the row in view to the row as planned, since Follow() may have recorded a new order
 * in between. The list entry, by contrast, is looked up by the row in view, because the list
 * itself is already in the new order. After Clear(), or with a refused format, no row is valid and
 * the row methods give neutral answers.
 */
#include "batch/BatchPreview.h"

#include "MediaInfoUtil.h"
#include "batch/BatchReport.h"
#include "busy/BusyCommand.h"
#include "door/SystemCalls.h"
#include "names/NamePatterns.h"
#include "names/PathRules.h"
#include "plans/TagsFromV2Plan.h"
#include "tags/Genres.h"
#include "text/DisplayText.h"

#include <QScopeGuard>

#include <algorithm>
#include <map>

namespace {

// The switch has no default, so a compiler can point out an action added later without a case;
// Fail leaves the switch and shares the return at the end.
TVerdict Verdict(TRenameAction Action) {
    switch (Action) {
    case TRenameAction::Rename:
        return TVerdict::Change;
    case TRenameAction::AlreadyNamed:
        return TVerdict::Unchanged;
    case TRenameAction::Fail:
        break;
    }
    return TVerdict::Fail;
}

// NotReached counts as Unchanged, because nothing is written to a file behind the one where the
// run stops. FailingRows() can't rely on that verdict and looks at the actions themselves.
TVerdict Verdict(TTagAction Action) {
    switch (Action) {
    case TTagAction::Write:
        return TVerdict::Change;
    case TTagAction::NotReached:
    case TTagAction::Unchanged:
        return TVerdict::Unchanged;
    case TTagAction::Misfit:
    case TTagAction::Unstorable:
    case TTagAction::NoSource:
    case TTagAction::Unwritable:
        break;
    }
    return TVerdict::Fail;
}

// Gives an empty string for TRenameReason::None. The new name is worked out first because three of
// the reasons quote it, and only its last path part is shown.
QString RenameReasonText(const TRenameStep& Step) {
    const QString Name = NameToDisplay(ExtractFileName(Step.NewPath));
    switch (Step.Reason) {
    case TRenameReason::NoTag:
        return "no tag";
    case TRenameReason::Unreadable:
        // The system's error text comes in the encoding of the locale, not in UTF-8, unlike the
        // field names below.
        return "cannot be read: " + QString::fromLocal8Bit(SystemErrorText(Step.Error));
    case TRenameReason::NotRegular:
        return "not a regular file";
    case TRenameReason::Changed:
        return "changed since it was listed";
    case TRenameReason::EmptyName:
        return "empty name";
    case TRenameReason::FieldEmpty:
        return QString("no ") + QString::fromUtf8(FormatFieldName(Step.Missing));
    case TRenameReason::Vanished:
        return "file gone";
    case TRenameReason::ListedTwice:
        return "listed twice";
    case TRenameReason::TooLong:
        return "name too long: " + Name;
    case TRenameReason::NotAllowed:
        return "may not be renamed";
    case TRenameReason::TakenOnDisk:
        return "name taken: " + Name;
    case TRenameReason::TakenInBatch:
        return "name taken in this batch: " + Name;
    case TRenameReason::None:
        break;
    }
    return {};
}

QString RenameDetail(const TRenameStep& Step) {
    switch (Step.Action) {
    case TRenameAction::Rename:
        return NameToDisplay(ExtractFileName(Step.NewPath));
    case TRenameAction::AlreadyNamed:
        return "already named so";
    case TRenameAction::Fail:
        break;
    }
    return RenameReasonText(Step);
}

// The summary line of each reason, in the order the log gives them.
const char* RenameReasonLine(TRenameReason Reason) {
    switch (Reason) {
    case TRenameReason::NoTag:
        return "files have no tag";
    case TRenameReason::Unreadable:
        return "files cannot be read";
    case TRenameReason::NotRegular:
        return "names are no longer regular files";
    case TRenameReason::Changed:
        return "files changed since they were listed";
    case TRenameReason::EmptyName:
        return "names would be empty";
    case TRenameReason::FieldEmpty:
        return "files have an empty field that the format names";
    case TRenameReason::Vanished:
        return "files are gone";
    case TRenameReason::ListedTwice:
        return "files listed twice";
    case TRenameReason::TooLong:
        return "names too long";
    case TRenameReason::NotAllowed:
        return "files may not be renamed";
    case TRenameReason::TakenOnDisk:
        return "names taken";
    case TRenameReason::TakenInBatch:
        return "names taken by earlier files of this batch";
    case TRenameReason::None:
        break;
    }
    return "";
}

// A file already named so counts in Renamed as well, so Renamed and Failed add up to the size of
// the plan. Five renames, two files already named and one failure give the counts 7, 1 and 2.
void AddRenameSummary(QStringList& Lines, const TKeptRenames& Plan) {
    int Renamed = 0, Failed = 0, Already = 0;
    std::map<TRenameReason, int> Reasons;
    for (std::size_t I = 0; I < Plan.size(); ++I) {
        if (Plan.Action(I) == TRenameAction::Fail) {
            ++Failed;
            ++Reasons[Plan.Reason(I)];
        } else {
            ++Renamed;
            Already += Plan.Action(I) == TRenameAction::AlreadyNamed;
        }
    }
    Lines << CountOf(Renamed, "files will be renamed");
    if (Failed > 0)
        Lines << CountOf(Failed, "files cannot be renamed");
    if (Already > 0)
        Lines << CountOf(Already, "files already have their names");
    // The map is sorted by its key, so the lines follow the order of the enumerators in
    // TRenameReason; moving an enumerator moves its line in the log.
    for (const auto& [Reason, N] : Reasons)
        Lines << CountOf(N, RenameReasonLine(Reason));
}

// A plan that reads each file lets the window breathe; the others are
// over before a breath would be due.
TGoOn PlanStep(TBatchKind Method) {
    if (!MethodOf(Method).PlanReadsFiles)
        return {};
    // The answer is true each time, so the window gets its breath but the plan is never cut short
    // from here.
    return [] {
        TBusyCommand::Breathe();
        return true;
    };
}

// An emptied field says only that, whatever other bits are set. Otherwise the marks add up in a
// fixed order: a long artist can end in "(stored as UTF-8) (shortened)". A blank field that was
// not emptied reads "no artist".
QString FieldText(const char (&Field)[30], std::uint8_t Bit, const TTagStep& Step,
                  const char* What) {
    if (Step.Emptied & Bit)
        return QString(What) + " emptied";
    QString Text = NameToDisplay(TagFieldView(Field));
    if (Text.isEmpty())
        Text = QString("no ") + What;
    if (Step.AsUtf8 & Bit)
        Text += " (stored as UTF-8)";
    if (Step.Shortened & Bit)
        Text += " (shortened)";
    return Text;
}

// The fields a custom format sets, each with its name: "track 3 / title
// Lucky".
QString FormatFieldsText(const TTagStep& Step) {
    QStringList Parts;
    // Leaves out the fields that the format does not set, so the text names only what the step
    // changes. The comment is the exception: it is mentioned without being set when the step
    // shortens it.
    auto Add = [&](std::uint8_t Bit, const char* Name, const QString& Value) {
        if (!(Step.Sets & Bit)) {
            // A track cuts the comment the file keeps.
            if (Bit == tfComment && (Step.Shortened & Bit))
                Parts << "comment (shortened)";
            return;
        }
        QString Part = QString(Name) + " " + Value;
        if (Step.AsUtf8 & Bit)
            Part += " (stored as UTF-8)";
        if (Step.Shortened & Bit)
            Part += " (shortened)";
        Parts << Part;
    };
    const TID3v1Tag& Tag = Step.Tag;
    Add(tfTitle, "title", NameToDisplay(TagFieldView(Tag.Title)));
    Add(tfArtist, "artist", NameToDisplay(TagFieldView(Tag.Artist)));
    Add(tfAlbum, "album", NameToDisplay(TagFieldView(Tag.Album)));
    Add(tfYear, "year", NameToDisplay(TagFieldView(Tag.Year)));
    Add(tfTrack, "track", QString::number(TrackOf(Tag)));
    Add(tfGenre, "genre", QString::fromStdString(GenreText(Tag.Genre)));
    Add(tfComment, "comment", NameToDisplay(TagFieldView(Tag.Comment)));
    return Parts.join(" / ");
}

// Without a custom format the text has artist, title and album in that order, blank ones included,
// as in "A / B / no album, tag added". With one, only the fields it sets are told.
QString TagText(const TTagStep& Step, bool ByFormat) {
    QString Text = ByFormat ? FormatFieldsText(Step)
                            : FieldText(Step.Tag.Artist, tfArtist, Step, "artist") + " / " +
                                  FieldText(Step.Tag.Title, tfTitle, Step, "title") + " / " +
                                  FieldText(Step.Tag.Album, tfAlbum, Step, "album");
    switch (Step.Placing) {
    case TTagPlacing::Overwrite:
        return Text + ", written over the tag";
    case TTagPlacing::Append:
        return Text + ", tag added";
    case TTagPlacing::AsTheFileEnds:
        break;
    }
    // The step does not say which of the two will happen, so the text names both.
    return Text + ", tag added or written over";
}

// Refused and None have no wording of their own and fall through to the system's error, if the
// step holds one. TagDetail() adds to the result that the run stops here.
QString UnwritableText(const TTagStep& Step) {
    switch (Step.Why) {
    case TWriteBlock::DiskFull:
        return "the disk is full";
    case TWriteBlock::NotRegular:
        return "not a regular file";
    case TWriteBlock::Changed:
        return "changed since it was listed";
    case TWriteBlock::Refused:
    case TWriteBlock::None:
        break;
    }
    // With the system's reason, as the run's stop will give it.
    if (Step.Error != 0)
        return "cannot be written: " + QString::fromLocal8Bit(SystemErrorText(Step.Error));
    return "cannot be written";
}

} // namespace

void TBatchPreview::Plan(const TMediaInfoList& List, TBatchKind Method, const TNameForm& Form,
                         bool InBreaths) {
    // What a plan is made with takes the place of what the plan in view
    // was made with, together with it; and the rows are in its order.
    const TCodePage Page = List.Codec().Page();
    // The one place where a plan and what it was made with are stored, so that the words for a row
    // never mix an old form or code page with a new plan. It leaves FList alone; the paths that
    // made a plan set that themselves before they call it.
    auto Show = [&, this](auto&& Made, std::string Refusal) {
        FActive = true;
        FMethod = Method;
        FForm = Form;
        FCodePage = Page;
        FRefusal = std::move(Refusal);
        FPlan = std::move(Made);
        FRows = std::vector<std::int32_t>();
    };
    if (!InBreaths)
        Show(decltype(FPlan){}, {});
    // A plan that fails leaves no verdict of the plan before in view.
    auto Failed = qScopeGuard([&] { Show(decltype(FPlan){}, {}); });
    // With InBreaths the window breathes during any method's plan, also one that reads no file;
    // without it the method's own table row decides.
    TGoOn Step = PlanStep(Method);
    if (InBreaths)
        Step = [] {
            TBusyCommand::Breathe();
            return true;
        };
    // A method that uses no pattern must not be held up by a form it never looks at, so the form
    // is asked only where it takes part.
    std::string Refusal = MethodOf(Method).UsesPattern ? Form.RefusalOver(List) : std::string();
    if (!Refusal.empty()) {
        // The guard has to be dismissed on each way out that shows its own result. Left armed, it
        // would run at the return and replace the refusal with an empty one.
        Failed.dismiss();
        // No row is judged by a format that cannot be used.
        if (Method != TBatchKind::Rename)
            Show(TKeptTags{}, std::move(Refusal));
        else
            Show(decltype(FPlan){}, std::move(Refusal));
        return;
    }
    if (Method == TBatchKind::Rename) {
        // Kept as it is made: the steps' paths are never all held at once.
        const TTagCodec Codec = List.Codec();
        // Form and Codec are captured by value: the function is kept with the plan and called when
        // a row is shown, long after the reference to Form may have ended.
        TKeptRenames Kept([Form, Codec](const TMediaInfo& Entry, TNameRules Rules) {
            return PlannedNameOf(Entry, Form, Rules, Codec);
        });
        Kept.Reserve(static_cast<std::size_t>(List.Count()));
        PlanRenamesInto(
            List, Form, [&Kept](TRenameStep&& Made) { Kept.Add(Made); }, Step, &FDisk);
        Failed.dismiss();
        // Only the address is kept, so the list must live as long as rows are told from this plan,
        // or until Clear().
        FList = &List;
        Show(std::move(Kept), {});
        return;
    }
    // A row of a tag plan that reads no file is worked out again when it
    // is shown; one that reads each file is kept whole.
    const TTagCodec Codec = List.Codec();
    TKeptTags::TRemake Make;
    if (Method == TBatchKind::Autoset)
        Make = [Form, Codec](const TMediaInfo& Entry) { return TagStepOf(Entry, Form, Codec); };
    else
        Make = [Codec](const TMediaInfo& Entry) { return TagStepFromV2(Entry, Codec); };
    // Make is needed either way to work out the steps below. What differs is whether Kept gets it
    // too: Autoset hands it over, while TagsFromV2 gives Kept an empty function.
    TKeptTags Kept(MethodOf(Method).PlanReadsFiles ? TKeptTags::TRemake{} : Make);
    Kept.Reserve(static_cast<std::size_t>(List.Count()));
    // Planning to the stop leaves the files behind the first unwritable one as NotReached, which
    // is what the run itself would do; FailingRows() makes a further plan when it needs them
    // judged.
    PlanWritesInto(
        List, TDiskCheck::Ask, TPlanReach::ToTheStop, Make,
        [&Kept](TTagStep&& Made) { Kept.Add(std::move(Made)); }, Step, &FDisk);
    Failed.dismiss();
    FList = &List;
    Show(std::move(Kept), {});
}

// An order of another length than the plan is ignored. The values in Order must be rows of the
// plan, as they are used as indexes unchecked.
void TBatchPreview::Follow(const std::vector<std::int32_t>& Order) {
    const auto Size = std::visit([](const auto& Kept) { return Kept.size(); }, FPlan);
    if (!FActive || Order.size() != Size)
        return;
    // A second new order before the plan: row i holds what was at Order[i],
    // which was planned where FRows said.
    std::vector<std::int32_t> Rows(Order.size());
    // Starting from the planned order, {2, 0, 1} is taken as it is. A following {1, 2, 0} picks
    // FRows[1], FRows[2] and FRows[0], giving {0, 1, 2}: the rows are back where they were
    // planned. The result goes to a separate vector because FRows is still being read.
    for (std::size_t I = 0; I < Order.size(); ++I)
        Rows[I] = FRows.empty() ? Order[I] : FRows[static_cast<std::size_t>(Order[I])];
    FRows = std::move(Rows);
}

// Does no range check of its own, so callers make sure of the row first.
std::size_t TBatchPreview::Planned(int Row) const {
    const auto R = static_cast<std::size_t>(Row);
    return FRows.empty() ? R : static_cast<std::size_t>(FRows[R]);
}

const TMediaInfo* TBatchPreview::Entry(std::size_t Row) const {
    return FList ? FList->GetItem(static_cast<int>(Row)) : nullptr;
}

// Takes the row in view and maps it itself; passing a row that already went through Planned()
// would map it twice. The plan must hold tags, or std::get throws.
const TTagStep& TBatchPreview::TagStepAt(std::size_t Row) const {
    return std::get<TKeptTags>(FPlan).Step(Planned(static_cast<int>(Row)), Entry(Row));
}

// The method, form and code page stay behind, which does no harm as they are not read while
// FActive is false. FRows is replaced by a new vector rather than cleared, to give back its
// memory.
void TBatchPreview::Clear() {
    FActive = false;
    FPlan = {};
    FList = nullptr;
    FRows = std::vector<std::int32_t>();
    FRefusal.clear();
    FDisk.Forget();
}

// A refused or failed plan is stored empty, so this alone turns away its rows.
bool TBatchPreview::Valid(int Row) const {
    const auto Size = std::visit([](const auto& Plan) { return Plan.size(); }, FPlan);
    return FActive && Row >= 0 && static_cast<std::size_t>(Row) < Size;
}

TVerdict TBatchPreview::VerdictOf(int Row) const {
    if (!Valid(Row))
        return TVerdict::Unchanged;
    const std::size_t R = Planned(Row);
    if (const auto* Renames = std::get_if<TKeptRenames>(&FPlan))
        return Verdict(Renames->Action(R));
    return Verdict(std::get<TKeptTags>(FPlan).Action(R));
}

QString TBatchPreview::DetailOf(int Row) const {
    if (!Valid(Row))
        return {};
    const auto R = static_cast<std::size_t>(Row);
    if (const auto* Renames = std::get_if<TKeptRenames>(&FPlan))
        return RenameDetail(Renames->Step(Planned(Row), Entry(R)));
    return TagDetail(TagStepAt(R));
}

const TID3v1Tag* TBatchPreview::PlannedTagOf(int Row, std::uint8_t& Fields) const {
    const auto* Tags = std::get_if<TKeptTags>(&FPlan);
    // Valid() has to come first, since Planned() indexes with the row. On nullptr, Fields is left
    // as the caller had it.
    if (!Valid(Row) || !Tags || Tags->Action(Planned(Row)) != TTagAction::Write)
        return nullptr;
    const TTagStep& Step = TagStepAt(static_cast<std::size_t>(Row));
    // A whole record reports seven bits whatever Sets holds; otherwise a step that sets title and
    // track comes out as title, track and comment.
    Fields = Step.Whole ? static_cast<std::uint8_t>(0x7F) : Step.Sets;
    // A track set cuts the comment the file keeps to 28 bytes.
    if (Fields & tfTrack)
        Fields |= tfComment;
    return &Step.Tag;
}

QString TBatchPreview::TagDetail(const TTagStep& Step) const {
    switch (Step.Action) {
    case TTagAction::Write:
        return TagText(Step, FForm.IsCustom());
    case TTagAction::Misfit:
        if (FForm.IsCustom())
            return "the name does not match the format";
        // A name split in two under a pattern of three fields reads "2 pieces in the name, the
        // pattern takes 3".
        return QString::number(Step.PieceCount) + (Step.PieceCount == 1 ? " piece" : " pieces") +
               " in the name, the pattern takes " +
               QString::number(
                   NamePatterns().at(static_cast<std::size_t>(FForm.Pattern())).Fields.size());
    case TTagAction::Unstorable:
        if (Step.ReadsBack)
            return QString::fromStdString(Step.Unstorable) + " in " + InfoOf(FCodePage).Name;
        return "\"" + QString::fromStdString(Step.Unstorable) + "\" cannot be written in " +
               InfoOf(FCodePage).Name;
    case TTagAction::NoSource:
        return "no ID3v2 tag";
    case TTagAction::Unchanged:
        return "already so";
    case TTagAction::Unwritable:
        return UnwritableText(Step) + ": the run stops here";
    case TTagAction::NotReached:
        break;
    }
    return "not reached: the run stops before";
}

// Joins verdict and reason, as in "will fail: no tag"; a row outside the plan gets an empty string
// rather than a bare prefix.
QString TBatchPreview::DescriptionOf(int Row) const {
    if (!Valid(Row))
        return {};
    const char* Prefix = "unchanged: ";
    switch (VerdictOf(Row)) {
    case TVerdict::Change:
        Prefix = "will change: ";
        break;
    case TVerdict::Fail:
        Prefix = "will fail: ";
        break;
    case TVerdict::Unchanged:
        break;
    }
    return Prefix + DetailOf(Row);
}

QStringList TBatchPreview::Summary() const {
    QStringList Lines{"Preview"};
    if (!FActive)
        return Lines;
    // Has to come before the counts: the plan is empty after a refusal, and would be summed up as
    // zero files.
    if (!FRefusal.empty())
        return Lines << "Custom format cannot be used: " + QString::fromStdString(FRefusal);
    if (const auto* Renames = std::get_if<TKeptRenames>(&FPlan))
        AddRenameSummary(Lines, *Renames);
    else
        AddTagSummary(Lines, std::get<TKeptTags>(FPlan).Counts());
    return Lines;
}

void TBatchPreview::AddTagSummary(QStringList& Lines, const TKeptTags::TCounts& Counts) const {
    // The names are bound by position, so they must stay in the order of the members of TCounts.
    // Swapping two members of the same type would still compile and put the numbers on the wrong
    // lines.
    const auto& [Tagged, Already, NoSource, Misfits, Unstorable, ReadsBack, Shortened, Stops,
                 NotReached, AsUtf8] = Counts;
    Lines << CountOf(Tagged, "files will be tagged");
    if (Already > 0)
        Lines << CountOf(Already, "files already have these tags");
    if (NoSource > 0)
        Lines << CountOf(NoSource, "files have no ID3v2 tag");
    // The total comes first and its parts follow: two misfits and one unstorable name give 3 here,
    // then a line for 2 and a line for 1. Files without an ID3v2 tag are not in this total.
    if (Misfits + Unstorable + ReadsBack > 0)
        Lines << CountOf(Misfits + Unstorable + ReadsBack, "files cannot be tagged");
    if (Misfits > 0)
        Lines << CountOf(Misfits, FForm.IsCustom() ? "names do not match the format"
                                                   : "names do not fit the pattern");
    if (Unstorable > 0)
        Lines << QString::number(Unstorable) + " " + MethodOf(FMethod).Source +
                     " hold characters that cannot be written in " + InfoOf(FCodePage).Name;
    if (ReadsBack > 0)
        Lines << CountOf(ReadsBack, "files hold text that would read back as other text in") + " " +
                     InfoOf(FCodePage).Name;
    if (Shortened > 0)
        Lines << CountOf(Shortened, "files get a field shortened to fit");
    // The number is fixed in the text because the plan ends at the first file that cannot be
    // written.
    if (Stops > 0)
        Lines << "1 file cannot be written: the run stops there";
    if (NotReached > 0)
        Lines << CountOf(NotReached, "files after it are not reached");
    if (AsUtf8.FieldsAsUtf8 > 0)
        Lines << Utf8Line(AsUtf8, "fields will be stored as UTF-8");
}

// Gives one flag for each row in the order in view, or an empty vector when the preview is off or
// the format is refused, so callers must not index it without looking at its size.
std::vector<bool> TBatchPreview::FailingRows(const TMediaInfoList& List) {
    std::vector<bool> Failing;
    if (!FActive || !FRefusal.empty())
        return Failing;
    if (const auto* Renames = std::get_if<TKeptRenames>(&FPlan)) {
        for (std::size_t I = 0; I < Renames->size(); ++I)
            Failing.push_back(Renames->Action(Planned(static_cast<int>(I))) == TRenameAction::Fail);
        return Failing;
    }
    // Only the rows past the file where the run stops are not judged yet.
    const TKeptTags& Kept = std::get<TKeptTags>(FPlan);
    if (Kept.Counts().NotReached == 0) {
        for (std::size_t I = 0; I < Kept.size(); ++I) {
            const TTagAction Action = Kept.Action(Planned(static_cast<int>(I)));
            Failing.push_back(Action != TTagAction::Write && Action != TTagAction::Unchanged);
        }
        return Failing;
    }
    // Judges the files behind the stop as well. List is planned in its present order, so the steps
    // match the rows in view without Planned(). The result is used only for the flags, and the
    // plan in view stays as it is.
    const TBatchPlan Replanned = PlanBatch(FMethod, List, FForm, TDiskCheck::Ask,
                                           TPlanReach::EveryFile, PlanStep(FMethod), &FDisk);
    for (const TTagStep& Step : std::get<TTagPlan>(Replanned))
        Failing.push_back(Step.Action != TTagAction::Write && Step.Action != TTagAction::Unchanged);
    return Failing;
}
