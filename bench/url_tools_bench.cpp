// Speed of the URL tools on the main road of a check: finding the URLs of a
// large text file, splitting a URL and resolving a link of a page.

#include "foundation/url_tools.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About 10 MB of text holding 100000 URLs between words, punctuation,
// non-ASCII letters and line breaks, as an exported link list might.
const std::string& LargeText() {
    static const std::string text = [] {
        static const char* const kWords[] = {"link", "Seite", "größer", "naïve",  "page", "café",
                                             "see",  "and",   "the",    "日本語", "more", "text"};
        std::string t;
        t.reserve(10'500'000);
        unsigned state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 16) & 0x7FFF;
        };
        for (int i = 0; i < 100000; ++i) {
            // Filler of about 50 bytes before each URL.
            while (t.size() < static_cast<std::size_t>(i) * 100 + 50) {
                t += kWords[next() % 12];
                t += (next() % 9 == 0) ? ",\r\n" : " ";
            }
            switch (i % 4) {
                case 0:
                    t += "https://www.example" + std::to_string(i) + ".com/path/to/page.html?id=" + std::to_string(i);
                    break;
                case 1:
                    t += "(http://sub.site.co.uk/dir/file-" + std::to_string(i) + ".htm#top)";
                    break;
                case 2:
                    t += "HTTP://Host" + std::to_string(i) + ".org/a/b/c/?q=x&y=z.";
                    break;
                default:
                    t += "ftp://files.example.net/pub/archive" + std::to_string(i) + ".zip";
                    break;
            }
            t += ' ';
        }
        return t;
    }();
    return text;
}

void BM_FindAllUrls(benchmark::State& state) {
    const std::string& text = LargeText();
    std::size_t found = 0;
    for (auto _ : state) {
        const std::string urls = FindAllUrls(text);
        found = urls.size();
        benchmark::DoNotOptimize(urls.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["list_bytes"] = static_cast<double>(found);
}
BENCHMARK(BM_FindAllUrls)->Unit(benchmark::kMillisecond);

void BM_CrackUrl(benchmark::State& state) {
    const std::string url = "https://www.example.com/path/to/page.html?id=42&lang=en";
    for (auto _ : state) {
        RCrackUrl parts = CrackUrl(url);
        benchmark::DoNotOptimize(parts);
    }
}
BENCHMARK(BM_CrackUrl);

void BM_MakeAbsoluteUrl(benchmark::State& state) {
    const std::string page = "https://www.example.com/dir/sub/page.html";
    const std::string link = "../img/logo.png";
    for (auto _ : state) {
        std::string url = MakeAbsoluteUrl("", page, link);
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_MakeAbsoluteUrl);

}  // namespace
