// The Firefox source end to end: a generated places.sqlite with 100000
// bookmarks in folders 3 to 5 levels deep (below the root), loaded through
// LoadBookmarks into the main window's result grid on the offscreen
// platform: the copy into the temp folder, the open, the join, the parent
// walk of every bookmark and its grid row; and the same without a grid.
// Counters: the rows loaded, the folders that hold them and the process's
// peak RSS (run one argument per process for a figure of its own).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <QApplication>
#include <QDir>

#include <string>

#include "bench_support.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "support/places_fixture.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/source_names.h"
#include "support/main_window_grid.h"

namespace {

constexpr int kBookmarks = 100000;
constexpr int kPerFolder = 50;

// Folder trees below the menu, the toolbar and "other bookmarks": each top
// folder has subfolders two and three levels down; bookmarks sit in the
// folders at depth 3, 4 and 5 counted from the root. Returns the SQL and the
// number of folders that hold bookmarks.
std::string GenerateRows(int& folderCount) {
    bvtest::PlacesRows rows;
    rows.Roots();
    long long nextFolder = 100;
    long long nextBookmark = 1000000;
    int added = 0;
    folderCount = 0;
    const char* roots[] = {"2", "3", "5"};
    for (int top = 0; added < kBookmarks; ++top) {
        // root -> menu -> top: depth 3
        const long long topId = nextFolder++;
        rows.Folder(topId, roots[top % 3], "Top " + std::to_string(top));
        const long long midId = nextFolder++;
        rows.Folder(midId, std::to_string(topId), "Middle " + std::to_string(top));
        const long long lowId = nextFolder++;
        rows.Folder(lowId, std::to_string(midId), "Low " + std::to_string(top));
        const long long folders[] = {topId, midId, lowId};
        for (int level = 0; level < 3 && added < kBookmarks; ++level) {
            ++folderCount;
            for (int i = 0; i < kPerFolder && added < kBookmarks; ++i, ++added) {
                const long long id = nextBookmark++;
                const unsigned h = static_cast<unsigned>(id) * 2654435761u;
                rows.Bookmark(id, std::to_string(folders[level]), id,
                              "https://www.site" + std::to_string(h % 9973) + ".example/docs/" +
                                  std::to_string(h % 100003) + "/page-" + std::to_string(id) + ".html",
                              "Bookmark " + std::to_string(added));
            }
        }
    }
    return rows.Sql();
}

void BM_LoadFirefoxBookmarks(benchmark::State& state) {
    bvtest::EngineTestEnv env;
    const std::string profile = env.Dir().File("profile");
    QDir().mkpath(QString::fromStdString(profile));
    int folders = 0;
    const std::string error = bvtest::CreatePlacesDb(profile + "/places.sqlite", GenerateRows(folders));
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    QWidget window;
    window.resize(1000, 700);
    auto* grid = new bvtest::MainWindowGrid();
    grid->setParent(&window);
    grid->setGeometry(0, 0, 1000, 700);
    const bool withGrid = state.range(0) != 0;
    if (withGrid) grid->Bind(Engine().Ui);
    window.show();
    QApplication::processEvents();
    Engine().TempDir = env.Dir().File("data/temp");
    Engine().BookmarkFirefox3 = profile + "/places.sqlite";
    Engine().CurrentSource = std::string(kSourceFirefox);

    for (auto _ : state) {
        LoadBookmarks();
        window.repaint();
    }
    state.counters["rows"] = BookmarkList()->Count();
    state.counters["folders"] = folders;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
    ClearBookmarks();
    Engine().Ui = TEngineUi();
}
// Argument 1: into the grid as the program does; 0: the bookmark list alone,
// which tells the reader's share from the grid's.
BENCHMARK(BM_LoadFirefoxBookmarks)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
