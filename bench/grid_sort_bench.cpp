// The user's three reorderings of a large list, in the result grid of the
// main window's size (1000 x 700, the eight columns) on the offscreen
// platform, with 100000 rows; CPU time of the process per command, each
// command followed by its repaint:
// - "Sort errors to top" on the list as loaded (the window's command:
//   the header's sort reset, the list sorted errors first, its rows shown in
//   that order, the first row selected);
// - the duplicates view opened on the list as loaded (about 5000 runs of
//   duplicates), and closed again (the list by folder, every row shown);
// - a header click with 50000 rows selected: the first click on a freshly
//   loaded list apart from the later clicks of the same run.
// Every figure is the median of 5; the lines at the end put each beside its
// goal.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>

#include "bench_support.h"
#include "shown_grid.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"
#include "engine/sources/bookmark_rows.h"
#include "support/main_window_grid.h"

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;

// Minor page faults of the process so far: fresh memory a command touches.
long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// URLs in no particular order; every 20th repeats the one before it with
// "www." and the case changed, so about 5000 runs of duplicates.
std::string UrlOf(int i) {
    const int base = i % 20 == 19 ? i - 1 : i;
    const unsigned h = static_cast<unsigned>(base) * 2654435761u;
    const std::string host = i % 20 == 19 ? "https://Site" : "https://www.site";
    return host + std::to_string(h % 9973) + ".example/docs/" + std::to_string(h % 100003) + "/page-" +
           std::to_string(base) + ".html";
}

// A checked list: errors, warnings, "OK" and rows not checked.
void SetResult(int i, TBookmark* bookmark, IResultGridRow* row) {
    const TGridColumns& c = Engine().Ui.Columns;
    switch (i % 10) {
        case 0:
            bookmark->StatusCode = "404";
            bookmark->StatusText = "file not found";
            break;
        case 1:
            bookmark->StatusCode = "0";
            bookmark->StatusText = "timeout";
            break;
        case 2:
            bookmark->StatusText = "redirected, https://elsewhere.example/";
            break;
        case 9:
            break;
        default:
            bookmark->StatusText = "OK";
    }
    row->SetCellText(c.colStatus, bookmark->StatusCode);
    row->SetCellText(c.colStatusText, bookmark->StatusText);
}

// The grid of the main window on a window of its own, bound to the engine,
// with the rows of a loaded and checked list.
class SortWorld {
public:
    SortWorld() {
        CreateBookmarkList();
        bvtest::MainWindowGrid* grid = shown.grid;
        grid->BeginUpdate();
        for (int i = 0; i < kRows; ++i) {
            IResultGridRow* row =
                AddBookmark("Bar\tFolder " + std::to_string(i % 50), UrlOf(i),
                            "Bookmark " + std::to_string(i) + (i % 3 == 0 ? " café" : ""), "", "", "");
            SetResult(i, BookmarkOfRow(row), row);
        }
        grid->EndUpdate();
        grid->SelectFirstItem();
        Paint();
    }
    void SelectEverySecondRow() {
        ::SelectEverySecondRow(shown);
        Paint();
    }
    void Paint() {
        QApplication::processEvents();
        shown.window.repaint();
    }

    // The bodies of the main window's commands.
    void SortErrorsToTop() {
        shown.grid->SetAllowSort(false);
        shown.grid->SetAllowSort(true);
        BookmarkList()->Sort(CompareBookmarksErrorsFirst);
        RebuildGridRows();
        shown.grid->SelectFirstItem();
    }
    void OpenDuplicatesView() {
        shown.grid->SetAllowSort(false);
        FindDuplicateBookmarks();
    }
    void CloseDuplicatesView() {
        shown.grid->SetAllowSort(true);
        BookmarkList()->Sort(CompareBookmarksByFolder);
        RebuildGridRows();
    }

    bvtest::EngineTestEnv env;
    TShownGrid shown;
};

// What a command and its repaint cost.
struct TCost {
    double seconds;  // CPU
    long faults;
};

TCost Timed(SortWorld& world, const std::function<void()>& command) {
    const long faults = PageFaults();
    const double start = ProcessCpuSeconds();
    command();
    world.Paint();
    return {ProcessCpuSeconds() - start, PageFaults() - faults};
}

// Every sample of a figure, by the figure's name, for the lines at the end.
std::map<std::string, std::vector<double>>& Samples() {
    static std::map<std::string, std::vector<double>> samples;
    return samples;
}

