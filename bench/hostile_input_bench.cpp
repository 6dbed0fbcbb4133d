// Helpers that once took time quadratic in their input, each at n and a
// multiple of n (see the complexity line that follows each pair):
// - at n and 4n, four times the input must take at most five times the
//   time: a folder listing, CSS selector lists, URL dot segments and the
//   regex step budget;
// - at n and 10n, ten times the input must take about ten times the time,
//   not a hundred: the DevTools pipe's framing of many small events and of
//   one large message, the Chromium and Netscape readers on deep folders
//   with long names, and the Chromium reader on a text of unmatched closers.
// One pair is of a cost that must stay bounded instead: caption HTML measured
// with a font size far out of range must cost what a small size costs.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "bench_support.h"
#include "deep_folder_files.h"
#include "engine/engine_state.h"
#include "engine/engine_test_env.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_sources.h"
#include "engine/sources/chromium_reader.h"
#include "engine/sources/file_readers.h"
#include "engine/sources/source_names.h"
#include "foundation/canvas.h"
#include "foundation/file_queries.h"
#include "foundation/html_parser_core.h"
#include "foundation/regex_functions.h"
#include "foundation/simple_html.h"
#include "foundation/url_resolve.h"
#include "platform/devtools_pipe.h"
#include "support/test_support.h"

