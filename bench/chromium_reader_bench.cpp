// The Chromium reader and the last-status list at the size of a large
// profile, on the offscreen platform:
// - load: a "Bookmarks" of 100000 url objects in 1000 folders (folders and
//   bookmarks with "meta_info") and a "Chrome.dat" of 100000 lines in
//   shuffled order; LoadLastStatus + LoadBookmarks into the real result grid
//   of the main window's size; rows that took a stored result, the process's
//   peak RSS;
// - parse: ParseChromiumBookmarks of 10000 folders side by side and of 10000
//   folders nested in each other (same bytes but for the nesting), reported
//   per MB: nesting must not cost more than twice the flat file's time;
// - unmatched closers: ParseChromiumBookmarks of open brackets followed by
//   as many closers that match none of them, 64 KB and 640 KB of text in
//   three shapes: ten times the text must cost at most about twelve times
//   the time (a closer that matched nothing once walked the whole stack).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QString>

#include "bench_support.h"
#include "shown_grid.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/chromium_reader.h"
#include "engine/sources/last_status.h"
#include "engine/sources/source_names.h"
#include "support/main_window_grid.h"

namespace {

std::string UrlOf(int i) {
    const unsigned h = static_cast<unsigned>(i) * 2654435761u;
    return "https://www.site" + std::to_string(h % 9973) + ".example/docs/" + std::to_string(h % 100003) + "/page-" +
           std::to_string(i) + ".html";
}

std::string UrlObject(int i) {
    return R"({"date_added": "13300000000)" + std::to_string(100000 + i) + R"(", "guid": "00000000-0000-4000-a000-)" +
           std::to_string(100000000000 + i) + R"(", "id": ")" + std::to_string(i) +
           R"(", "meta_info": {"last_visited_desktop": "13300000000000100"}, "name": "Bookmark \")" +
           std::to_string(i) + R"(\" caf\u00E9", "type": "url", "url": ")" + UrlOf(i) + R"("})";
}

// A folder object around its children text.
std::string FolderObject(const std::string& children, int i) {
    return R"({"children": [ )" + children + R"( ], "date_added": "13300000000000001", "id": "f)" + std::to_string(i) +
           R"(", "meta_info": {"name": "not the folder"}, "name": "Folder )" + std::to_string(i) +
           R"(", "type": "folder"})";
}

std::string Document(const std::string& barChildren) {
    return R"({"checksum": "0f3c", "roots": {"bookmark_bar": )" + FolderObject(barChildren, -1) +
           R"(, "other": {"children": [], "name": "Other bookmarks", "type": "folder"}}, "version": 1})";
}

// 100000 url objects in 1000 folders of 100.
std::string LargeProfile() {
    std::string folders;
    for (int f = 0; f < 1000; ++f) {
        std::string children;
        for (int k = 0; k < 100; ++k) children += (k ? ", " : "") + UrlObject(f * 100 + k);
        folders += (f ? ", " : "") + FolderObject(children, f);
    }
    return Document(folders);
}

// 10000 folders, side by side or each inside the one before; ten
// bookmarks in the last.
std::string ManyFolders(bool nested) {
    std::string deepest;
    for (int k = 0; k < 10; ++k) deepest += (k ? ", " : "") + UrlObject(k);
    const int n = 10000;
    if (!nested) {
        std::string folders;
        for (int f = 0; f < n; ++f) folders += (f ? ", " : "") + FolderObject(f == n - 1 ? deepest : "", f);
        return Document(folders);
    }
    // Built from the inside out, as one text with the closing parts reversed.
    std::string open;
    std::string close;
    std::vector<std::string> tails;
    for (int f = 0; f < n; ++f) {
        const std::string whole = FolderObject("@", f);
        const auto at = whole.find('@');
        open += whole.substr(0, at);
        tails.push_back(whole.substr(at + 1));
    }
    for (auto it = tails.rbegin(); it != tails.rend(); ++it) close += *it;
    return Document(open + deepest + close);
}

// The Chrome source in a private profile, loading into the shown grid.
class ReaderWorld {
public:
    ReaderWorld() {
        Engine().DataDir = env.AppDataFolder();
        Engine().CurrentSource = std::string(kSourceChrome);
    }