void Record(benchmark::State& state, const std::string& figure, TCost cost) {
    state.SetIterationTime(cost.seconds);
    Samples()[figure].push_back(cost.seconds);
    // Kept in thousandths, so that MedianMs gives the count.
    Samples()[figure + " (page faults)"].push_back(static_cast<double>(cost.faults) / 1000.0);
}

double MedianMs(const std::string& figure) { return Median(Samples()[figure]) * 1000.0; }

void BM_SortErrorsToTop(benchmark::State& state) {
    for (auto _ : state) {
        SortWorld world;
        Record(state, "sort errors to top", Timed(world, [&] { world.SortErrorsToTop(); }));
    }
}
BENCHMARK(BM_SortErrorsToTop)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DuplicatesViewOpen(benchmark::State& state) {
    int shownRows = 0;
    for (auto _ : state) {
        SortWorld world;
        Record(state, "duplicates view open", Timed(world, [&] { world.OpenDuplicatesView(); }));
        shownRows = world.shown.grid->GetCount();
    }
    state.counters["rows_shown"] = shownRows;
}
BENCHMARK(BM_DuplicatesViewOpen)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DuplicatesViewClose(benchmark::State& state) {
    for (auto _ : state) {
        SortWorld world;
        world.OpenDuplicatesView();
        world.Paint();
        Record(state, "duplicates view close", Timed(world, [&] { world.CloseDuplicatesView(); }));
    }
}
BENCHMARK(BM_DuplicatesViewClose)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// Cold: the first header click (URL) on a freshly loaded list with every
// second row selected.
void BM_HeaderClickFirst(benchmark::State& state) {
    for (auto _ : state) {
        SortWorld world;
        world.SelectEverySecondRow();
        bvtest::MainWindowGrid* grid = world.shown.grid;
        Record(state, "header click, first", Timed(world, [&] { grid->TreeHeaderClick(grid->Columns.colUrl); }));
    }
}
BENCHMARK(BM_HeaderClickFirst)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

// Steady: the clicks after the first one of the same run, on the URL
// column (descending, ascending, ...) and once on another column (Name).
void BM_HeaderClickLater(benchmark::State& state) {
    SortWorld world;
    world.SelectEverySecondRow();
    bvtest::MainWindowGrid* grid = world.shown.grid;
    Samples()["header click, first of the later run"].push_back(
        Timed(world, [&] { grid->TreeHeaderClick(grid->Columns.colUrl); }).seconds);
    for (auto _ : state)
        Record(state, "header click, later (URL)", Timed(world, [&] { grid->TreeHeaderClick(grid->Columns.colUrl); }));
    int selected = 0;
    for (TNextGridItem* r = grid->GetFirstSelected(); r != nullptr; r = grid->GetNextSelected(r)) ++selected;
    state.counters["selected"] = selected;
}
BENCHMARK(BM_HeaderClickLater)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HeaderClickLaterOtherColumn(benchmark::State& state) {
    SortWorld world;
    world.SelectEverySecondRow();
    bvtest::MainWindowGrid* grid = world.shown.grid;
    Timed(world, [&] { grid->TreeHeaderClick(grid->Columns.colUrl); });
    int column = 0;
    const int columns[] = {grid->Columns.colName, grid->Columns.colUrl};
    for (auto _ : state) {
        const int c = columns[column++ % 2];
        Record(state, "header click, later (Name and URL in turn)", Timed(world, [&] { grid->TreeHeaderClick(c); }));
    }
}
BENCHMARK(BM_HeaderClickLaterOtherColumn)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintSummary() {
    std::printf("\n100000 rows, CPU ms of the process per command and its repaint, median of %d:\n", kRuns);
    const auto line = [](const char* figure, const char* goal) {
        std::printf("  %-45s %8.1f ms   goal %-15s (page faults %.0f)\n", figure, MedianMs(figure), goal,
                    MedianMs(std::string(figure) + " (page faults)"));
    };
    line("sort errors to top", "<= 250 ms");
    line("duplicates view open", "<= 250 ms");
    line("duplicates view close", "<= 250 ms");
    line("header click, first", "<= 1.5 x later");
    line("header click, later (URL)", "<= 150 ms");
    line("header click, later (Name and URL in turn)", "<= 150 ms");
    const double later = MedianMs("header click, later (URL)");
    if (later > 0)
        std::printf("  first / later header click: %.2f (goal <= 1.5); first of the later run alone: %.1f ms\n",
                    MedianMs("header click, first") / later, MedianMs("header click, first of the later run"));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
