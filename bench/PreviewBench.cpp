// The plan behind the preview, and the preview following the user's clicks.
//
//   build/bench/preview_bench [files]      (100000 by default, in 1000 folders;
//                                           1000000 for the large run)
//
// The plan of "Rename Files" over every listed file against a bare loop of
// one fstatat per target path; then, on the real window with the preview
// on, the time from a click on another name pattern or method until the
// window has been repainted, for 10,000 rows and for all of them; and both
// by the user's own format against the same names by a fixed pattern.

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "MainFormU.h"
#include "MediaInfoList.h"
#include "desktop/AppWindows.h"
#include "names/NamePatterns.h"
#include "plans/RenamePlan.h"
#include "plans/TagPlan.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Click(const char* Name) {
    MainForm->findChild<QAbstractButton*>(Name)->click();
}

// From a click until the list and the log have been painted.
double FollowClick(const char* Name) {
    auto* View = MainForm->findChild<QTreeView*>("lstMediaNames");
    return Seconds([&] {
        Click(Name);
        View->viewport()->repaint();
        QApplication::processEvents();
    });
}

// The worst of the clicks on Measured, each after a click on Before that
// is not timed: every measured click lands on the plan of one name form.
double WorstFollowOf(const char* Before, const char* Option) {
    double Worst = 0;
    for (int Round = 0; Round < 3; ++Round) {
        Click(Before);
        Worst = std::max(Worst, FollowClick(Option));
        Worst = std::max(Worst, FollowClick("rbRenameMethod1"));
        Worst = std::max(Worst, FollowClick("rbRenameMethod0"));
    }
    return Worst;
}

double WorstFollow() {
    double Worst = 0;
    for (int Round = 0; Round < 3; ++Round)
        for (const char* Name : {"rbRenameOption1", "rbRenameOption4", "rbRenameMethod1",
                                 "rbRenameOption0", "rbRenameMethod0"})
            Worst = std::max(Worst, FollowClick(Name));
    return Worst;
}

} // namespace

int main(int Argc, char** Argv) {
    const TBenchWindow Bench(Argc, Argv, 100000, "corvane-preview");
    const int Count = Bench.Count;
    const TCorpus Corpus = MakeCorpus(Bench.Root, Count, Count / 100);

    TMediaInfoList List;
    List.AddFiles(Corpus.Files);
    const int Pattern = 1; // every name changes
    std::vector<std::string> Targets;
    for (int I = 0; I < List.Count(); ++I) {
        const TMediaInfo& E = *List.GetItem(I);
        if (E.Status() != msNoTag)
            Targets.push_back(BuildRenamedPath(E.FileName(), BuildBaseName(E.Tag(), Pattern)));
    }
    double PlanSeconds = 0, BareSeconds = 0;
    const double PlanRatio =
        MedianRatio([&] { (void)PlanRenames(List, Pattern); },
                    [&] {
                        struct stat Info;
                        for (const std::string& Target : Targets)
                            (void)::fstatat(AT_FDCWD, Target.c_str(), &Info, 0);
                    },
                    7, &PlanSeconds, &BareSeconds);
    const double TagPlanSeconds = Seconds([&] { (void)PlanTags(List, 0); });
    // The same names by the user's own format, parsed once per plan.
    double ByFormat = 0, ByPattern = 0;
    const double FormatRatio =
        MedianRatio([&] { (void)PlanRenames(List, TNameForm::Custom("%title%-%artist%")); },
                    [&] { (void)PlanRenames(List, Pattern); }, 5, &ByFormat, &ByPattern);
    double TagsByFormat = 0, TagsByPattern = 0;
    const double TagFormatRatio =
        MedianRatio([&] { (void)PlanTags(List, TNameForm::Custom("%artist%-%title%")); },
                    [&] { (void)PlanTags(List, 0); }, 5, &TagsByFormat, &TagsByPattern);
    // What asking every file for read and write rights costs, as the
    // Autoset plan does where the list's load could not tell them.
    int Writable = 0;
    const double AccessSeconds = Seconds([&] {
        for (const std::string& File : Corpus.Files)
            Writable += ::faccessat(AT_FDCWD, File.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
    });
    std::printf("files: %d in %d folders, %zu with a tag\n", Count, Count / 100, Targets.size());
    std::printf("plan of Rename Files: %.3f s, bare fstatat per target: %.3f s, ratio %.3f "
                "(median of 7 rounds, limit 1.2)\n",
                PlanSeconds, BareSeconds, PlanRatio);
    std::printf("plan of Autoset ID3: %.3f s, bare faccessat per file: %.3f s (%d writable), "
                "ratio %.3f\n",
                TagPlanSeconds, AccessSeconds, Writable, TagPlanSeconds / AccessSeconds);
    std::printf("plan of Rename Files by the custom format %%title%%-%%artist%%: %.3f s, by the "
                "same fixed pattern: %.3f s, ratio %.3f (median of 5)\n",
                ByFormat, ByPattern, FormatRatio);
    std::printf("plan of Autoset ID3 by the custom format %%artist%%-%%title%%: %.3f s, by the "
                "same fixed pattern: %.3f s, ratio %.3f (median of 5)\n",
                TagsByFormat, TagsByPattern, TagFormatRatio);

    CreateWindows();
    MainForm->show();
    for (const int Rows : {std::min(Count, 10000), Count}) {
        MainForm->findChild<QAbstractButton*>("btnPreview")->setChecked(false);
        Click("btnClear");
        MainForm->DropFiles([&] {
            QStringList Files;
            for (int I = 0; I < Rows; ++I)
                Files << QString::fromStdString(Corpus.Files[static_cast<std::size_t>(I)]);
            return Files;
        }());
        // Turning the preview on plans from nothing: every folder listed,
        // every file's rights told (by the load, or by the kernel).
        double TurnOn[2] = {};
        for (int Round = 0; Round < 3; ++Round) {
            for (const int Method : {0, 1}) {
                Click(Method == 0 ? "rbRenameMethod0" : "rbRenameMethod1");
                TurnOn[Method] = std::max(TurnOn[Method], FollowClick("btnPreview"));
                Click("btnPreview");
            }
        }
        // What a click asks of the disk was told the plan before; only the
        // first plan of a tag method needs each file's rights.
        Click("rbRenameMethod0");
        Click("btnPreview");
        const double FirstAutoset = FollowClick("rbRenameMethod1");
        const double Follow = WorstFollow();
        std::printf("preview of %d rows: turned on within %.0f ms for Rename Files, %.0f ms for "
                    "Autoset ID3 (worst of 3 each), the first click on Autoset ID3 within %.0f "
                    "ms; every click on a pattern or method after it within %.0f ms (worst of "
                    "15; limit %d ms)\n",
                    Rows, TurnOn[0] * 1000, TurnOn[1] * 1000, FirstAutoset * 1000, Follow * 1000,
                    Rows <= 100000 ? 150 : 1000);
        MainForm->findChild<QLineEdit*>("txtCustomFormat")->setText("%title%-%artist%");
        const double Custom = WorstFollowOf("rbRenameOption4", "rbRenameOption5");
        const double Fixed = WorstFollowOf("rbRenameOption4", "rbRenameOption1");
        std::printf("with the custom format %%title%%-%%artist%% a click is followed within "
                    "%.0f ms, with the same fixed pattern within %.0f ms: ratio %.2f (worst of "
                    "9 each; limit 1.0 and noise)\n",
                    Custom * 1000, Fixed * 1000, Custom / Fixed);
    }
    DestroyWindows();
    RemoveCorpus(Corpus);
    return 0;
}
