// Throughput of the HTML tokenizer with link resolution on real pages, next
// to gumbo (a full HTML5 parser) on the same pages, and how the parse time
// grows with the size of hostile pages.
//
// The pages in bench/data are documentation pages written by others and
// shipped in Debian packages (see bench/data/README).
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/html_parser_core.h"

namespace {

struct Page {
    std::string name;
    std::string html;
};

const std::vector<Page>& Pages() {
    static const std::vector<Page> pages = [] {
        std::vector<Page> v;
        for (const char* name : {"libxi_inputlib.html", "ninja_manual.html", "gcc12_news.html",
                                 "fontconfig_user.html"}) {
            std::ifstream in(std::string(BV_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            v.push_back({name, ss.str()});
        }
        return v;
    }();
    return pages;
}

const Page& PageAt(const benchmark::State& state) {
    return Pages()[static_cast<std::size_t>(state.range(0))];
}

void BM_ParseExtractLinks(benchmark::State& state) {
    const Page& page = PageAt(state);
    if (page.html.empty()) {
        state.SkipWithError("page not found");
        return;
    }
    std::size_t links = 0;
    for (auto _ : state) {
        TMyHtmlParserCore p;
        p.Html = page.html;
        p.Parse();
        p.ExtractLinks("http://www.example.org/doc/page.html");
        links = 0;
        for (const auto& e : p.Elements) links += !e->Link.empty();
        benchmark::DoNotOptimize(links);
    }
    state.SetLabel(page.name + " links=" + std::to_string(links));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.html.size()));
}

// Every href and src value of the tree, the work a link collector on top
// of gumbo would do.
void CollectGumboLinks(const GumboNode* node, std::size_t& links) {
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboElement& el = node->v.element;
    for (const char* attr : {"href", "src"})
        if (gumbo_get_attribute(&el.attributes, attr) != nullptr) ++links;
    for (unsigned k = 0; k < el.children.length; ++k)
        CollectGumboLinks(static_cast<const GumboNode*>(el.children.data[k]), links);
}

void BM_GumboParseLinks(benchmark::State& state) {
    const Page& page = PageAt(state);
    if (page.html.empty()) {
        state.SkipWithError("page not found");
        return;
    }
    std::size_t links = 0;
    for (auto _ : state) {
        GumboOutput* out = gumbo_parse_with_options(&kGumboDefaultOptions, page.html.data(),
                                                    page.html.size());
        links = 0;
        CollectGumboLinks(out->root, links);
        benchmark::DoNotOptimize(links);
        gumbo_destroy_output(&kGumboDefaultOptions, out);
    }
    state.SetLabel(page.name + " links=" + std::to_string(links));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.html.size()));
}

BENCHMARK(BM_ParseExtractLinks)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GumboParseLinks)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Hostile pages of n repetitions of one piece; the time per byte must stay
// flat as n grows.
std::string HostilePage(int kind, int n) {
    static const char* const kPieces[] = {"<svg", "<style>x", "<!--x>", "<b>x"};
    std::string s = kind == 3 ? "<style>" : "";
    for (int i = 0; i < n; ++i) s += kPieces[kind];
    if (kind == 3) s += "</style>";
    return s;
}

void BM_HostileScaling(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::string html = HostilePage(kind, n);
    {
        // One untimed parse first, so that the figures compare the parse
        // and not the first touch of fresh memory.
        TMyHtmlParserCore warm;
        warm.Html = html;
        warm.Parse();
    }
    for (auto _ : state) {
        TMyHtmlParserCore p;
        p.Html = html;
        p.Parse();
        p.ExtractLinks("http://www.example.org/");
        benchmark::DoNotOptimize(p.GetCount());
    }
    static const char* const kNames[] = {"svg", "style", "comment", "tags-in-style"};
    state.SetLabel(kNames[kind]);
    state.SetComplexityN(n);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(html.size()));
}

BENCHMARK(BM_HostileScaling)
    ->ArgsProduct({{0, 1, 2, 3}, {10000, 30000, 100000, 300000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
