// Throughput and memory of the HTML tokenizer with link resolution, next to
// gumbo (a full HTML5 parser) and libxml2's HTML parser on the same bytes,
// and how the parse time grows with the size of hostile pages.
//
// The headline figures come from the whole bench corpus (bench/corpus.h),
// parsed page by page in one process. The small pages in bench/data are
// documentation pages written by others and shipped in Debian packages (see
// bench/data/README).
//
// Memory: every allocation of the process goes through the counting
// operator new below (gumbo and libxml2 through their allocator hooks), so
// the peak of live bytes during one parse can be set against the page size.
#include <benchmark/benchmark.h>
#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "foundation/html_parser_core.h"

// ---------------------------------------------------------------------------
// Allocation counting. Off except inside a TAllocScope, so the timed runs
// pay only one test of a flag per allocation.

namespace {

struct TAllocCounts {
    bool on = false;
    std::int64_t live = 0;
    std::int64_t peak = 0;
    std::int64_t allocations = 0;
};

TAllocCounts g_alloc;

void CountAlloc(void* p) {
    if (!g_alloc.on || p == nullptr) return;
    g_alloc.live += static_cast<std::int64_t>(malloc_usable_size(p));
    g_alloc.peak = std::max(g_alloc.peak, g_alloc.live);
    ++g_alloc.allocations;
}

void CountFree(void* p) {
    if (g_alloc.on && p != nullptr) g_alloc.live -= static_cast<std::int64_t>(malloc_usable_size(p));
}

void* CountedMalloc(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    CountAlloc(p);
    return p;
}

void CountedFree(void* p) {
    CountFree(p);
    std::free(p);
}

void* CountedRealloc(void* p, std::size_t n) {
    if (n == 0) n = 1;  // never a free in disguise
    CountFree(p);
    void* q = std::realloc(p, n);
    CountAlloc(q != nullptr ? q : p);
    return q;
}

char* CountedStrdup(const char* s) {
    const std::size_t n = std::strlen(s) + 1;
    auto* p = static_cast<char*>(CountedMalloc(n));
    if (p != nullptr) std::memcpy(p, s, n);
    return p;
}

// Counts the allocations of one parse: the peak of live bytes above the
// level at the start, and how many blocks were allocated.
class TAllocScope {
public:
    TAllocScope() { g_alloc = TAllocCounts{true, 0, 0, 0}; }
    ~TAllocScope() { g_alloc.on = false; }
    TAllocScope(const TAllocScope&) = delete;
    TAllocScope& operator=(const TAllocScope&) = delete;
    std::int64_t Peak() const { return g_alloc.peak; }
    std::int64_t Allocations() const { return g_alloc.allocations; }
};

}  // namespace

void* operator new(std::size_t n) {
    void* p = CountedMalloc(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedMalloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedMalloc(n); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

namespace {

constexpr const char* kPageUrl = "http://www.example.org/doc/page.html";

// ---------------------------------------------------------------------------
// The three parsers, each with the work a link collector does on top.

std::size_t TokenizerLinks(const std::string& html) {
    TMyHtmlParserCore p;
    p.Html = html;
    p.Parse();
    p.ExtractLinks(kPageUrl);
    return static_cast<std::size_t>(p.GetCount());
}

// The crawl's work on a page: links, images and backgrounds, style sheets.
std::size_t TokenizerCrawl(const std::string& html) {
    TMyHtmlParserCore p;
    p.Html = html;
    p.Parse();
    p.ExtractLinks(kPageUrl);
    p.ExtractBackground(kPageUrl);
    p.ExtractStyleSheets(kPageUrl);
    return static_cast<std::size_t>(p.GetCount());
}

// The elements that got a link, after link extraction alone or after all
// three extractions.
std::size_t CountTokenizerLinks(const std::string& html, bool crawl) {
    TMyHtmlParserCore p;
    p.Html = html;
    p.Parse();
    p.ExtractLinks(kPageUrl);
    if (crawl) {
        p.ExtractBackground(kPageUrl);
        p.ExtractStyleSheets(kPageUrl);
    }
    std::size_t links = 0;
    for (std::int32_t i = 0; i < p.GetCount(); ++i) links += !p.GetElement(i)->Link.empty();
    return links;
}

// Every href and src value of the tree.
void CollectGumboLinks(const GumboNode* node, std::size_t& links) {
    if (node->type != GUMBO_NODE_ELEMENT) return;
    const GumboElement& el = node->v.element;
    for (const char* attr : {"href", "src"})
        if (gumbo_get_attribute(&el.attributes, attr) != nullptr) ++links;
    for (unsigned k = 0; k < el.children.length; ++k)
        CollectGumboLinks(static_cast<const GumboNode*>(el.children.data[k]), links);
}

void* GumboAlloc(void*, std::size_t n) { return CountedMalloc(n); }
void GumboFree(void*, void* p) { CountedFree(p); }

std::size_t GumboLinks(const std::string& html) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = GumboAlloc;
    options.deallocator = GumboFree;
    GumboOutput* out = gumbo_parse_with_options(&options, html.data(), html.size());
    std::size_t links = 0;
    CollectGumboLinks(out->root, links);
    gumbo_destroy_output(&options, out);
    return links;
}

void CollectXmlLinks(const xmlNode* node, std::size_t& links) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            const auto* name = reinterpret_cast<const char*>(a->name);
            if (std::strcmp(name, "href") == 0 || std::strcmp(name, "src") == 0) ++links;
        }
        CollectXmlLinks(node->children, links);
    }
}

