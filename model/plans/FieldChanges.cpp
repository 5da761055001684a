/*
 * Lays the user's changed fields over each file's record and has the records written back whole.
 * PlanFieldChanges makes the steps through WithChanges and WholeRecordStep; ApplyFieldChanges then
 * carries that plan out.
 */
#include "plans/FieldChanges.h"

#include "MediaInfo.h"
#include "MediaInfoList.h"
#include "tags/Genres.h"

TID3v1Tag WithChanges(TID3v1Tag Record, const TFieldChanges& Changes) {
    if (Changes.Title)
        StrToTagField(*Changes.Title, Record.Title);
    if (Changes.Artist)
        StrToTagField(*Changes.Artist, Record.Artist);
    if (Changes.Album)
        StrToTagField(*Changes.Album, Record.Album);
    if (Changes.Year)
        StrToTagField(*Changes.Year, Record.Year);
    // Read before the comment is written: the track sits in the comment's last two bytes, and a
    // new comment would wipe it out.
    const int Track = Changes.Track ? *Changes.Track : TrackOf(Record);
    if (Changes.Comment)
        StrToTagField(*Changes.Comment, Record.Comment);
    if (Track > 0) {
        Record.Comment[28] = '\0';
        Record.Comment[29] = static_cast<char>(Track);
    } else if (TrackOf(Record) > 0) {
        // Done only where the bytes still read as a track, so a comment that fills all 30 bytes
        // keeps its last one.
        Record.Comment[29] = '\0';
    }
    if (Changes.Genre)
        Record.Genre = *Changes.Genre;
    return Record;
}

TTagStep WholeRecordStep(const TMediaInfo& Entry, const TID3v1Tag& Record) {
    TTagStep Step;
    Step.Action = TTagAction::Write;
    Step.Fits = true;
    Step.Whole = true;
    Step.Placing = PlacingOf(Entry);
    Step.Tag = Record;
    return Step;
}

TTagPlan PlanFieldChanges(const TMediaInfoList& List, const TFieldChanges& Changes) {
    return PlanWrites(List, TDiskCheck::Skip, TPlanReach::ToTheStop, [&](const TMediaInfo& Entry) {
        // The file's own record, byte for byte, where it ends in one.
        const bool Tagged = EndsInID3v1Tag(Entry.Identity().Size, Entry.End());
        // A file without a tag starts from an empty record instead of its last bytes, which are
        // other data.
        return WholeRecordStep(
            Entry, WithChanges(Tagged ? Entry.End() : TagToEdit(EmptyID3v1Tag()), Changes));
    });
}

TTagRun ApplyFieldChanges(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                          const TGoOn& GoOn, const TProgress& Progress) {
    TTagRunRules Rules;
    Rules.OnlyUnchanged = true;
    Rules.GoOnPastFailures = true;
    return ApplyTagPlanWith(List, Plan, Journal, GoOn, Progress, Rules);
}
