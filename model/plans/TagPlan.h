#pragma once

// "Autoset ID3" worked out before it runs: for every entry, in list order,
// the tag that will be written and how, or why the file is left alone. The
// disk is only asked whether each file may be written; nothing is changed.

#include "ID3v1Tag.h"
#include "MediaInfoList.h"
#include "journal/ChunkedRun.h"
#include "names/NameForm.h"
#include "tags/TagWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TBatchJournal;
class TDiskFacts;

enum class TTagAction : std::uint8_t {
    Write,      // Tag is written
    Misfit,     // the name does not split into the pattern's pieces, or does
                // not match the format
    Unstorable, // the chosen code page cannot hold characters of the text
    NoSource,   // the file has no ID3v2 tag to copy from
    Unchanged,  // the file's tag holds exactly the record already
    Unwritable, // the file cannot be written (Why says why): the run stops here
    NotReached, // after the file where the run stops: left alone
};

// Why a file cannot be written.
enum class TWriteBlock : std::uint8_t {
    None,
    Refused,    // the open would be refused (Error says why: no rights, gone)
    DiskFull,   // the tag needs a block the disk does not have
    NotRegular, // the name no longer names a regular file
    Changed,    // another file has the name now
};

// The fields of a record, as bits of TTagStep's field sets.
enum TTagFieldBit : std::uint8_t {
    tfTitle = 1,
    tfArtist = 2,
    tfAlbum = 4,
    tfComment = 8,
    tfYear = 16,
    tfTrack = 32,
    tfGenre = 64,
};
// The fields a fixed pattern writes: it empties those it does not name.
inline constexpr std::uint8_t PatternFields = tfTitle | tfArtist | tfAlbum;

// Where a write puts Entry's record, as far as the list knows its file.
TTagPlacing PlacingOf(const TMediaInfo& Entry);

struct TTagStep {
    TTagAction Action = TTagAction::Misfit;
    bool Fits = false; // the name splits into the pattern's pieces: Tag is set
    TTagPlacing Placing = TTagPlacing::Append;
    std::uint8_t Shortened = 0;          // fields cut to fit their 30 bytes
    std::uint8_t AsUtf8 = 0;             // fields stored as UTF-8: the code page
                                         // cannot hold them (Automatic)
    std::uint8_t Emptied = 0;            // fields that had text and that the pattern empties
    std::uint8_t PieceCount = 0;         // of a misfit name, by a fixed pattern
    std::uint8_t Sets = PatternFields;   // the fields a write takes from Tag
    TWriteBlock Why = TWriteBlock::None; // of an unwritable file
    std::string Unstorable;              // the characters the code page cannot hold,
                                         // or, ReadsBack, the field and what it would
                                         // read back as
    bool ReadsBack = false;
    bool Whole = false; // Tag is the whole record to write, not the fields
                        // of Sets to put in the file's own
    int Error = 0;      // Refused: errno of the access check
    TID3v1Tag Tag = EmptyID3v1Tag();
};

using TTagPlan = std::vector<TTagStep>;

// Whether the plan asks the disk what each write will meet. The preview
// does; the run itself need not, since each write decides for itself.
enum class TDiskCheck : std::uint8_t { Ask, Skip };

// How far the disk is asked: up to the file where the run will stop, as the
// run meets them; or every file, to know all that will fail.
enum class TPlanReach : std::uint8_t { ToTheStop, EveryFile };

// GoOn is as PlanWrites takes it. A custom format must be usable
// (TNameForm::RefusalOver).
TTagPlan PlanTags(const TMediaInfoList& List, const TNameForm& Form,
                  TDiskCheck Check = TDiskCheck::Ask, TPlanReach Reach = TPlanReach::ToTheStop,
                  const TGoOn& GoOn = {}, TDiskFacts* Facts = nullptr);

// The plan of a batch of tag writes: Make works out each entry's step
// without the disk; the disk is then asked about each write (when Check
// says so), and the entries past the first file that cannot be written are
// not reached (unless Reach is EveryFile). GoOn is asked after each entry;
// when it returns false the plan ends there, shorter than the list. Facts,
// when given, keeps what the disk told for the next plan and answers from
// what it kept (see TDiskFacts).
TTagPlan PlanWrites(const TMediaInfoList& List, TDiskCheck Check, TPlanReach Reach,
                    const std::function<TTagStep(const TMediaInfo&)>& Make, const TGoOn& GoOn = {},
                    TDiskFacts* Facts = nullptr);
// The same, each step handed to Take as it is made, for a caller that keeps
// less of it than the whole step.
void PlanWritesInto(const TMediaInfoList& List, TDiskCheck Check, TPlanReach Reach,
                    const std::function<TTagStep(const TMediaInfo&)>& Make,
                    const std::function<void(TTagStep&&)>& Take, const TGoOn& GoOn = {},
                    TDiskFacts* Facts = nullptr);

// Entry's step by Form, as far as it is known without the disk: what its
// name gives and how it would be written. Cheap: it reads no file.
TTagStep TagStepOf(const TMediaInfo& Entry, const TNameForm& Form, const TTagCodec& Codec);

struct TTagRun {
    int Processed = 0; // written, or already so
    int Failed = 0;
    int NoSource = 0;      // of those failed: without an ID3v2 tag
    int Tried = 0;         // entries done before the run ended
    bool Stopped = false;  // GoOn said stop
    std::string StoppedAt; // the file whose write failed, when one did
    std::string Error;     // and why, as the message box says it
    std::string Reason;    // the system's reason, where Error leaves it out
    // Fields written as UTF-8, as TTagStep::AsUtf8 says, and some of their
    // texts, which tell the code page that would hold them.
    int FieldsAsUtf8 = 0;
    std::vector<std::string> Utf8Texts;
    // Of a run that goes on past a file it cannot write: each such file
    // and why.
    std::vector<std::pair<std::string, std::string>> Failures;
};

// Adds Step's fields stored as UTF-8 to Into's count, and (the first 100)
// their texts.
void CountUtf8Fields(const TTagStep& Step, TTagRun& Into);

// Carries the plan out entry by entry in the journalled frame of
// journal/ChunkedRun.h: Progress is told and GoOn asked after each entry it
// finishes. Whatever the plan
// foresaw of the disk, each write is decided by the file at that moment:
// it must be the file the entry was read from (device and inode, a regular
// file), and it gets the plan's title, artist and album in the tag it ends
// in (its year, comment and genre as they are now), or a tag appended.
// Every write is entered in the journal and made durable before it is
// made. The first write that fails ends the run, and what was written
// before it stays written (and journalled).
TTagRun ApplyTagPlan(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                     const TGoOn& GoOn, const TProgress& Progress = {});

// How a run of tag writes meets a file it cannot write.
struct TTagRunRules {
    // A file changed since the list read it is not written (the record to
    // write was made from what the list read), rather than read anew.
    bool OnlyUnchanged = false;
    // Such a file, or one whose write fails, is named in Failures and the
    // run goes on, rather than ending there.
    bool GoOnPastFailures = false;
};
TTagRun ApplyTagPlanWith(const TMediaInfoList& List, const TTagPlan& Plan, TBatchJournal& Journal,
                         const TGoOn& GoOn, const TProgress& Progress, TTagRunRules Rules);

// The record a write gives a file that ends in End (a tag when EndsInTag)
// when the plan sets the fields Sets names as in Planned, or, Whole, the
// whole record Planned. A track set keeps 28 bytes of the file's comment.
TID3v1Tag TagForFile(const TID3v1Tag& End, bool EndsInTag, const TID3v1Tag& Planned,
                     bool Whole = false, std::uint8_t Sets = PatternFields);
