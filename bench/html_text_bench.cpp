// Throughput of the HTML text routines that run on every crawled page.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/html_entities.h"
#include "foundation/markup_cleaning.h"

namespace {

// Measures how fast the entity decoding and the script and style removal get through one large
// page in memory. The benchmarks share the page builder and build their input before the timed
// loop, so only the routine under test and the freeing of its result are timed. Throughput is
// reported in bytes of input, whatever the length of the output.
constexpr std::size_t kPageSize = 5u << 20;

// A page of ordinary markup: paragraphs, links, a few entities, scripts,
// styles and comments, repeated up to the wanted size.
std::string MakePage(bool manyEntities) {
    std::string block =
        "<div class=\"article\"><h2>Section heading</h2>\n"
        "<p>Some ordinary text of a crawled page with a <a href=\"/path/page.htm\">link</a> "
        "and a few more words so that the paragraph has a realistic length for a page "
        "that was fetched from the web.</p>\n"
        "<!-- a plain comment between blocks -->\n"
        "<script type=\"text/javascript\">var x = 1; if (x < 2) { x = x + 1; }</script>\n"
        "<style>.a { color: red; } <!-- old style comment --></style>\n"
        "<p>Caf&eacute; &amp; more text, 5 &lt; 6, &#8364; 10 &nbsp; end.</p>\n";
    // Raises the entity density: 40 rounds of 5 add 200 references to the 5 already in the block,
    // mixing named, decimal and hexadecimal forms.
    if (manyEntities) {
        block += "<p>";
        for (int i = 0; i < 40; ++i) block += "&eacute;&#233;&#x41;&hellip;&nbsp;";
        block += "</p>\n";
    }
    // The loop below appends whole blocks, so the page ends up to one block past kPageSize, plus
    // the closing tags. Callers therefore count page.size(), not the constant.
    std::string page = "<!DOCTYPE html><html><head><title>Bench</title></head><body>\n";
    while (page.size() < kPageSize) page += block;
    page += "</body></html>\n";
    return page;
}

void BM_DecodeHtmlEntities(benchmark::State& state) {
    const std::string page = MakePage(state.range(0) != 0);
    for (auto _ : state) {
        std::string out = DecodeHtmlEntities(page);
        // Makes the result count as used, so that the compiler cannot drop the work.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
// Argument 0 runs the ordinary page, 1 the entity-heavy one.
BENCHMARK(BM_DecodeHtmlEntities)->Arg(0)->Arg(1)->ArgName("many_entities")->Unit(benchmark::kMillisecond);

void BM_DecodeBasicEntities(benchmark::State& state) {
    const std::string page = MakePage(false);
    for (auto _ : state) {
        std::string out = DecodeBasicEntities(page);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_DecodeBasicEntities)->Unit(benchmark::kMillisecond);

void BM_RemoveScriptsAndStyles(benchmark::State& state) {
    const std::string page = MakePage(false);
    for (auto _ : state) {
        // The benchmark argument becomes the routine's second parameter, so both settings run on
        // identical input.
        std::string out = RemoveScriptsAndStyles(page, state.range(0) != 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_RemoveScriptsAndStyles)->Arg(0)->Arg(1)->ArgName("keep_noscript")->Unit(benchmark::kMillisecond);

}  // namespace
