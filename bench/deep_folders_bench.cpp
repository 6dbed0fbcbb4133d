// Bookmark files whose folders nest deep, each folder name 500 bytes and one
// bookmark per level, as a Netscape export and as a Chromium "Bookmarks",
// loaded into the real result grid of the main window's size. The peak
// memory above the empty load must grow with the file, not with the square
// of its depth.

#include <benchmark/benchmark.h>

#include <string>

#include <QApplication>

#include "bench_support.h"
#include "deep_folder_files.h"
#include "shown_grid.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "support/main_window_grid.h"
#include "support/test_support.h"

namespace {

// The grid as the main window shows it, and the data folders.
class World {
public:
    World() {
        Engine().DataDir = env.AppDataFolder();
        Engine().Ui.ShowInfoMessageHook = [](std::string_view) {};
    }

    // Loads the file as the source and draws the grid; the peak memory above
    // what the process held before, in MB.
    double Load(std::string_view source, const std::string& file) {
        ClearBookmarks();
        QApplication::processEvents();
        ResetPeakRss();
        const double before = PeakRssMegabytes();
        Engine().CurrentSource = std::string(source);
        if (source == kSourceChrome)
            Engine().BookmarkChrome = file;
        else
            Engine().Ui.OpenFileDialogHook = [file](std::string_view, std::string_view) { return file; };
        LoadBookmarks();
        shown.window.repaint();
        return PeakRssMegabytes() - before;
    }

    bvtest::EngineTestEnv env;
    TShownGrid shown;
};

void BM_LoadDeepFolders(benchmark::State& state) {
    const bool chromium = state.range(0) != 0;
    const int levels = static_cast<int>(state.range(1));
    World world;
    const std::string file = world.env.Dir().File(chromium ? "Bookmarks" : "deep.html");
    const std::string text = chromium ? DeepChromiumFile(levels) : DeepNetscapeFile(levels);
    bvtest::WriteFileBytes(file, text);
    const std::string_view source = chromium ? kSourceChrome : kSourceHtmlFile;
    // An empty file of the same kind first: what any load costs.
    const std::string empty = world.env.Dir().File(chromium ? "Empty" : "empty.html");
    bvtest::WriteFileBytes(empty, chromium ? DeepChromiumFile(0) : DeepNetscapeFile(0));
    const double emptyMb = world.Load(source, empty);
    double peakMb = 0;
    for (auto _ : state) peakMb = world.Load(source, file);
    state.counters["rows"] = world.shown.grid->GetCount();
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    state.counters["peak_above_empty_MB"] = peakMb - emptyMb;
    state.SetLabel(chromium ? "Chromium" : "Netscape");
}
BENCHMARK(BM_LoadDeepFolders)
    ->Args({0, 100})
    ->Args({0, 1000})
    ->Args({1, 100})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
