#pragma once

// What the preview shows: the plan of the chosen batch method over the
// listed files, row by row, in the words of the window. The plan itself is
// worked out by the model; this only tells it.

#include "batch/BatchMethod.h"
#include "batch/KeptRenames.h"
#include "batch/KeptTags.h"
#include "codepage/CodePage.h"
#include "names/NameForm.h"
#include "plans/FolderView.h"

#include <QString>
#include <QStringList>

class TMediaInfoList;

enum class TVerdict { Change, Unchanged, Fail };

class TBatchPreview {
public:
    // A custom format that cannot be used judges no row; the summary says
    // why.
    // What the disk told a plan is kept for the next, while the preview
    // stays on; a folder changed since is read anew. InBreaths: the list
    // took a new order (Follow), and its plan is made while the window
    // breathes, the plan before in view until the new one is whole;
    // otherwise the plan before is let go first, so that two plans of a
    // large list are held at once only while a sort plans.
    void Plan(const TMediaInfoList& List, TBatchKind Method, const TNameForm& Form,
              bool InBreaths = false);
    // The list planned took a new order (row i holds the entry that was at
    // Order[i]): until the next plan, each row shows what the plan said of
    // its entry.
    void Follow(const std::vector<std::int32_t>& Order);
    // Turns the preview off, and forgets what the disk told it.
    void Clear();
    // The list or the disk changed: the next plan asks the disk anew.
    void ForgetDisk() { FDisk.Forget(); }
    bool Active() const { return FActive; }
    // Whether the rows are judged: a custom format that cannot be used
    // judges none, and the rows show what they show without the preview.
    bool Judges() const { return FActive && FRefusal.empty(); }

    TVerdict VerdictOf(int Row) const;
    // The new name, the tag to be written, or the reason nothing happens.
    QString DetailOf(int Row) const;
    // The record a tag method will write to Row's file, or nullptr where
    // none is written; Fields gets the fields it writes (TTagFieldBit).
    const TID3v1Tag* PlannedTagOf(int Row, std::uint8_t& Fields) const;
    // The verdict and the detail, as a screen reader and the tool tip tell it.
    QString DescriptionOf(int Row) const;
    // The log's lines: "Preview", the counts, then a line for each reason.
    QStringList Summary() const;
    // Every row that would fail, also past the file where "Autoset ID3"
    // would stop: taking them all out leaves none.
    std::vector<bool> FailingRows(const TMediaInfoList& List);

private:
    bool Valid(int Row) const;
    // Row's place in the plan.
    std::size_t Planned(int Row) const;
    QString TagDetail(const TTagStep& Step) const;
    void AddTagSummary(QStringList& Lines, const TKeptTags::TCounts& Counts) const;
    // Row's entry in the list planned.
    const TMediaInfo* Entry(std::size_t Row) const;
    const TTagStep& TagStepAt(std::size_t Row) const;

    bool FActive = false;
    TBatchKind FMethod = TBatchKind::Rename;
    TNameForm FForm;
    std::string FRefusal; // why the form cannot be used
    TCodePage FCodePage = TCodePage::Windows1252;
    std::variant<TKeptRenames, TKeptTags> FPlan;
    // The list planned, whose entries tell the rows again.
    const TMediaInfoList* FList = nullptr;
    // Row i was planned at FRows[i], since the list took a new order; empty
    // while the rows are in the order planned.
    std::vector<std::int32_t> FRows;
    TDiskFacts FDisk;
};
