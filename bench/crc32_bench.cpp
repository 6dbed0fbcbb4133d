// CRC-32 of page-sized texts against zlib's own routine.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <zlib.h>

#include "foundation/crc32.h"

namespace {

// Built once, on the first call, then shared: the fixed seed makes both benchmarks hash the same
// 10 MiB in every run.
const std::string& Input() {
    static const std::string s = [] {
        std::mt19937 gen(7);
        std::string t(10 * 1024 * 1024, '\0');
        for (char& c : t) c = static_cast<char>(gen() & 0xFF);
        return t;
    }();
    return s;
}

void BM_Crc32OfText(benchmark::State& state) {
    // Fetched before the loop, so generating the bytes is not timed.
    const std::string& in = Input();
    // Without DoNotOptimize the compiler could drop the unused checksum.
    for (auto _ : state) benchmark::DoNotOptimize(Crc32OfText(in));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_Crc32OfText)->Unit(benchmark::kMillisecond);

void BM_ZlibCrc32(benchmark::State& state) {
    const std::string& in = Input();
    // Starts from CRC 0; the length must fit zlib's 32-bit uInt, as 10485760 does.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            crc32(0L, reinterpret_cast<const Bytef*>(in.data()), static_cast<uInt>(in.size())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(in.size()));
}
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
