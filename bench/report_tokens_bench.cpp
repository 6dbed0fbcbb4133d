// Decoding the name tokens of a report on a developer machine: n distinct
// procedure tokens on address lines, and n thread tokens, at n, 4n and 16n.
// Linear decoding takes about four times as long for four times the tokens.

#include <benchmark/benchmark.h>

#include <string>

#include "developer_token.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_log_text.h"

namespace {

constexpr const char* kPassword = "bench-password";

std::string ProcedureReport(int n) {
    // Tokens as the map builder writes them.
    TDeveloperTokenMaker maker(kPassword);
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "[x00000001" + std::to_string(10000000 + i) + "] " + maker.Make("TfrmMain.Proc" + std::to_string(i)) +
                " (12)\r\n";
    return text;
}

std::string ThreadReport(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "#" + std::to_string(i) + ": running......." +
                MakeThreadNameToken("TCheckThread: " + std::to_string(i)) + "\r\n";
    return text;
}

void BM_DecodeProcedureTokens(benchmark::State& state) {
    const std::string text = ProcedureReport(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DecodeReportTokensWith(text, kPassword));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeProcedureTokens)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_DecodeThreadTokens(benchmark::State& state) {
    const std::string text = ThreadReport(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DecodeReportTokensWith(text, kPassword));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeThreadTokens)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
