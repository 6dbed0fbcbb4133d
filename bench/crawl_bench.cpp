// The web-site crawl through the real check road (scheduler, workers, HTTP
// client, classification, crawl) into the real result grid, on a generated
// loopback site: page N links the 10 new pages 10N+1 .. 10N+10, 20 pages
// already known and the site's style sheet. The check runs until the crawl
// has filled the grid to its row limit and every row is checked. Wall time,
// main-thread CPU and peak RSS are taken when 10000, 50000 and 100000 rows
// are done; "per row" is over the 10000 rows before each mark, so a cost
// that grows with the list shows as a rising figure. The server runs in a
// child process.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <QApplication>
#include <QTimer>

#include "engine/check/check_scheduler.h"
#include "engine/check/check_thread.h"
#include "engine/check/crawl_page.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/source_names.h"
#include "foundation/string_case.h"
#include "bench_support.h"
#include "server_process.h"
#include "support/http_test_server.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

namespace {

int g_serverPort = 0;

using Clock = std::chrono::steady_clock;

double MainThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

template <typename Condition>
void WaitInEventLoop(Condition condition) {
    QTimer wake;
    wake.start(10);
    while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::string ServerUrl(const std::string& target) { return "http://127.0.0.1:" + std::to_string(g_serverPort) + target; }

// Page n of the generated site.
std::string SitePage(long n) {
    std::string body = "<!DOCTYPE html><html><head><title>Page " + std::to_string(n) +
                       "</title><link rel=\"stylesheet\" href=\"/site.css\"></head><body><p>Some ordinary text of "
                       "page " +
                       std::to_string(n) + " of the generated site.</p><ul>";
    for (long k = 1; k <= 10; ++k) body += "<li><a href=\"/p/" + std::to_string(10 * n + k) + "\">new</a></li>";
    // Pages with lower numbers are in the list before this one is read.
    for (long k = 1; k <= 20; ++k)
        body += "<li><a href=\"/p/" + std::to_string(std::max(0L, n - k * 7)) + "\">known</a></li>";
    return body + "</ul></body></html>";
}

struct TMark {
    int rows = 0;
    double wallSeconds = 0;
    double mainCpuSeconds = 0;
    double rssMb = 0;
};

void BM_CrawlToRowLimit(benchmark::State& state) {
    constexpr std::array<int, 3> kMarks = {10000, 50000, kCrawlRowLimit};
    constexpr int kSegment = 10000;
    std::array<TMark, 3> at{};
    std::array<TMark, 3> before{};
    int totalRows = 0;
    for (auto _ : state) {
        bvtest::EngineTestEnv env;
        bvtest::MainWindowGrid grid;
        bvtest::InMemoryMainWindow window;
        TMyCheck check;
        Engine().Ui.Grid = &grid;
        Engine().Ui.MainWindow = &window;
        CreateBookmarkList();
        check.MyInit();
        TEngineState& s = Engine();
        s.CurrentSource = std::string(kSourceWebsite);
        s.CrawlRootUrl = ServerUrl("/p/0");
        s.CrawlLinkDepth = 99;
        s.CrawlExternalLinks = false;
        AddBookmark("", s.CrawlRootUrl, s.CrawlRootUrl, "", "", "");

        const auto start = Clock::now();
        const double cpuStart = MainThreadCpuSeconds();
        const auto take = [&](TMark& m, int rows) {
            m.rows = rows;
            m.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            m.mainCpuSeconds = MainThreadCpuSeconds() - cpuStart;
            m.rssMb = PeakRssMegabytes();
        };
        grid.SetAllowSort(false);
        s.CheckTotal = MarkRowsForCheck(true);
        check.CheckAllBookmarks();
        std::size_t next = 0;
        std::array<bool, 3> segmentStarted{};
        WaitInEventLoop([&] {
            if (next < kMarks.size() && !segmentStarted[next] && s.CheckDone >= kMarks[next] - kSegment) {
                take(before[next], s.CheckDone);
                segmentStarted[next] = true;
            }
            if (next < kMarks.size() && s.CheckDone >= kMarks[next]) take(at[next++], s.CheckDone);
            return !s.IsCheckRunning;
        });
        for (; next < kMarks.size(); ++next) take(at[next], s.CheckDone);
        totalRows = grid.GetCount();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        WaitInEventLoop([&check] { return check.findChildren<TCheckThread*>().isEmpty(); });
        check.MyFree();
        Engine().Ui = TEngineUi();
    }
    state.counters["rows"] = totalRows;
    for (std::size_t i = 0; i < kMarks.size(); ++i) {
        const std::string k = std::to_string(kMarks[i] / 1000) + "k";
        const double rows = std::max(1, at[i].rows - before[i].rows);
        state.counters["wall_ms_all_" + k] = at[i].wallSeconds * 1000.0;
        state.counters["wall_ms_per_row_" + k] = (at[i].wallSeconds - before[i].wallSeconds) * 1000.0 / rows;
        state.counters["main_cpu_ms_per_row_" + k] = (at[i].mainCpuSeconds - before[i].mainCpuSeconds) * 1000.0 / rows;
        state.counters["peak_rss_mb_" + k] = at[i].rssMb;
    }
    if (totalRows != kCrawlRowLimit) state.SkipWithError("the crawl did not fill the grid to its row limit");
}
BENCHMARK(BM_CrawlToRowLimit)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    // The server process serves the site.
    return RunBenchmarksWithServerProcess(argc, argv, &g_serverPort, [](bvtest::THttpTestServer& server) {
        server.Answer("/site.css", bvtest::THttpScript::Response(200, {"Content-Type: text/css"},
                                                                 "body { margin: 0; color: #333; }\n"));
        server.AnswerOthersWith([](const bvtest::THttpRequestRecord& request) {
            long n = 0;
            if (request.target.rfind("/p/", 0) == 0) n = std::atol(request.target.c_str() + 3);
            return bvtest::THttpScript::Response(200, {"Content-Type: text/html; charset=utf-8"}, SitePage(n));
        });
    });
}
