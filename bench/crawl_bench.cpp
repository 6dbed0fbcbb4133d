// The web-site crawl, four ways:
//
// BM_CrawlToRowLimit: through the real check road (scheduler, workers, HTTP
// client, classification, crawl) into the real result grid, on a generated
// loopback site: page N links the 10 new pages 10N+1 .. 10N+10, 20 pages
// already known and the site's style sheet. The check runs until the crawl
// has filled the grid to its row limit and every row is checked. Wall time,
// main-thread CPU and peak RSS are taken when 10000, 50000 and 100000 rows
// are done; "per row" is over the 10000 rows before each mark, so a cost
// that grows with the list shows as a rising figure.
//
// BM_CrawlPageVsBareExtraction: CrawlPage over every page of the corpus
// (bench/corpus.h) on the main thread, against the floor of the same work:
// Parse, the three extractions and a walk over the link views of the same
// pages. Main-thread CPU, the first (cold) round apart from the median of
// the next five, interleaved round by round.
//
// BM_CrawlPageDocsSiteInRowOrder: the corpus folder as a site, crawled from
// its index.html to link depth 3 by CrawlPage alone on the main thread, the
// rows taken in row order and answered from memory: CrawlPage's own CPU in
// such a crawl, and rows that come out the same on every run.
//
// BM_CrawlDocsSiteDepth3: the same site crawl through the real check road,
// served from a child process; the process's CPU (that is the crawl's
// alone), the cold first run apart from the median of the next five.
//
// BV_CRAWL_ROWS=<file> (or "-" for standard output) writes the rows of the
// corpus benches once each, so that the results of two builds can be
// compared with diff: URL, depth and linked-from page of the two CrawlPage
// benches in row order; URL, status code and status text of the road's
// crawl sorted by URL, since there which page finds a link first (and so a
// row's depth, linked-from page and place) depends on the order the workers
// finish in.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"
#include "bench_support.h"
#include "check_road_files.h"
#include "corpus.h"
#include "server_process.h"
#include "support/http_test_server.h"
#include "support/main_window_grid.h"
#include "support/main_window_recorder.h"

