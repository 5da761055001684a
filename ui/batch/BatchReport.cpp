/*
 * Turns the results of renames, tag writes, undo, redo and journal recovery into plain text lines
 * for the log and the button hints. The functions keep no state and only read what they are
 * handed; TBatchRunner adds the returned lines to the log in order, so their order here is their
 * order on screen. Run summaries put notices and named files first and the counts after them. The
 * main count is told even when it is zero, a count of failures only when there are some. File
 * names and reasons pass through NameToDisplay and BytesToDisplay before they join a line.
 */
#include "batch/BatchReport.h"

#include "batch/BatchMethod.h"
#include "text/DisplayText.h"

#include <QDateTime>

namespace {

// The files an undo could not take back are named, up to this many.
constexpr std::size_t NamedAtMost = 10;

// Qt converts to local time here, so the text follows the time zone of the machine.
QString When(std::int64_t Ms) {
    return QDateTime::fromMSecsSinceEpoch(Ms).toString("yyyy-MM-dd hh:mm:ss");
}

QString NameOf(TBatchKind Kind) {
    return MethodOf(Kind).Caption;
}

} // namespace

QString CountOf(int N, const char* What) {
    return QString::number(N) + " " + What;
}

QStringList RenameSummary(const TRenameRun& Run) {
    QStringList Lines;
    for (const std::string& Notice : Run.Notices)
        Lines << BytesToDisplay(Notice);
    Lines << CountOf(Run.Renamed, "files renamed");
    if (Run.Failed > 0)
        Lines << CountOf(Run.Failed, "files could not be renamed");
    return Lines;
}

// The hint is added only when PageThatHolds finds a page for the texts of the whole run; otherwise
// the line ends after the count.
QString Utf8Line(const TTagRun& Run, const char* What) {
    QString Line = CountOf(Run.FieldsAsUtf8, What);
    if (const std::optional<TCodePage> Page = PageThatHolds(Run.Utf8Texts))
        Line += QString(": choose a code page in the menu to store them as ") + InfoOf(*Page).Name;
    return Line;
}

QStringList TagSummary(TBatchKind Kind, const TTagRun& Run) {
    QStringList Lines;
    // Before the counts, which stay last.
    if (Run.FieldsAsUtf8 > 0)
        Lines << Utf8Line(Run, "fields stored as UTF-8");
    // Returns early, as the lines about a missing ID3v2 source below concern only the other tag
    // method.
    if (Kind == TBatchKind::Autoset) {
        Lines << "ID3 tag set to " + CountOf(Run.Processed, "files");
        if (Run.Failed > 0)
            Lines << CountOf(Run.Failed, "files could not be processed");
        return Lines;
    }
    Lines << "ID3v1 written from ID3v2 for " + CountOf(Run.Processed, "files");
    if (Run.NoSource > 0)
        Lines << CountOf(Run.NoSource, "files have no ID3v2 tag");
    // Failed also counts the files without a source, so they are taken off to avoid telling them
    // twice: Failed 5 and NoSource 3 give "3 files have no ID3v2 tag" and "2 files could not be
    // processed".
    if (Run.Failed > Run.NoSource)
        Lines << CountOf(Run.Failed - Run.NoSource, "files could not be processed");
    return Lines;
}

QStringList SaveSummary(const TTagRun& Run) {
    QStringList Lines;
    // Each file left as it was, and why; the counts stay last.
    for (std::size_t I = 0; I < Run.Failures.size() && I < NamedAtMost; ++I)
        Lines << "Not saved: \"" + NameToDisplay(Run.Failures[I].first) +
                     "\": " + BytesToDisplay(Run.Failures[I].second);
    // Twelve failures name ten files and add "and 2 more"; exactly ten add no such line.
    if (Run.Failures.size() > NamedAtMost)
        Lines << "and " + QString::number(Run.Failures.size() - NamedAtMost) + " more";
    Lines << "ID3 tag saved to " + CountOf(Run.Processed, "files");
    if (Run.Failed > 0)
        Lines << CountOf(Run.Failed, "files could not be processed");
    return Lines;
}

QString ChangeText(const THistory::TChange& Change) {
    return NameOf(Change.Kind) + ", " + QString::number(Change.Files) + " files, " +
           When(Change.StartedMs);
}