namespace {

std::string Repeat(std::string_view piece, std::int64_t n) {
    std::string s;
    s.reserve(piece.size() * static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) s += piece;
    return s;
}

// A folder of n files listed into a list that holds all of them already.
void BM_ListFilesOfAListedFolder(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    QTemporaryDir dir(QDir::tempPath() + "/bvbench-XXXXXX");
    const std::string folder = dir.path().toStdString();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string name = folder + "/log-" + std::to_string(100000 + i) + ".htm";
        if (std::FILE* f = std::fopen(name.c_str(), "w")) std::fclose(f);
    }
    std::vector<std::string> listed;
    ListFiles(folder, "", listed);
    for (auto _ : state) {
        std::vector<std::string> list = listed;
        ListFiles(folder, "", list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ListFilesOfAListedFolder)->Arg(5000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The selector list of a text inside n nested elements.
void BM_CssListOfNestedText(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    TMyHtmlParserCore p;
    p.Html = Repeat("<div class=wrapper-block id=main-content>", n) + "x";
    p.Parse();
    const int text = p.GetCount() - 1;
    (void)p.GetCssClassAndIdList(text, true);  // the attributes are read once
    for (auto _ : state) benchmark::DoNotOptimize(p.GetCssClassAndIdList(text, true));
    state.SetComplexityN(n);
}
BENCHMARK(BM_CssListOfNestedText)->Arg(100000)->Arg(400000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A URL of n "./" segments, and one of n segments climbed back by n "..".
void BM_NormalizeUrlDotSegments(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::string dots = "http://h/d/" + Repeat("./", n) + "x";
    const std::string climb = "http://h/" + Repeat("a/", n) + Repeat("../", n) + "x";
    for (auto _ : state) {
        benchmark::DoNotOptimize(NormalizeUrl(dots));
        benchmark::DoNotOptimize(NormalizeUrl(climb));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_NormalizeUrlDotSegments)
    ->Arg(50000)
    ->Arg(200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A pattern that looks to the end of the text for each of its empty matches:
// the step budget all matches share ends the search in the limit error.
void BM_RegexFindAllLookingAhead(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(RegexFindAll(text, "(?=(a+))+", false));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegexFindAllLookingAhead)
    ->Arg(65536)
    ->Arg(262144)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Writes the stand-in browser's script and makes it a program.
std::string StandInBrowser(const bvtest::TempDir& dir, const std::string& body) {
    const std::string browser = dir.File("browser.sh");
    bvtest::WriteFileBytes(browser, body);
    ::chmod(browser.c_str(), 0755);
    return browser;
}

// Starts the stand-in browser on a pipe and handles what it writes until it
// closes the pipe; False with the reason in `error` when it did not start.
bool RunStandInBrowser(const std::string& browser, const std::string& dataDir,
                       const TDevToolsPipe::TMessageHandler& onMessage, std::string& error) {
    QEventLoop loop;
    TDevToolsPipe pipe;
    pipe.SetOnMessage(onMessage);
    pipe.SetOnClosed([&loop](const std::string&) { loop.quit(); });
    if (!pipe.Start(browser, dataDir, error)) return false;
    if (pipe.IsOpen()) loop.exec();
    pipe.Close(0);
    return true;
}

// n small events of 15 bytes, each a JSON object ended by NUL, as a stand-in
// browser writes them in 64-KB pieces (dd); the time from the browser's start
// to the last event handled. A read once moved the whole rest of its buffer
// after every message it handled: quadratic in the length of a read, which
// the pieces hold to about 64 KB, so that cost shows in the time per event
// more than in the pair's ratio.
void BM_DevToolsPipeManySmallEvents(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const bvtest::TempDir dir;
    const std::string input = dir.File("events");
    bvtest::WriteFileBytes(input, Repeat(std::string_view("{\"method\":\"E\"}\0", 15), n));
    const std::string browser =
        StandInBrowser(dir, "#!/bin/sh\nexec 3<&-\nexec dd if='" + input + "' bs=65536 status=none >&4\n");
    std::int64_t messages = 0;
    for (auto _ : state) {
        messages = 0;
        std::chrono::steady_clock::time_point last;
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        if (!RunStandInBrowser(
                browser, dir.File("browser-data"),
                [&messages, &last, n](const QJsonObject&) {
                    if (++messages == n) last = std::chrono::steady_clock::now();
                },
                error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (messages != n) {
            state.SkipWithError("the pipe lost events");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(last - start).count());
    }
    state.counters["events"] = static_cast<double>(messages);
    state.counters["MB"] = static_cast<double>(n) * 15 / (1024.0 * 1024.0);
    state.counters["time_per_event"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}
BENCHMARK(BM_DevToolsPipeManySmallEvents)
    ->Arg(140000)
    ->Arg(1400000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// One reply of n MB, as the page's HTML comes (Runtime.evaluate of its outer
// HTML), written by a stand-in browser in 64-KB pieces with a pause after
// each, as a browser that writes no faster than the pipe is read: every
// piece is read and framed on its own. The time is the reading thread's CPU
// time from the browser's start to the page's text taken out of the handled
// reply (the pauses are the browser's). The search for the message's end
// once went over all of it at every read: quadratic in the message's size.
void BM_DevToolsPipeOneLargeMessage(benchmark::State& state) {
    const std::int64_t megabytes = state.range(0);
    const bvtest::TempDir dir;
    const std::string input = dir.File("reply");
    // A page without the quotes and line breaks that JSON escapes: QtCore
    // parses an escaped string far more slowly, which would hide the
    // framing's cost.
    const std::string_view piece = "<p class=c>Some text of the page.</p> ";
    const std::int64_t pieces = megabytes * 1024 * 1024 / static_cast<std::int64_t>(piece.size());
    const std::string reply =
        R"({"id":1,"result":{"result":{"type":"string","value":")" + Repeat(piece, pieces) + std::string("\"}}}\0", 5);
    bvtest::WriteFileBytes(input, reply);
    const std::size_t blocks = (reply.size() + 65535) / 65536;
    // The pause reads the silent command pipe for 2 ms: no process per pause.
    const std::string browser =
        StandInBrowser(dir, "#!/bin/bash\nfor ((i = 0; i < " + std::to_string(blocks) + "; i++)); do\n  dd if='" +
                                input + "' bs=65536 skip=$i count=1 status=none >&4\n  read -r -t 0.002 -u 3\ndone\n");
    std::size_t pageBytes = 0;
    for (auto _ : state) {
        pageBytes = 0;
        double last = 0;
        std::string error;
        const double start = ThreadCpuSeconds();
        if (!RunStandInBrowser(
                browser, dir.File("browser-data"),
                [&pageBytes, &last](const QJsonObject& m) {
                    pageBytes =
                        m.value("result").toObject().value("result").toObject().value("value").toString().size();
                    last = ThreadCpuSeconds();
                },
                error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        if (pageBytes != static_cast<std::size_t>(pieces) * piece.size()) {
            state.SkipWithError("the page did not come whole");
            break;
        }
        state.SetIterationTime(last - start);
    }
    state.counters["MB"] = static_cast<double>(megabytes);
    state.counters["pieces"] = static_cast<double>(blocks);
    state.SetComplexityN(megabytes);
}
BENCHMARK(BM_DevToolsPipeOneLargeMessage)
    ->Arg(8)
    ->Arg(80)
    ->ArgName("MB")
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A reader alone, without the grid, on n folders nested in each other, each
// with a 500-byte name and a bookmark: every bookmark keeps its folder path,
// which once held every folder above it. The peak memory above the start is
// that of the first read, before the timed ones; the heap first gives its
// free pages back, so that what the read uses shows as pages it touches anew.
template <typename Read>
void ReadDeepFolders(benchmark::State& state, Read read) {
    malloc_trim(0);
    ResetPeakRss();
    const double before = PeakRssMegabytes();
    read();
    state.counters["peak_above_start_MB"] = PeakRssMegabytes() - before;
    for (auto _ : state) read();
    state.counters["bookmarks"] = BookmarkList()->Count();
    state.SetComplexityN(state.range(0));
    FreeBookmarkList();
}

void BM_ChromiumReaderDeepFolders(benchmark::State& state) {
    bvtest::EngineTestEnv env;
    Engine().CurrentSource = std::string(kSourceChrome);
    TCheckFile& file = Engine().CheckFile;
    file.Text = DeepChromiumFile(static_cast<int>(state.range(0)));
    file.DecodeJsonEscapes();
    state.counters["file_MB"] = static_cast<double>(file.Text.size()) / (1024.0 * 1024.0);
    ReadDeepFolders(state, [] {
        ClearBookmarks();
        ParseChromiumBookmarks();
    });
}
BENCHMARK(BM_ChromiumReaderDeepFolders)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_NetscapeReaderDeepFolders(benchmark::State& state) {
    bvtest::EngineTestEnv env;
    const std::string path = env.Dir().File("deep.html");
    const std::string text = DeepNetscapeFile(static_cast<int>(state.range(0)));
    bvtest::WriteFileBytes(path, text);
    Engine().CurrentSource = std::string(kSourceHtmlFile);
    Engine().Ui.ShowInfoMessageHook = [](std::string_view) {};
    Engine().Ui.OpenFileDialogHook = [path](std::string_view, std::string_view) { return path; };
    state.counters["file_MB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    ReadDeepFolders(state, [] {
        ClearBookmarks();
        ReadHtmlBookmarks();
    });
}
BENCHMARK(BM_NetscapeReaderDeepFolders)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Caption HTML measured with a font size of 5 and of 44555: the second is out
// of range and leaves the size in force, so it must cost about what the first
// costs (a font that size was once shaped, at a cost without bound).
void BM_CaptionMeasureFontSize(benchmark::State& state) {
    const std::string text = "<font size=" + std::to_string(state.range(0)) + ">x</font>";
    QImage image(300, 120, QImage::Format_ARGB32);
    TCanvas canvas = TCanvas::Measuring(&image);
    TMyDrawHtmlInfo info;
    for (auto _ : state) {
        DrawSimpleHtml(info, canvas, Rect(0, 0, 300, 120), text, true, QPoint(0, 0), 4, false);
        benchmark::DoNotOptimize(info.Height);
    }
    state.counters["height"] = info.Height;
    state.counters["text_height"] = info.TextHeight;
    state.SetLabel(text);
}
BENCHMARK(BM_CaptionMeasureFontSize)->Arg(5)->Arg(44555)->Unit(benchmark::kMicrosecond);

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

// The Chromium reader on open brackets followed by as many closers that match
// none of them, in three shapes: a closer that matched nothing once walked the
// whole stack. Last of the file: its malloc settings stay with the process.
void BM_ParseUnmatchedClosers(benchmark::State& state, int shape) {
    // The scan's own cost: memory stays with the process between runs, so
    // neither size pays the kernel for fresh pages (a 640 KB input needs
    // megabytes of bookkeeping, a 64 KB one fits the heap as it is).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    bvtest::EngineTestEnv env;
    Engine().CurrentSource = std::string(kSourceChrome);
    TCheckFile& file = Engine().CheckFile;
    file.Text = UnmatchedClosers(static_cast<std::size_t>(state.range(0)) * 1024, shape);
    for (auto _ : state) {
        ClearBookmarks();
        ParseChromiumBookmarks();
    }
    state.counters["KB"] = static_cast<double>(file.Text.size()) / 1024.0;
    state.counters["bookmarks"] = BookmarkList()->Count();
    state.SetLabel(shape == 0 ? "{ [..[ }..}" : shape == 1 ? "{} [..[ }..}" : "{..{ ]..]");
    state.SetComplexityN(state.range(0));
    FreeBookmarkList();
}
// 64 KB and 640 KB of each shape.
void ClosersPair(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(640)->ArgName("KB")->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_ParseUnmatchedClosers, shape_0, 0)->Apply(ClosersPair);
BENCHMARK_CAPTURE(BM_ParseUnmatchedClosers, shape_1, 1)->Apply(ClosersPair);
BENCHMARK_CAPTURE(BM_ParseUnmatchedClosers, shape_2, 2)->Apply(ClosersPair);

}  // namespace

// The pipe needs an event loop and the captions QtGui's fonts.
int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