    bvtest::EngineTestEnv env;
    TShownGrid shown;
};

void BM_LoadLargeProfileWithLastStatus(benchmark::State& state) {
    ReaderWorld world;
    const std::string file = world.env.Dir().File("Bookmarks");
    bvtest::WriteFileBytes(file, LargeProfile());
    Engine().BookmarkChrome = file;

    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i) lines.push_back(UrlOf(i) + "\t" + std::to_string(200 + i % 300) + "\tOK");
    std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
    std::string stored;
    for (const std::string& line : lines) stored += line + "\r\n";
    QDir().mkpath(QString::fromStdString(world.env.AppDataFolder() + "/data"));
    bvtest::WriteFileBytes(world.env.AppDataFolder() + "/data/Chrome.dat", stored);

    for (auto _ : state) {
        LoadLastStatus(kSourceChrome);
        LoadBookmarks();
        world.shown.window.repaint();
    }
    int withStatus = 0;
    for (int i = 0; i < BookmarkList()->Count(); ++i)
        if (!BookmarkList()->Item(i)->StatusCode.empty()) ++withStatus;
    state.counters["rows"] = world.shown.grid->GetCount();
    state.counters["rows_with_status"] = withStatus;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_LoadLargeProfileWithLastStatus)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseFolders(benchmark::State& state) {
    bvtest::EngineTestEnv env;
    Engine().CurrentSource = std::string(kSourceChrome);
    TCheckFile& file = Engine().CheckFile;
    file.Text = ManyFolders(state.range(0) != 0);
    file.DecodeJsonEscapes();
    for (auto _ : state) {
        ClearBookmarks();
        ParseChromiumBookmarks();
    }
    const double mb = static_cast<double>(file.Text.size()) / (1024.0 * 1024.0);
    state.counters["MB"] = mb;
    state.counters["time_per_MB"] =
        benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bookmarks"] = BookmarkList()->Count();
    state.SetLabel(state.range(0) != 0 ? "nested" : "flat");
    FreeBookmarkList();
}
BENCHMARK(BM_ParseFolders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// About `bytes` of brackets in a text that begins with "{": half of them
// open, the other half closers that match none of them. Shape 0: "{", "["s,
// "}"s (the first "}" closes the "{" with all arrays in it); 1: "{}", "["s,
// "}"s and 2: "{"s, "]"s (no open bracket of the closer's kind at all).
std::string UnmatchedClosers(std::size_t bytes, int shape) {
    const std::size_t half = bytes / 2;
    switch (shape) {
        case 0:
            return "{" + std::string(half, '[') + std::string(half, '}');
        case 1:
            return "{}" + std::string(half, '[') + std::string(half, '}');
        default:
            return std::string(half, '{') + std::string(half, ']');
    }
}

void BM_ParseUnmatchedClosers(benchmark::State& state) {
    // The scan's own cost: memory stays with the process between runs, so
    // neither size pays the kernel for fresh pages (a 640 KB input needs
    // megabytes of bookkeeping, a 64 KB one fits the heap as it is).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    bvtest::EngineTestEnv env;
    Engine().CurrentSource = std::string(kSourceChrome);
    TCheckFile& file = Engine().CheckFile;
    const int shape = static_cast<int>(state.range(1));
    file.Text = UnmatchedClosers(static_cast<std::size_t>(state.range(0)) * 1024, shape);
    for (auto _ : state) {
        ClearBookmarks();
        ParseChromiumBookmarks();
    }
    state.counters["KB"] = static_cast<double>(file.Text.size()) / 1024.0;
    state.counters["bookmarks"] = BookmarkList()->Count();
    state.SetLabel(shape == 0 ? "{ [..[ }..}" : shape == 1 ? "{} [..[ }..}" : "{..{ ]..]");
    FreeBookmarkList();
}
BENCHMARK(BM_ParseUnmatchedClosers)
    ->ArgsProduct({{64, 640}, {0, 1, 2}})
    ->ArgNames({"KB", "shape"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