QString UndoHint(const THistory& History) {
    QString Hint = "Undo last batch";
    // A negative index means there is nothing to undo, so Changes() is indexed only after this
    // check.
    if (const int Next = History.NextUndo(); Next >= 0)
        Hint += ": " + ChangeText(History.Changes()[static_cast<std::size_t>(Next)]);
    return Hint;
}

QString RedoHint(const THistory& History) {
    QString Hint = "Redo";
    if (const int Next = History.NextRedo(); Next >= 0)
        Hint += ": " + ChangeText(History.Changes()[static_cast<std::size_t>(Next)]);
    return Hint;
}

namespace {

// What an undo or a redo did, in Words: the files it left (the first ten
// named), then the counts.
struct TTakingBackWords {
    const char* NotDone;    // "Not undone"
    const char* Done;       // "changes undone"
    const char* Failed;     // "changes could not be undone"
    // Must hold a %1, which the reason replaces; the other three are used as they stand.
    const char* Unrecorded; // what the record's failure means
};

// An undo over several changes arrives as one merged count, so the limit of ten names holds for
// all of them together.
QStringList TakingBackSummary(const TBatchJournal::TUndoCount& Count,
                              const TTakingBackWords& Words) {
    QStringList Lines;
    for (std::size_t I = 0; I < Count.NotUndone.size() && I < NamedAtMost; ++I)
        Lines << QString(Words.NotDone) + ": \"" + NameToDisplay(Count.NotUndone[I].first) +
                     "\": " + BytesToDisplay(Count.NotUndone[I].second);
    if (Count.NotUndone.size() > NamedAtMost)
        Lines << "and " + QString::number(Count.NotUndone.size() - NamedAtMost) + " more";
    Lines << CountOf(Count.Undone, Words.Done);
    if (Count.Failed > 0)
        Lines << CountOf(Count.Failed, Words.Failed);
    if (!Count.Unrecorded.empty())
        Lines << QString(Words.Unrecorded).arg(BytesToDisplay(Count.Unrecorded));
    return Lines;
}

} // namespace

QStringList RedoSummary(const TBatchJournal::TUndoCount& Count) {
    // The texts fill TTakingBackWords by position, and all are of one type: swapped ones would
    // still compile and tell the wrong thing.
    return TakingBackSummary(Count, {"Not made again", "changes made again",
                                     "changes could not be made again",
                                     "The record of the change could not be written (%1)"});
}

QStringList UndoSummary(const TBatchJournal::TUndoCount& Count) {
    return TakingBackSummary(Count, {"Not undone", "changes undone", "changes could not be undone",
                                     "The record of the last batch could not be rewritten (%1); "
                                     "the next start reads from the disk what is still to take "
                                     "back"});
}

// An unreadable or set aside record gives one line and ends there, since its contents cannot be
// told. A record that was read can give two: that the batch did not finish, and that the record is
// damaged or cut short.
QStringList RecoveryLines(const THistory::TNote& Note) {
    const TBatchJournal::TRecovery& Recovery = Note.Recovery;
    const QString Record = "The record of the last batch";
    if (Recovery.Unreadable)
        return {Record + " could not be read (" + BytesToDisplay(Recovery.Why) +
                "); it is kept for the next start"};
    if (Recovery.SetAside)
        return {Record + " could not be read (" + BytesToDisplay(Recovery.Why) + ")" +
                (Recovery.SetAsideAs.empty()
                     ? QString(" and could not be set aside")
                     : " and was set aside as \"" + NameToDisplay(Recovery.SetAsideAs) + "\"")};
    QStringList Lines;
    // With no record found the list stays empty, and the caller adds no notice.
    if (!Recovery.Found)
        return Lines;
    if (Recovery.Unfinished)
        Lines << "The last batch did not finish: " + NameOf(Note.Kind) + ", started " +
                     When(Note.StartedMs) + "; " + QString::number(Recovery.ChangedOnDisk) +
                     " of its " + QString::number(Note.Listed) + " files are changed on disk";
    const QString After = QString::number(Recovery.Records) + " changes";
    // Damage is told ahead of a cut, so a record marked as both gets only the damage line.
    if (Recovery.Damaged)
        Lines << Record + " is damaged after " + After + ": what came after cannot be taken back";
    else if (Recovery.CutShort)
        Lines << Record + " is cut short after " + After;
    return Lines;
}