namespace {

int g_serverPort = 0;

using Clock = std::chrono::steady_clock;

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
        const double cpuStart = ThreadCpuSeconds();
        const auto take = [&](TMark& m, int rows) {
            m.rows = rows;
            m.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
            m.mainCpuSeconds = ThreadCpuSeconds() - cpuStart;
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

constexpr int kSteadyRuns = 5;

// Where BV_CRAWL_ROWS names a file, the rows of one run are appended to it
// under a heading; main empties the file first.
void WriteRows(const char* heading, const std::vector<std::string>& rows) {
    const char* where = std::getenv("BV_CRAWL_ROWS");
    if (where == nullptr || *where == '\0') return;
    const bool toStdout = std::string_view(where) == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(where, "a");
    if (out == nullptr) return;
    std::fprintf(out, "# %s: %zu rows\n", heading, rows.size());
    for (const std::string& row : rows) std::fprintf(out, "%s\n", row.c_str());
    if (toStdout)
        std::fflush(out);
    else
        std::fclose(out);
}

// The text with every occurrence of `from` replaced, so that rows of runs
// against servers on different ports compare equal.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every row of the grid: URL, depth and linked-from page, the origin
// written as "http://site/".
std::vector<std::string> GridRows(const IResultGrid& grid, std::string_view origin) {
    std::vector<std::string> rows;
    for (int i = 0; i < grid.GetCount(); ++i) {
        const TBookmark* b = BookmarkOfRow(grid.GetItem(i));
        rows.push_back(
            ReplaceAll(b->Url() + "\t" + std::to_string(b->Depth) + "\t" + b->LinkedFromPage, origin, "http://site/"));
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The corpus folder as a site

constexpr std::string_view kDocsFolder = "/docs/";

// The corpus's pages and, when it was read from a folder, every other file
// of that folder (sources, style sheets, scripts, images), under kDocsFolder.
const std::vector<TRoadFile>& DocsSiteFiles() {
    static const std::vector<TRoadFile> files = [] {
        std::vector<TRoadFile> site;
        for (const TBenchPage& page : BenchCorpus().Pages)
            site.push_back({std::string(kDocsFolder) + page.Path, RoadContentType(page.Path), page.Bytes, true});
        for (TRoadFile& f : CorpusOtherFiles()) {
            f.Target.insert(0, kDocsFolder.substr(0, kDocsFolder.size() - 1));
            site.push_back(std::move(f));
        }
        return site;
    }();
    return files;
}

// ---------------------------------------------------------------------------
// CrawlPage against the bare extraction

constexpr const char* kCorpusSite = "http://docs.test/";

// A web-site source crawled from a root under kCorpusSite to a link depth,
// with its root's row added, in a private engine world bound to a grid and an
// in-memory main window; the world ends with the object.
struct TCorpusCrawl {
    TCorpusCrawl(const std::string& rootPath, int depth) {
        Engine().Ui.Grid = &grid;
        Engine().Ui.MainWindow = &window;
        CreateBookmarkList();
        TEngineState& s = Engine();
        s.CurrentSource = std::string(kSourceWebsite);
        s.CrawlRootUrl = kCorpusSite + rootPath;
        s.CrawlLinkDepth = depth;
        s.CrawlExternalLinks = false;
        AddBookmark("", s.CrawlRootUrl, s.CrawlRootUrl, "", "", "");
    }
    ~TCorpusCrawl() { Engine().Ui = TEngineUi(); }
    TCorpusCrawl(const TCorpusCrawl&) = delete;
    TCorpusCrawl& operator=(const TCorpusCrawl&) = delete;

    bvtest::EngineTestEnv env;
    bvtest::MainWindowGrid grid;
    bvtest::InMemoryMainWindow window;
};

// CrawlPage over every corpus page, each as the final URL of the root's row
// at depth 0, into a fresh list; main-thread CPU seconds.
double CrawlCorpusPages(std::vector<std::string>* rows) {
    TCorpusCrawl crawl("index.html", 99);
    bvtest::MainWindowGrid& grid = crawl.grid;
    TBookmark* root = BookmarkList()->Item(0);
    const std::string headers = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
    const double start = ThreadCpuSeconds();
    for (const TBenchPage& page : BenchCorpus().Pages) {
        root->UrlAfterCheck = kCorpusSite + page.Path;
        CrawlPage(root, headers, page.Bytes);
    }
    const double seconds = ThreadCpuSeconds() - start;
    if (rows != nullptr) *rows = GridRows(grid, kCorpusSite);
    return seconds;
}

// The floor of CrawlPage's work on the same pages: Parse, the three
// extractions, and a walk over every element's link view; main-thread CPU
// seconds. `links` counts the elements with a link.
double BareExtraction(std::size_t& links) {
    links = 0;
    const double start = ThreadCpuSeconds();
    for (const TBenchPage& page : BenchCorpus().Pages) {
        const std::string pageUrl = kCorpusSite + page.Path;
        TMyHtmlParserCore parser;
        parser.Html = page.Bytes;
        parser.Parse();
        parser.ExtractLinks(pageUrl);
        parser.ExtractBackground(pageUrl);
        parser.ExtractStyleSheets(pageUrl);
        std::size_t scripts = 0;
        for (std::size_t k = 0; k < parser.Elements.size(); ++k) {
            const TMyHtmlElementList::TLinkView v = parser.Elements.LinkView(k);
            if (v.TagCode == tcScript) ++scripts;
            if (!v.Link.empty()) ++links;
        }
        benchmark::DoNotOptimize(scripts);
    }
    return ThreadCpuSeconds() - start;
}

void BM_CrawlPageVsBareExtraction(benchmark::State& state) {
    double crawlCold = 0;
    double bareCold = 0;
    std::vector<double> crawl;
    std::vector<double> bare;
    std::vector<double> ratio;
    std::vector<std::string> rows;
    std::size_t links = 0;
    for (auto _ : state) {
        for (int round = 0; round <= kSteadyRuns; ++round) {
            const double c = CrawlCorpusPages(round == 0 ? &rows : nullptr);
            const double b = BareExtraction(links);
            if (round == 0) {
                crawlCold = c;
                bareCold = b;
                continue;
            }
            crawl.push_back(c);
            bare.push_back(b);
            ratio.push_back(c / b);
        }
        state.SetIterationTime(Median(crawl));
    }
    WriteRows("CrawlPage over the corpus pages (URL, depth, linked from)", rows);
    const TBenchCorpus& corpus = BenchCorpus();
    state.counters["pages"] = static_cast<double>(corpus.Pages.size());
    state.counters["rows_added"] = static_cast<double>(rows.size());
    state.counters["crawl_ms_cold"] = crawlCold * 1000.0;
    state.counters["bare_ms_cold"] = bareCold * 1000.0;
    state.counters["crawl_ms"] = Median(crawl) * 1000.0;
    state.counters["bare_ms"] = Median(bare) * 1000.0;
    state.counters["ratio"] = Median(ratio);
    std::printf(
        "CrawlPage vs bare extraction, %zu pages (%.1f MB, %s), main-thread CPU:\n"
        "  CrawlPage:                                  cold %7.1f ms, median of %d %7.1f ms (%zu rows added)\n"
        "  Parse + 3 extractions + link-view walk:     cold %7.1f ms, median of %d %7.1f ms (%zu links)\n"
        "  ratio CrawlPage / bare: cold %.2f, median of %d %.2f (goal <= 1.2)\n",
        corpus.Pages.size(), static_cast<double>(corpus.TotalBytes) / 1e6, corpus.Source.c_str(), crawlCold * 1000.0,
        kSteadyRuns, Median(crawl) * 1000.0, rows.size(), bareCold * 1000.0, kSteadyRuns, Median(bare) * 1000.0, links,
        crawlCold / bareCold, kSteadyRuns, Median(ratio));
    std::fflush(stdout);
}
BENCHMARK(BM_CrawlPageVsBareExtraction)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The depth-3 crawl of the site with CrawlPage alone

// The site's file at a URL of `origin` ("http://host/"), its query left out;
// nullptr for none.
const TRoadFile* SiteFileAt(std::string_view url, std::string_view origin) {
    static const std::unordered_map<std::string, const TRoadFile*> byTarget = [] {
        std::unordered_map<std::string, const TRoadFile*> map;
        for (const TRoadFile& f : DocsSiteFiles()) map.emplace(f.Target, &f);
        return map;
    }();
    if (url.rfind(origin, 0) != 0) return nullptr;
    url.remove_prefix(origin.size() - 1);
    const auto it = byTarget.find(std::string(url.substr(0, url.find('?'))));
    return it == byTarget.end() ? nullptr : it->second;
}

// The site crawled to depth 3 by CrawlPage alone, on the main thread: the
// rows are taken in row order, each answered from the site's files in
// memory, so the rows come out the same on every run. Main-thread CPU
// seconds spent in CrawlPage.
double CrawlDocsSiteInRowOrder(std::vector<std::string>* rows) {
    TCorpusCrawl crawl("docs/index.html", 3);
    bvtest::MainWindowGrid& grid = crawl.grid;
    double seconds = 0;
    for (int i = 0; i < grid.GetCount(); ++i) {
        TBookmark* b = BookmarkOfRow(grid.GetItem(i));
        b->UrlAfterCheck = b->Url();
        const TRoadFile* f = SiteFileAt(b->Url(), kCorpusSite);
        const std::string headers = f != nullptr ? "HTTP/1.1 200 OK\r\nContent-Type: " + f->ContentType + "\r\n"
                                                 : "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n";
        const std::string_view body = f != nullptr ? std::string_view(f->Body) : "<html><body>Not found</body></html>";
        const double start = ThreadCpuSeconds();
        CrawlPage(b, headers, body);
        seconds += ThreadCpuSeconds() - start;
    }
    if (rows != nullptr) *rows = GridRows(grid, kCorpusSite);
    return seconds;
}

void BM_CrawlPageDocsSiteInRowOrder(benchmark::State& state) {
    double cold = 0;
    std::vector<double> steady;
    std::vector<std::string> rows;
    for (auto _ : state) {
        cold = CrawlDocsSiteInRowOrder(&rows);
        for (int run = 0; run < kSteadyRuns; ++run) steady.push_back(CrawlDocsSiteInRowOrder(nullptr));
        state.SetIterationTime(Median(steady));
    }
    WriteRows("depth-3 crawl of the corpus site by CrawlPage alone, in row order (URL, depth, linked from)", rows);
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["crawl_page_ms_cold"] = cold * 1000.0;
    state.counters["crawl_page_ms"] = Median(steady) * 1000.0;
    std::printf(
        "Depth-3 crawl of the corpus site by CrawlPage alone (%zu rows), main-thread CPU in CrawlPage:\n"
        "  cold %.1f ms, median of %d %.1f ms\n",
        rows.size(), cold * 1000.0, kSteadyRuns, Median(steady) * 1000.0);
    std::fflush(stdout);
}
BENCHMARK(BM_CrawlPageDocsSiteInRowOrder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The depth-3 crawl of the site through the check road

struct TCrawlRun {
    double processCpu = 0;
    double mainCpu = 0;
    double wall = 0;
    int rows = 0;
};

// One crawl of the site from its index.html to link depth 3.
TCrawlRun CrawlDocsSite(std::vector<std::string>* rows) {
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
    s.CrawlRootUrl = ServerUrl(std::string(kDocsFolder) + "index.html");
    s.CrawlLinkDepth = 3;
    s.CrawlExternalLinks = false;
    AddBookmark("", s.CrawlRootUrl, s.CrawlRootUrl, "", "", "");

    TCrawlRun run;
    const double cpuStart = ProcessCpuSeconds();
    const double mainStart = ThreadCpuSeconds();
    const auto start = Clock::now();
    grid.SetAllowSort(false);
    s.CheckTotal = MarkRowsForCheck(true);
    check.CheckAllBookmarks();
    WaitInEventLoop([&s] { return !s.IsCheckRunning; });
    run.wall = std::chrono::duration<double>(Clock::now() - start).count();
    run.processCpu = ProcessCpuSeconds() - cpuStart;
    run.mainCpu = ThreadCpuSeconds() - mainStart;
    run.rows = grid.GetCount();
    if (rows != nullptr) {
        // Which page finds a link first, and so the row's depth and
        // linked-from page, depends on the order the workers finish in.
        rows->clear();
        const std::string origin = ServerUrl("/");
        for (int i = 0; i < grid.GetCount(); ++i) {
            const TBookmark* b = BookmarkOfRow(grid.GetItem(i));
            rows->push_back(ReplaceAll(b->Url() + "\t" + b->StatusCode + "\t" + b->StatusText, origin, "http://site/"));
        }
        std::sort(rows->begin(), rows->end());
    }
    WaitInEventLoop([&check] { return check.findChildren<TCheckThread*>().isEmpty(); });
    check.MyFree();
    Engine().Ui = TEngineUi();
    return run;
}

void BM_CrawlDocsSiteDepth3(benchmark::State& state) {
    TCrawlRun cold;
    std::vector<double> cpu;
    std::vector<double> mainCpu;
    std::vector<double> wall;
    std::vector<std::string> rows;
    for (auto _ : state) {
        cold = CrawlDocsSite(&rows);
        for (int run = 0; run < kSteadyRuns; ++run) {
            const TCrawlRun r = CrawlDocsSite(nullptr);
            cpu.push_back(r.processCpu);
            mainCpu.push_back(r.mainCpu);
            wall.push_back(r.wall);
        }
        state.SetIterationTime(Median(wall));
    }
    WriteRows("depth-3 crawl of the corpus site through the check road, sorted (URL, status code, status text)", rows);
    state.counters["rows"] = cold.rows;
    state.counters["cpu_s_cold"] = cold.processCpu;
    state.counters["cpu_s"] = Median(cpu);
    state.counters["main_cpu_s"] = Median(mainCpu);
    state.counters["wall_s"] = Median(wall);
    std::printf(
        "Depth-3 crawl of the corpus site (%zu files served, %d rows):\n"
        "  process CPU (client only):  cold %.2f s, median of %d %.2f s (goal <= 2 s)\n"
        "  main-thread CPU:            cold %.2f s, median of %d %.2f s\n"
        "  wall:                       cold %.2f s, median of %d %.2f s\n",
        DocsSiteFiles().size(), cold.rows, cold.processCpu, kSteadyRuns, Median(cpu), cold.mainCpu, kSteadyRuns,
        Median(mainCpu), cold.wall, kSteadyRuns, Median(wall));
    std::fflush(stdout);
}
BENCHMARK(BM_CrawlDocsSiteDepth3)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (const char* where = std::getenv("BV_CRAWL_ROWS");
        where != nullptr && *where != '\0' && std::string_view(where) != "-") {
        if (std::FILE* f = std::fopen(where, "w")) std::fclose(f);
    }
    // The files are read before the fork, so both processes have them.
    DocsSiteFiles();
    // The server process serves the generated site and the corpus site.
    return RunBenchmarksWithServerProcess(argc, argv, &g_serverPort, [](bvtest::THttpTestServer& server) {
        server.Answer("/site.css", bvtest::THttpScript::Response(200, {"Content-Type: text/css"},
                                                                 "body { margin: 0; color: #333; }\n"));
        for (const TRoadFile& f : DocsSiteFiles())
            server.Answer(f.Target, bvtest::THttpScript::Response(200, {"Content-Type: " + f.ContentType}, f.Body));
        server.AnswerOthersWith([](const bvtest::THttpRequestRecord& request) {
            if (request.target.rfind("/p/", 0) == 0)
                return bvtest::THttpScript::Response(200, {"Content-Type: text/html; charset=utf-8"},
                                                     SitePage(std::atol(request.target.c_str() + 3)));
            // A file of the corpus site asked for with a query ("x.css?v=2").
            const std::string path = request.target.substr(0, request.target.find('?'));
            for (const TRoadFile& f : DocsSiteFiles())
                if (f.Target == path)
                    return bvtest::THttpScript::Response(200, {"Content-Type: " + f.ContentType}, f.Body);
            return bvtest::THttpScript::Response(404, {"Content-Type: text/html"},
                                                 "<html><body>Not found</body></html>");
        });
    });
}
