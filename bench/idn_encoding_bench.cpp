// Every checked URL, redirect target and meta refresh passes the IDN
// encoding, so a host built to be hostile must cost linear time. Each case at
// n and 4n: four times the input must take at most five times the time (see
// the complexity line that follows each pair).

#include "engine/http/idn_encoding.h"
#include "support/random_input.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void EncodeHost(benchmark::State& state, int labelLength) {
    const int n = static_cast<int>(state.range(0));
    const std::string host = bvtest::DistinctCharacterHost(n, labelLength);
    for (auto _ : state) {
        const std::string encoded = IdnEncodeHost(host);
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// The hostile host: one label of n distinct characters.
void BM_IdnOneLongLabel(benchmark::State& state) { EncodeHost(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_IdnOneLongLabel)->Arg(21000)->Arg(84000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// The same characters in labels of the longest length DNS allows, each one
// encoded, and in labels one longer, each one converted and left as it is.
void BM_IdnLabelsOf63(benchmark::State& state) { EncodeHost(state, 63); }
BENCHMARK(BM_IdnLabelsOf63)->Arg(5250)->Arg(21000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_IdnLabelsOf64(benchmark::State& state) { EncodeHost(state, 64); }
BENCHMARK(BM_IdnLabelsOf64)->Arg(5250)->Arg(21000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A usual URL with one encoded label.
void BM_IdnUsualUrl(benchmark::State& state) {
    const std::string url = "https://www.bücher-und-märchen.example/katalog/index.html?seite=2";
    for (auto _ : state) {
        const std::string encoded = IdnEncodeUrl(url);
        benchmark::DoNotOptimize(encoded.data());
    }
}
BENCHMARK(BM_IdnUsualUrl);

}  // namespace
