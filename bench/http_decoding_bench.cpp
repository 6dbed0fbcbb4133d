// Response body decoding: GUnzip against one zlib inflate call into a
// pre-sized buffer, DecompressBrotli against libbrotli's one-shot decoder, and
// a gzip bomb (1 MB that would inflate to 1 GB) with its peak memory.

#include <benchmark/benchmark.h>

#include <brotli/decode.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/http/brotli_body.h"
#include "engine/http/gunzip.h"
#include "tests/engine/http/body_fixtures.h"
#include "ztool/ztool_api.h"

namespace {

// Times decoders of HTTP response bodies on one generated page, held as gzip and as brotli, and
// measures the memory that one extremely compressed body costs. The page and its two packed forms
// are built once, on first use, and shared, so rival decoders get identical input. A failed decode
// is reported through SkipWithError. The last bench makes its own input and takes its memory
// figures from /proc, where the peak has to be reset ahead of each decode.
constexpr std::size_t kPageBytes = 10 * 1000 * 1000;

const std::string& Page() {
    static const std::string page = bvtest::SampleHtml(kPageBytes);
    return page;
}

// The benches take this reference ahead of their loops, so generating and compressing the page on
// the first call stays out of the timings.
const std::string& GzipPage() {
    static const std::string gz = bvtest::Gzip(Page());
    return gz;
}

const std::string& BrotliPage() {
    static const std::string br = bvtest::Brotli(Page(), 1, 6);
    return br;
}

void BM_GUnzip(benchmark::State& state) {
    const std::string& gz = GzipPage();
    for (auto _ : state) {
        std::string out = GUnzip(gz);
        benchmark::DoNotOptimize(out.data());
        if (out.size() != Page().size()) state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
    state.counters["ratio"] = static_cast<double>(Page().size()) / static_cast<double>(gz.size());
}
BENCHMARK(BM_GUnzip)->Unit(benchmark::kMillisecond);

// One inflate call with window bits 31 (gzip) into a buffer of the known size.
void BM_InflateOneShot(benchmark::State& state) {
    const std::string& gz = GzipPage();
    for (auto _ : state) {
        // Allocating and zero-filling the buffer happens inside the loop, so both are part of the
        // time.
        std::string out;
        out.resize(Page().size());
        // The empty initialiser leaves zalloc, zfree and opaque null, which makes zlib use its
        // default allocator.
        z_stream zs{};
        inflateInit2(&zs, 31);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
        zs.avail_in = static_cast<uInt>(gz.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = static_cast<uInt>(out.size());
        // With Z_FINISH, Z_STREAM_END comes back only when the whole stream, gzip trailer
        // included, was decoded into the buffer; a page longer than avail_out ends in another
        // code.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_InflateOneShot)->Unit(benchmark::kMillisecond);

void BM_DecompressBrotli(benchmark::State& state) {
    const std::string& br = BrotliPage();
    for (auto _ : state) {
        std::string out = DecompressBrotli(br);
        benchmark::DoNotOptimize(out.data());
        if (out.size() != Page().size()) state.SkipWithError("wrong size");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
    state.counters["ratio"] = static_cast<double>(Page().size()) / static_cast<double>(br.size());
}
BENCHMARK(BM_DecompressBrotli)->Unit(benchmark::kMillisecond);

// libbrotli's one-shot decoder into a buffer of the known size.
void BM_BrotliOneShot(benchmark::State& state) {
    const std::string& br = BrotliPage();
    for (auto _ : state) {
        std::string out;
        out.resize(Page().size());
        // Goes in as the buffer's capacity and comes back as the decoded length, so it is set anew
        // each round.
        std::size_t size = out.size();
        if (BrotliDecoderDecompress(br.size(), reinterpret_cast<const std::uint8_t*>(br.data()),
                                    &size, reinterpret_cast<std::uint8_t*>(out.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS)
            state.SkipWithError("brotli");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_BrotliOneShot)->Unit(benchmark::kMillisecond);

// The library call alone into a buffer of the known size: what DecompressBrotli
// adds around it is the plain-HTML test, the 20-times buffer and the copy.
void BM_ZtoolIntoPresized(benchmark::State& state) {
    const std::string& br = BrotliPage();
    // Made once ahead of the loop, unlike in the two one-shot benches, so allocation and
    // zero-filling are not timed here.
    std::string out(Page().size(), '\0');
    for (auto _ : state) {
        auto len = static_cast<std::int32_t>(out.size());
        if (!ZtoolDLL_DecompressBrotli(br.data(), static_cast<std::int64_t>(br.size()), out.data(),
                                       &len))
            state.SkipWithError("ztool");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Page().size()));
}
BENCHMARK(BM_ZtoolIntoPresized)->Unit(benchmark::kMillisecond);

// Resident-memory figures of this process in kB, from /proc/self/status.
long StatusKb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // Matches the key only at the start of a line and with its colon. From "VmRSS:   51200 kB"
        // the extraction skips the blanks and stops at the unit, giving 51200.
        if (line.rfind(key + ":", 0) == 0) {
            std::istringstream fields(line.substr(key.size() + 1));
            long kb = 0;
            fields >> kb;
            return kb;
        }
    }
    return -1;
}

// Resets the peak resident size to the current one.
void ResetPeakRss() {
    // The temporary stream is closed at the end of the statement, so the write is made before the
    // caller reads its next figure.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_GzipBomb1GB(benchmark::State& state) {
    const std::string block(1 << 20, '\0');
    // 1024 blocks of 1,048,576 zero bytes make 1,073,741,824, the same number as the 1u << 30
    // passed last.
    const std::string bomb = bvtest::GzipWrap(bvtest::RepeatedRawDeflate(block, 1024), 0, 1u << 30);
    long peakExtraKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeakRss();
        // The baseline for this round's peak: with 50000 kB here and a VmHWM of 90000 kB after the
        // decode, the round counts as 40000 kB extra, and the largest round is kept.
        const long before = StatusKb("VmRSS");
        state.ResumeTiming();
        std::string out = GUnzip(bomb);
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        peakExtraKb = std::max(peakExtraKb, StatusKb("VmHWM") - before);
        if (out.size() != kMaxDecodedBodyBytes) state.SkipWithError("not cut at the cap");
        out = std::string();
        state.ResumeTiming();
    }
    state.counters["input_MB"] = static_cast<double>(bomb.size()) / 1e6;
    state.counters["peak_extra_MB"] = static_cast<double>(peakExtraKb) / 1024.0;
}
BENCHMARK(BM_GzipBomb1GB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
