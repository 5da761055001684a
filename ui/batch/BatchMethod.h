#pragma once

// The three batch methods of the window, one row each: which batch it is,
// what its button and the log call it, and how its plan is made. The radio
// buttons of the method stand in the order of this table.

#include "journal/JournalEntry.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <array>
#include <functional>
#include <variant>

class TMediaInfoList;

struct TBatchMethod {
    TBatchKind Kind;
    // The rename button's text, and the batch's name in the log and in
    // Undo's hint.
    const char* Caption;
    // Whether a name pattern takes part: the whole tag of "ID3Tag from
    // ID3v2" comes from the ID3v2 tag.
    bool UsesPattern;
    // What the tags are made from, as the preview names it when they hold
    // characters the code page cannot; empty for renames.
    const char* Source;
    // Whether its plan reads each file (the ID3v2 tag at its start, which
    // may hold a large picture): the window breathes while it is made.
    bool PlanReadsFiles;
};

// In the order of the method's radio buttons.
const std::array<TBatchMethod, 3>& BatchMethods();
const TBatchMethod& MethodOf(TBatchKind Kind);

// A batch's plan: renames, or tag writes.
using TBatchPlan = std::variant<TRenamePlan, TTagPlan>;

// The plan of Kind over List by the name form Form (usable). Check and Reach
// are as the tag plans take them; a rename plan always asks the disk (a
// taken name decides it) and is judged to the end. GoOn is as every plan
// takes it: asked after each file, and false ends the plan there. Facts is
// as the plans take it.
TBatchPlan PlanBatch(TBatchKind Kind, const TMediaInfoList& List, const TNameForm& Form,
                     TDiskCheck Check, TPlanReach Reach, const TGoOn& GoOn = {},
                     TDiskFacts* Facts = nullptr);
