// A header click on the real window: the media list sorted by a column.
//
//   build/bench/sort_bench [files]      (100000 by default, in 1000 folders)
//
// For every column, the time from a click on its header until the list has
// been repainted, on the first click (ascending) and the second
// (descending), with every row selected; then again with the preview on,
// which the sort re-plans. Each against its baseline in the same run: the
// same keys (the cell's text and its collation key, or its number) made
// and put in order by a plain std::stable_sort.

#include "BenchSupport.h"
#include "BenchWindow.h"
#include "MainFormU.h"
#include "MediaInfoList.h"
#include "PaintWatch.h"
#include "list/ListColumns.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

QTreeView* View() {
    return MainForm->findChild<QTreeView*>("lstMediaNames");
}

// From a click on the header of Column until the list has been painted.
double FollowHeaderClick(int Column) {
    return Seconds([&] {
        emit View()->header()->sectionClicked(Column);
        View()->viewport()->repaint();
        QApplication::processEvents();
    });
}

// The same keys, made and sorted with nothing else around them.
double BareSort(const TMediaInfoList& List, TListColumn Column) {
    return Seconds([&] {
        QCollator Collator{QLocale(QLocale::English, QLocale::UnitedStates)};
        Collator.setNumericMode(true);
        std::vector<QCollatorSortKey> Keys;
        std::vector<qint64> Numbers;
        Keys.reserve(static_cast<std::size_t>(List.Count()));
        for (int I = 0; I < List.Count(); ++I) {
            const QString Text = CellText(*List.GetItem(I), Column);
            if (IsNumberColumn(Column))
                Numbers.push_back(Text.toLongLong());
            else
                Keys.push_back(Collator.sortKey(Text));
        }
        std::vector<int> Order(static_cast<std::size_t>(List.Count()));
        for (std::size_t I = 0; I < Order.size(); ++I)
            Order[I] = static_cast<int>(I);
        if (IsNumberColumn(Column))
            std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
                return Numbers[static_cast<std::size_t>(A)] < Numbers[static_cast<std::size_t>(B)];
            });
        else
            std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
                return Keys[static_cast<std::size_t>(A)].compare(
                           Keys[static_cast<std::size_t>(B)]) < 0;
            });
    });
}

} // namespace

int main(int Argc, char** Argv) {
    const TBenchWindow Bench(Argc, Argv, 100000, "corvane-sort");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TCorpus Corpus = MakeCorpus(Bench.Root, Bench.Count, Bench.Count / 100);
    CreateWindows();
    MainForm->show();
    MainForm->DropFiles([&] {
        QStringList Files;
        for (const std::string& File : Corpus.Files)
            Files << QString::fromStdString(File);
        return Files;
    }());
    View()->selectAll();
    QApplication::processEvents();
    std::printf("files: %d in %d folders, all selected\n", Bench.Count, Bench.Count / 100);

    double WorstSeconds = 0, WorstRatio = 0, Frozen = 0, FrozenPreview = 0;
    for (const bool Preview : {false, true}) {
        MainForm->findChild<QAbstractButton*>("btnPreview")->setChecked(Preview);
        QApplication::processEvents();
        for (int Column = 0; Column < ListColumnCount; ++Column) {
            const double Up = FollowHeaderClick(Column);
            const double Down = FollowHeaderClick(Column);
            const double Bare = BareSort(MainForm->MediaList(), static_cast<TListColumn>(Column));
            const double Worst = std::max(Up, Down);
            WorstSeconds = std::max(WorstSeconds, Worst);
            if (!Preview)
                WorstRatio = std::max(WorstRatio, Worst / Bare);
            std::printf("%-8s%s: %4.0f ms up, %4.0f ms down; the same keys sorted bare: %4.0f ms, "
                        "ratio %.2f\n",
                        ColumnTitle(static_cast<TListColumn>(Column)).toUtf8().constData(),
                        Preview ? " (preview on)" : "", Up * 1000, Down * 1000, Bare * 1000,
                        Worst / Bare);
        }
    }
    // Apart from the timed clicks: the watch asks every window to repaint
    // all the time, which makes each breath of a sort a whole paint.
    for (const bool Preview : {false, true}) {
        MainForm->findChild<QAbstractButton*>("btnPreview")->setChecked(Preview);
        QApplication::processEvents();
        const TPaintWatch Watch;
        for (int Column = 0; Column < ListColumnCount; ++Column)
            (void)FollowHeaderClick(Column);
        (Preview ? FrozenPreview : Frozen) = Watch.LongestMs();
    }
    std::printf("sort by a header click: worst %.0f ms (limit 300 ms), worst ratio without the "
                "preview %.2f (limit 2); longest stretch without a paint %.0f ms, with the preview "
                "on %.0f ms (limit 100)\n",
                WorstSeconds * 1000, WorstRatio, Frozen, FrozenPreview);
    DestroyWindows();
    RemoveCorpus(Corpus);
    return 0;
}
