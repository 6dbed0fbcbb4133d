// The result grid at the main window's size (1000 x 700, the eight columns)
// on the offscreen platform, with 10000 and 100000 rows:
// - load: every row through AddBookmark in one update bracket, EndUpdate and
//   the first paint; the process's RSS afterwards and the widget count;
// - sort: a header click on the URL column, without a selection and with
//   half the rows selected (the selection is kept);
// - scroll: one page down and its repaint, end to end;
// - walks: the display order and the selected rows, whole (their times per
//   row tell that both stay linear).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeView>

#include "bench_support.h"
#include "grid_rows_load.h"
#include "shown_grid.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "support/main_window_grid.h"

namespace {

// Resident set size in MB, from /proc.
double ResidentMegabytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    long pages = 0;
    long resident = 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// The grid of the main window on a window of its own, bound to the engine.
class GridWorld {
public:
    GridWorld() { CreateBookmarkList(); }

    void Load(int rows) { LoadGridRows(shown, rows); }
    void SelectEverySecondRow() { ::SelectEverySecondRow(shown); }

    bvtest::EngineTestEnv env;
    TShownGrid shown;
};

void BM_LoadRowsAndFirstPaint(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    double rss = 0;
    int widgets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<GridWorld>();
        state.ResumeTiming();
        world->Load(rows);
        state.PauseTiming();
        rss = ResidentMegabytes();
        widgets = static_cast<int>(world->shown.window.findChildren<QWidget*>().size());
        world.reset();
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = rss;
    state.counters["widgets"] = widgets;
}
BENCHMARK(BM_LoadRowsAndFirstPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByUrlWithSelection(benchmark::State& state) {
    GridWorld world;
    world.Load(static_cast<int>(state.range(0)));
    if (state.range(1) != 0) world.SelectEverySecondRow();
    const int column = world.shown.grid->Columns.colUrl;
    for (auto _ : state) {
        world.shown.grid->TreeHeaderClick(column);
        world.shown.window.repaint();
    }
    int selected = 0;
    for (TNextGridItem* r = world.shown.grid->GetFirstSelected(); r != nullptr;
         r = world.shown.grid->GetNextSelected(r))
        ++selected;
    state.counters["selected"] = selected;
}
BENCHMARK(BM_SortByUrlWithSelection)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state) {
    GridWorld world;
    world.Load(static_cast<int>(state.range(0)));
    QScrollBar* bar = world.shown.grid->Tree()->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        world.shown.grid->Tree()->viewport()->repaint();
    }
    state.counters["widgets"] = static_cast<double>(world.shown.window.findChildren<QWidget*>().size());
}
BENCHMARK(BM_ScrollOnePage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_WalkDisplayOrder(benchmark::State& state) {
    GridWorld world;
    world.Load(static_cast<int>(state.range(0)));
    world.shown.grid->TreeHeaderClick(world.shown.grid->Columns.colUrl);
    for (auto _ : state) {
        int n = 0;
        for (TNextGridItem* r = world.shown.grid->GetFirst(); r != nullptr; r = world.shown.grid->GetNext(r)) ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkDisplayOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

void BM_WalkSelectedRows(benchmark::State& state) {
    GridWorld world;
    world.Load(static_cast<int>(state.range(0)));
    world.SelectEverySecondRow();
    world.shown.grid->TreeHeaderClick(world.shown.grid->Columns.colUrl);
    for (auto _ : state) {
        int n = 0;
        for (TNextGridItem* r = world.shown.grid->GetFirstSelected(); r != nullptr;
             r = world.shown.grid->GetNextSelected(r))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkSelectedRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
