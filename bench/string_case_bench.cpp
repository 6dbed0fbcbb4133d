// Speed of the length-keeping case mapping on a large mixed text.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "foundation/string_case.h"

namespace {

// About 10 MB of mostly ASCII words with some Latin, Cyrillic and CJK words,
// in a fixed pseudo-random order.
const std::string& MixedText() {
    // Built on the first call and then shared by both benches, so they work on the same bytes.
    static const std::string text = [] {
        const char* words[] = {
            "The",     "quick",  "BROWN",   "fox",    "jumps",  "over",  "the",    "lazy",
            "Dog",     "HTTP",   "https://Example.COM/Path?Query=1",     "Bookmark",
            "link",    "Status", "404",     "Not",    "Found",  "<A HREF=\"x\">", "page",
            "Titel",   "Straße", "ÄÖÜ",     "über",   "Café",   "Ñandú", "Привет", "МИР",
            "漢字",    "東京",   "テキスト",
        };
        // The first 20 entries, up to "Titel", must stay pure ASCII, since the choice below splits
        // the array at this index.
        constexpr std::size_t kAsciiWords = 20;
        constexpr std::size_t kAllWords = sizeof(words) / sizeof(words[0]);
        std::string s;
        // The last word may run past 10 MB; the 64 spare bytes take it without a reallocation.
        s.reserve(10 * 1024 * 1024 + 64);
        std::uint32_t seed = 12345;
        while (s.size() < 10 * 1024 * 1024) {
            // Unsigned arithmetic wraps modulo 2^32 by definition, so the fixed seed gives the
            // same text on every run.
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, so they are dropped.
            // With r = 57, 57 % 10 is 7 and the word is 5 % 20 = 5, "over"; with r = 50 the
            // remainder is 0 and the word is 20 + 5 % 10 = 25, "Привет".
            const std::uint32_t r = seed >> 8;
            // Nine words in ten are ASCII.
            const std::size_t pick =
                (r % 10 != 0) ? (r / 10) % kAsciiWords : kAsciiWords + (r / 10) % (kAllWords - kAsciiWords);
            s += words[pick];
            s += (r % 13 == 0) ? '\n' : ' ';
        }
        return s;
    }();
    return text;
}

void BM_LowerCaseUtf8Mixed(benchmark::State& state) {
    const std::string& text = MixedText();
    // Done before the loop, so the table's cost stays out of the timing.
    BuildLowerCaseTable();
    for (auto _ : state) {
        std::string low = LowerCaseUtf8(text);
        benchmark::DoNotOptimize(low.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LowerCaseUtf8Mixed)->Unit(benchmark::kMillisecond);

void BM_UpperCaseUtf8Mixed(benchmark::State& state) {
    const std::string& text = MixedText();
    // Either bench can be run alone through a filter, so each makes this call itself.
    BuildLowerCaseTable();
    for (auto _ : state) {
        std::string up = UpperCaseUtf8(text);
        benchmark::DoNotOptimize(up.data());
    }
    // The rate counts input bytes, whatever length the result has.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_UpperCaseUtf8Mixed)->Unit(benchmark::kMillisecond);

}  // namespace
