// Speed of the text conversion over page-sized inputs.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "foundation/text_encoding.h"

namespace {

constexpr std::size_t kSize = 10 * 1024 * 1024;

// Mostly ASCII markup-like text with a non-ASCII character every few words,
// as UTF-8 or as Windows-1252.
std::string MixedText(bool utf8) {
    static const char* const words[] = {"<div class=\"item\">", "link", "bookmark", "</div>\n", "the", "page",
                                        "href=\"https://example.com/\"", "text", "and", "more"};
    static const char* const utf8Chars[] = {"\xC3\xA9", "\xC3\xBC", "\xE2\x82\xAC", "\xE2\x80\x9C", "\xF0\x9F\x98\x80"};
    static const char* const cp1252Chars[] = {"\xE9", "\xFC", "\x80", "\x93", "\xDF"};
    // Both tables have five entries, so one pick fits either, and the same seed draws the same
    // words for both encodings.
    const char* const* const extra = utf8 ? utf8Chars : cp1252Chars;
    std::mt19937 gen(42);
    std::string s;
    s.reserve(kSize + 64);
    while (s.size() < kSize) {
        s += words[gen() % 10];
        s += ' ';
        if (gen() % 6 == 0) {
            const std::size_t pick = gen() % 5;
            s += extra[pick];
        }
    }
    // The loop overshoots by up to a word, and this cut may fall inside a multi-byte character.
    s.resize(kSize);
    if (utf8) {
        // Cut back to a whole character.
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
        // With the continuation bytes gone, a lead byte at the end has lost its tail and must go
        // too. A text ending in E2 82 loses both bytes; a complete C3 A9 at the end is dropped as
        // well, while an ASCII end stays. The UTF-8 result can thus be slightly shorter than
        // kSize.
        if (!s.empty() && static_cast<unsigned char>(s.back()) >= 0xC0) s.pop_back();
    }
    return s;
}

void Run(benchmark::State& state, const std::string& input) {
    for (auto _ : state) {
        std::string out = AnyTextToUtf8(input);  // the copy in is part of every caller's cost
        benchmark::DoNotOptimize(out.data());
    }
    // Uses the real input size, since the trimmed UTF-8 text may fall short of kSize.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}

void BM_AnyTextToUtf8_MixedUtf8(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count; the
    // static input is built only once.
    static const std::string input = MixedText(true);
    Run(state, input);
}
BENCHMARK(BM_AnyTextToUtf8_MixedUtf8)->Unit(benchmark::kMillisecond);

void BM_AnyTextToUtf8_Windows1252(benchmark::State& state) {
    // Each high byte here stands alone before an ASCII word, which makes the input invalid as
    // UTF-8.
    static const std::string input = MixedText(false);
    Run(state, input);
}
BENCHMARK(BM_AnyTextToUtf8_Windows1252)->Unit(benchmark::kMillisecond);

void BM_AnyTextToUtf8_Ascii(benchmark::State& state) {
    static const std::string input = [] {
        std::string s = MixedText(true);
        for (char& c : s)
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        return s;
    }();
    Run(state, input);
}
BENCHMARK(BM_AnyTextToUtf8_Ascii)->Unit(benchmark::kMillisecond);

void BM_IsValidUtf8_MixedUtf8(benchmark::State& state) {
    // The same bytes as in the mixed UTF-8 conversion bench, so the cost of validation can be set
    // against that of the conversion.
    static const std::string input = MixedText(true);
    for (auto _ : state) benchmark::DoNotOptimize(IsValidUtf8(input));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_IsValidUtf8_MixedUtf8)->Unit(benchmark::kMillisecond);

}  // namespace
