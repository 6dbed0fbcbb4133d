// Every checked URL, redirect target and meta refresh passes the IDN
// encoding, so a host built to be hostile must cost no more than linear time:
// 4 times the characters may take at most about 4 times as long.

#include "engine/http/idn_encoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// n distinct CJK characters (3 UTF-8 bytes each), a "." after every
// labelLength of them.
std::string DistinctCharacterHost(int n, int labelLength) {
    std::string host;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % labelLength == 0) host += '.';
        const unsigned c = 0x4E00u + static_cast<unsigned>(i);
        host += static_cast<char>(0xE0u | (c >> 12));
        host += static_cast<char>(0x80u | ((c >> 6) & 0x3Fu));
        host += static_cast<char>(0x80u | (c & 0x3Fu));
    }
    return host;
}

void EncodeHost(benchmark::State& state, int labelLength) {
    const int n = static_cast<int>(state.range(0));
    const std::string host = DistinctCharacterHost(n, labelLength);
    for (auto _ : state) {
        const std::string encoded = IdnEncodeHost(host);
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// The hostile host: one label of n distinct characters.
void BM_IdnOneLongLabel(benchmark::State& state) { EncodeHost(state, static_cast<int>(state.range(0))); }
BENCHMARK(BM_IdnOneLongLabel)->Arg(5250)->Arg(21000)->Unit(benchmark::kMicrosecond)->Complexity();

// The same characters in labels of the longest length DNS allows, each
// one encoded.
void BM_IdnLabelsOf63(benchmark::State& state) { EncodeHost(state, 63); }
BENCHMARK(BM_IdnLabelsOf63)->Arg(5250)->Arg(21000)->Unit(benchmark::kMillisecond)->Complexity();

// A usual host with one encoded label.
void BM_IdnUsualHost(benchmark::State& state) {
    const std::string host = "www.bücher-und-märchen.example";
    for (auto _ : state) {
        const std::string encoded = IdnEncodeHost(host);
        benchmark::DoNotOptimize(encoded.data());
    }
}
BENCHMARK(BM_IdnUsualHost);

}  // namespace
