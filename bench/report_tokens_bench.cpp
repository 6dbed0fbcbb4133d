// Decoding the name tokens of a report on a developer machine: n distinct
// procedure tokens on address lines, and n thread tokens, at n, 4n and 16n.
// Linear decoding takes about four times as long for four times the tokens.

#include <benchmark/benchmark.h>

#include <string>

#include "diagnostics/report_codecs.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_log_text.h"

namespace {

constexpr const char* kPassword = "bench-password";

// A "[$1:" token for a name, as the build tools write one.
std::string ProcedureToken(const std::string& name, const std::string& salt) {
    std::string password = kPassword;
    while (password.size() < 32) password = password + TextHash4(password) + password;
    std::string d = XorCrypt(name, salt);
    d = Rc4Crypt(d, password.substr(0, 16));
    d = Rc4VariantCrypt(d, password.substr(16));
    d = Rc4Crypt(d, salt.substr(0, 4));
    const std::string rest = "SKIPSKIP" + salt + Base64Encode(d);
    return "[$1:" + TextHash4(rest) + "x" + rest + "]";
}

std::string ProcedureReport(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "[x00000001" + std::to_string(10000000 + i) + "] " +
                ProcedureToken("TfrmMain.Proc" + std::to_string(i), "salt" + std::to_string(1000 + i % 9000)) +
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
