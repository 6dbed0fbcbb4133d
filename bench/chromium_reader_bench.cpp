// The Chromium reader and the last-status list at the size of a large
// profile, on the offscreen platform:
// - load: a "Bookmarks" of 100000 url objects in 1000 folders (folders and
//   bookmarks with "meta_info") and a "Chrome.dat" of 100000 lines in
//   shuffled order; LoadLastStatus + LoadBookmarks into the real result grid
//   of the main window's size, shown, to its first paint: the first load of
//   the process (cold, as a user's first) and the median of five more, rows
//   that took a stored result, the process's peak RSS. Beside it, in the same
//   run, two floors: QJsonDocument::fromJson of the same file's bytes (a
//   parse alone, no rows), and grid_bench's load of 100000 rows through
//   AddBookmark to the first paint (rows alone, no file). The run ends with
//   a summary of the three, with the goal of one second;
// - parse: ParseChromiumBookmarks of 10000 folders side by side and of 10000
//   folders nested in each other (same bytes but for the nesting), reported
//   per MB: nesting must not cost more than twice the flat file's time.
// The reader on a text of unmatched closers is one of hostile_input_bench's
// pairs.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QString>

#include "bench_support.h"
#include "grid_rows_load.h"
#include "large_profile.h"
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

// The times of one step per iteration, wall and the thread's CPU (on a busy
// machine the wall time also holds the waits for a core): the first (cold:
// the first time the process does it) and the median of the others.
class TStepTimes {
public:
    template <typename Step>
    void Time(Step&& step) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        step();
        cpu_.push_back(ThreadCpuMs() - cpuStart);
        wall_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    bool Empty() const { return wall_.empty(); }
    double Cold() const { return Empty() ? 0 : wall_.front(); }
    double SteadyMedian() const { return Median(wall_); }
    double ColdCpu() const { return Empty() ? 0 : cpu_.front(); }
    double SteadyMedianCpu() const { return Median(cpu_); }
    void Report(benchmark::State& state) const {
        state.SetIterationTime(wall_.back() / 1000.0);
        state.counters["cold_ms"] = Cold();
        state.counters["steady_median_ms"] = SteadyMedian();
        state.counters["cold_cpu_ms"] = ColdCpu();
        state.counters["steady_median_cpu_ms"] = SteadyMedianCpu();
    }
    // "<first> W (cpu C), steady W (cpu C)"
    std::string Text(const char* first) const {
        char line[160];
        std::snprintf(line, sizeof line, "%s %.0f (cpu %.0f), steady %.0f (cpu %.0f)", first, Cold(), ColdCpu(),
                      SteadyMedian(), SteadyMedianCpu());
        return line;
    }

private:
    static double ThreadCpuMs() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    // Of all but the first.
    static double Median(const std::vector<double>& ms) {
        if (ms.size() < 2) return ms.empty() ? 0 : ms.front();
        std::vector<double> steady(ms.begin() + 1, ms.end());
        std::sort(steady.begin(), steady.end());
        const std::size_t n = steady.size();
        return n % 2 == 1 ? steady[n / 2] : (steady[n / 2 - 1] + steady[n / 2]) / 2;
    }

    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// One cold iteration and five steady ones.
constexpr int kLoadIterations = 6;
constexpr int kLargeProfileBookmarks = 100000;
constexpr double kLoadGoalMs = 1000;

// What the summary at the end of the run compares.
struct TLoadFigures {
    TStepTimes load;
    TStepTimes fromJson;
    TStepTimes gridRows;
    double fileMegabytes = 0;
};

TLoadFigures& Figures() {
    static TLoadFigures figures;
    return figures;
}

// Writes the large profile as the environment's "Bookmarks" file; its name.
std::string WriteLargeProfile(bvtest::EngineTestEnv& env) {
    const std::string file = env.Dir().File("Bookmarks");
    const std::string text = LargeProfile();
    bvtest::WriteFileBytes(file, text);
    Figures().fileMegabytes = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    return file;
}

void BM_LoadLargeProfileToFirstPaint(benchmark::State& state) {
    ReaderWorld world;
    Engine().BookmarkChrome = WriteLargeProfile(world.env);

    const std::string stored = LargeProfileStatusText();
    QDir().mkpath(QString::fromStdString(world.env.AppDataFolder() + "/data"));
    bvtest::WriteFileBytes(world.env.AppDataFolder() + "/data/Chrome.dat", stored);

    TStepTimes& times = Figures().load;
    for (auto _ : state) {
        times.Time([&world] {
            LoadLastStatus(kSourceChrome);
            LoadBookmarks();
            world.shown.window.repaint();
        });
        times.Report(state);
    }
    int withStatus = 0;
    for (int i = 0; i < BookmarkList()->Count(); ++i)
        if (!BookmarkList()->Item(i)->StatusCode.empty()) ++withStatus;
    state.counters["rows"] = world.shown.grid->GetCount();
    state.counters["rows_with_status"] = withStatus;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}
BENCHMARK(BM_LoadLargeProfileToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(kLoadIterations)->UseManualTime();

// The floor of any JSON reader: Qt's parse of the same bytes, in memory.
void BM_QJsonFromJsonOfLargeProfile(benchmark::State& state) {
    bvtest::EngineTestEnv env;
    const std::string bytes = bvtest::ReadFileBytes(WriteLargeProfile(env));
    const QByteArray json(bytes.data(), static_cast<qsizetype>(bytes.size()));
    TStepTimes& times = Figures().fromJson;
    bool parsed = true;
    for (auto _ : state) {
        QJsonParseError error{};
        QJsonDocument document;
        times.Time([&] { document = QJsonDocument::fromJson(json, &error); });
        parsed = parsed && error.error == QJsonParseError::NoError && document.isObject();
        times.Report(state);
    }
    state.counters["parsed"] = parsed ? 1 : 0;
}
BENCHMARK(BM_QJsonFromJsonOfLargeProfile)->Unit(benchmark::kMillisecond)->Iterations(kLoadIterations)->UseManualTime();

// The floor of the rows: grid_bench's load of as many rows, each into a new
// grid as there.
void BM_GridBenchRowsToFirstPaint(benchmark::State& state) {
    TStepTimes& times = Figures().gridRows;
    for (auto _ : state) {
        bvtest::EngineTestEnv env;
        CreateBookmarkList();
        auto shown = std::make_unique<TShownGrid>();
        times.Time([&shown] { LoadGridRows(*shown, kLargeProfileBookmarks); });
        times.Report(state);
        shown.reset();
    }
}
BENCHMARK(BM_GridBenchRowsToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(kLoadIterations)->UseManualTime();

// The three side by side, as far as the run measured them.
void PrintLoadSummary() {
    const TLoadFigures& f = Figures();
    if (f.load.Empty() && f.fromJson.Empty() && f.gridRows.Empty()) return;
    std::printf(
        "\n%d bookmarks from a Chromium \"Bookmarks\" file of %.1f MB, ms (cold = the process's first; "
        "steady = median of the %d after it):\n",
        kLargeProfileBookmarks, f.fileMegabytes, kLoadIterations - 1);
    if (!f.load.Empty())
        std::printf(
            "  our load to the first paint (LoadLastStatus + LoadBookmarks + paint): %s; goal <= %.0f: "
            "steady %.2f of it, cold %.2f of it\n",
            f.load.Text("cold").c_str(), kLoadGoalMs, f.load.SteadyMedian() / kLoadGoalMs, f.load.Cold() / kLoadGoalMs);
    const auto floor = [&f](const char* what, const TStepTimes& times) {
        if (times.Empty()) return;
        // After the load, whose memory the process keeps: warm already.
        std::printf("  floor: %s: %s", what, times.Text("first").c_str());
        if (!f.load.Empty())
            std::printf("; our steady load = %.2f x it (cpu %.2f x)", f.load.SteadyMedian() / times.SteadyMedian(),
                        f.load.SteadyMedianCpu() / times.SteadyMedianCpu());
        std::printf("\n");
    };
    floor("QJsonDocument::fromJson of the same bytes (parse only, no rows)", f.fromJson);
    floor("grid_bench's rows through AddBookmark to the first paint (no file)", f.gridRows);
}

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

}  // namespace

int main(int argc, char** argv) {
    const int code = RunOffscreenBenchmarks(argc, argv);
    PrintLoadSummary();
    return code;
}
