// The colouring memo on the offscreen platform:
// - BreakLongLines of a 5 MB page source on one line;
// - SetTextWrapped of that page into a plain memo (breaking and loading);
// - 10000 log lines appended one at a time to a memo with the log colours
//   and a keyword, as the log window does while a check runs;
// - one repaint of a full page of a 100000-line log in the middle.

#include <benchmark/benchmark.h>

#include <string>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "bench_support.h"
#include "views/plus_memo.h"

namespace {

// A page source of about `bytes` bytes without a line break.
std::string OneLinePage(std::size_t bytes) {
    std::string page = "<!DOCTYPE html><html><head><title>t</title></head><body>";
    for (int i = 0; page.size() < bytes; ++i)
        page += "<p class=\"c\"><a href=\"https://www.example.com/docs/" + std::to_string(i) +
                "/page.html\">Some link text, " + std::to_string(i) + "</a> and more words;</p>";
    page += "</body></html>";
    return page;
}

const std::string& Page() {
    static const std::string page = OneLinePage(5 * 1024 * 1024);
    return page;
}

std::string LogLine(int i) {
    switch (i % 5) {
        case 0:
            return "> GET https://www.example.com/page" + std::to_string(i) + " HTTP/1.1";
        case 1:
            return "< HTTP/1.1 200 OK";
        case 2:
            return "  hdr> server: cloudflare";
        case 3:
            return "error> connection reset by peer at " + std::to_string(i);
        default:
            return "plain line " + std::to_string(i);
    }
}

void MakeLogMemo(TPlusMemo& memo) {
    memo.SetReadOnly(true);
    memo.Setaaa_HighlightLog(true);
    memo.Setaaa_Keywords({"cloudflare #yellow #red"});
    memo.Loaded();
    memo.resize(1000, 700);
    memo.show();
    QApplication::processEvents();
}

void BM_BreakLongLines(benchmark::State& state) {
    const std::string& page = Page();
    for (auto _ : state) benchmark::DoNotOptimize(TPlusMemo::BreakLines(page, 80));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_BreakLongLines)->Unit(benchmark::kMillisecond);

void BM_SetTextWrapped(benchmark::State& state) {
    const std::string& page = Page();
    TPlusMemo memo;
    memo.SetReadOnly(true);
    memo.Loaded();
    memo.resize(1000, 700);
    memo.show();
    QApplication::processEvents();
    for (auto _ : state) {
        memo.SetTextWrapped(page);
        QApplication::processEvents();
    }
    state.counters["lines"] = memo.GetLines()->Count();
}
BENCHMARK(BM_SetTextWrapped)->Unit(benchmark::kMillisecond);

void BM_AppendLogLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TPlusMemo memo;
        MakeLogMemo(memo);
        state.ResumeTiming();
        for (int i = 0; i < 10000; ++i) memo.GetLines()->Add(LogLine(i));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_AppendLogLines)->Unit(benchmark::kMillisecond);

void BM_RepaintLogPage(benchmark::State& state) {
    TPlusMemo memo;
    MakeLogMemo(memo);
    std::string log;
    for (int i = 0; i < 100000; ++i) log += LogLine(i) + "\n";
    memo.SetText(log);
    QScrollBar* bar = memo.GetEditor()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    for (auto _ : state) memo.GetEditor()->viewport()->repaint();
}
BENCHMARK(BM_RepaintLogPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
