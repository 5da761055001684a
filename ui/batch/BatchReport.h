#pragma once

// The log's words for what a batch did, what an undo did, and what the
// journal of the last batch held when the program started.

#include "journal/BatchJournal.h"
#include "journal/History.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <QString>
#include <QStringList>

// "N What", as every count in the log and the preview reads.
QString CountOf(int N, const char* What);

// The counts after a run, as each method tells them.
QStringList RenameSummary(const TRenameRun& Run);
QStringList TagSummary(TBatchKind Kind, const TTagRun& Run);

// The change Ctrl+Z takes back, for Undo's hint: "Undo last batch: Rename
// Files, 12 files, 2026-12-13 17:40:00", or "Undo last batch" when there is
// nothing to undo.
QString UndoHint(const THistory& History);
// The change Redo makes again: "Redo: Rename Files, 12 files, ...", or "Redo".
QString RedoHint(const THistory& History);
// The files not undone (the first ten named), then the counts.
// The tag editor's Save on several files: the files not saved, named,
// then "ID3 tag saved to N files" and the count of the others.
QStringList SaveSummary(const TTagRun& Run);
// "N fields stored as UTF-8" (What), and the code page of the menu that
// would hold them, when one would.
QString Utf8Line(const TTagRun& Run, const char* What);
QStringList UndoSummary(const TBatchJournal::TUndoCount& Count);
// What a journal taken over at start held, when it was more than a change
// that ended well (or nothing).
QStringList RecoveryLines(const THistory::TNote& Note);
// A change as Undo's and Redo's hints and the undo menu name it:
// "Rename Files, 12 files, 2026-12-13 17:40:00".
QString ChangeText(const THistory::TChange& Change);
// What a Redo did: the files not made again (the first ten named), then the counts.
QStringList RedoSummary(const TBatchJournal::TUndoCount& Count);