std::size_t LibxmlLinks(const std::string& html) {
    htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), kPageUrl, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    std::size_t links = 0;
    if (doc != nullptr) {
        CollectXmlLinks(xmlDocGetRootElement(doc), links);
        xmlFreeDoc(doc);
    }
    return links;
}

void SetUpLibxml() {
    static const bool done = [] {
        xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
        xmlInitParser();
        return true;
    }();
    (void)done;
}

using TParseFn = std::size_t (*)(const std::string&);

TParseFn ParserAt(std::int64_t k) {
    switch (k) {
        case 0:
            return TokenizerLinks;
        case 1:
            return GumboLinks;
        case 2:
            return LibxmlLinks;
        default:
            return TokenizerCrawl;
    }
}

const char* ParserName(std::int64_t k) {
    switch (k) {
        case 0:
            return "tokenizer+ExtractLinks";
        case 1:
            return "gumbo";
        case 2:
            return "libxml2";
        default:
            return "tokenizer+all three extractions";
    }
}

// ---------------------------------------------------------------------------
// The whole corpus, page by page: one iteration parses every page once.

void BM_Corpus(benchmark::State& state) {
    SetUpLibxml();
    const TBenchCorpus& corpus = BenchCorpus();
    const TParseFn parse = ParserAt(state.range(0));
    for (auto _ : state) {
        std::size_t n = 0;
        for (const TBenchPage& page : corpus.Pages) n += parse(page.Bytes);
        benchmark::DoNotOptimize(n);
    }
    state.SetLabel(std::string(ParserName(state.range(0))) + " " + corpus.Source);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(corpus.TotalBytes));
}

BENCHMARK(BM_Corpus)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One counted parse of every page: the peak of live bytes per parse against
// the page size (largest ratio and corpus-wide ratio), blocks allocated per
// kilobyte of page, and the links found (the same work for all three).
void BM_CorpusMemory(benchmark::State& state) {
    SetUpLibxml();
    const TBenchCorpus& corpus = BenchCorpus();
    const TParseFn parse = ParserAt(state.range(0));
    double worstRatio = 0;
    const TBenchPage* worstPage = nullptr;
    std::int64_t peakSum = 0, allocations = 0;
    std::size_t links = 0;
    for (auto _ : state) {
        worstRatio = 0;
        peakSum = allocations = 0;
        links = 0;
        for (const TBenchPage& page : corpus.Pages) {
            if (page.Bytes.empty()) continue;
            {
                TAllocScope scope;
                parse(page.Bytes);
                peakSum += scope.Peak();
                allocations += scope.Allocations();
                const double ratio = static_cast<double>(scope.Peak()) / static_cast<double>(page.Bytes.size());
                if (ratio > worstRatio) {
                    worstRatio = ratio;
                    worstPage = &page;
                }
            }
            const bool tokenizer = state.range(0) == 0 || state.range(0) == 3;
            links += tokenizer ? CountTokenizerLinks(page.Bytes, state.range(0) == 3) : parse(page.Bytes);
        }
    }
    const auto total = static_cast<double>(corpus.TotalBytes);
    state.counters["peak_per_page_max"] = worstRatio;
    state.counters["peak_per_page_all"] = static_cast<double>(peakSum) / total;
    state.counters["allocs_per_kb"] = static_cast<double>(allocations) * 1024.0 / total;
    state.counters["links"] = static_cast<double>(links);
    std::string label = std::string(ParserName(state.range(0))) + " " + corpus.Source;
    if (worstPage != nullptr)
        label += " largest ratio: " + worstPage->Path + " (" + std::to_string(worstPage->Bytes.size()) + " bytes)";
    state.SetLabel(label);
}

BENCHMARK(BM_CorpusMemory)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The small pages of bench/data, one by one.

struct Page {
    std::string name;
    std::string html;
};

const std::vector<Page>& Pages() {
    static const std::vector<Page> pages = [] {
        std::vector<Page> v;
        for (const char* name :
             {"libxi_inputlib.html", "ninja_manual.html", "gcc12_news.html", "fontconfig_user.html"}) {
            std::ifstream in(std::string(BV_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            v.push_back({name, ss.str()});
        }
        return v;
    }();
    return pages;
}

void BM_Page(benchmark::State& state) {
    SetUpLibxml();
    const Page& page = Pages()[static_cast<std::size_t>(state.range(1))];
    if (page.html.empty()) {
        state.SkipWithError("page not found");
        return;
    }
    const TParseFn parse = ParserAt(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(parse(page.html));
    state.SetLabel(std::string(ParserName(state.range(0))) + " " + page.name);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.html.size()));
}

BENCHMARK(BM_Page)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}

BENCHMARK(BM_HostileScaling)
    ->ArgsProduct({{0, 1, 2, 3}, {10000, 30000, 100000, 300000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
