// A crawl asks IsKnownUrl for every link it finds. Adding n bookmarks and
// asking for each one must grow linearly with n. The three list orders sort
// up to 100000 bookmarks on a click of the user.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_orders.h"

namespace {

std::vector<std::string> MakeUrls(int n) {
    std::vector<std::string> urls;
    urls.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        urls.push_back("https://www.example.com/section/" + std::to_string(i % 97) + "/page-" +
                       std::to_string(i) + ".html");
    return urls;
}

// Add every URL as a bookmark, then ask IsKnownUrl for each.
void BM_AddAndAskEveryUrl(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> urls = MakeUrls(n);
    for (auto _ : state) {
        state.PauseTiming();
        ResetEngineState();
        CreateBookmarkList();
        state.ResumeTiming();
        for (const std::string& url : urls) NewBookmark()->SetUrl(url);
        int known = 0;
        for (const std::string& url : urls) known += IsKnownUrl(url) ? 1 : 0;
        if (known != n) state.SkipWithError("a URL was not found");
        benchmark::DoNotOptimize(known);
    }
    ResetEngineState();
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddAndAskEveryUrl)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The crawl's typical question: a link already in the list of n bookmarks.
void BM_IsKnownUrlOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<std::string> urls = MakeUrls(n);
    ResetEngineState();
    CreateBookmarkList();
    for (const std::string& url : urls) NewBookmark()->SetUrl(url);
    for (auto _ : state) {
        int known = 0;
        for (const std::string& url : urls) known += IsKnownUrl(url) ? 1 : 0;
        benchmark::DoNotOptimize(known);
    }
    ResetEngineState();
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IsKnownUrlOnly)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The two halves of IsKnownUrl apart: the string work of UrlHash (the same
// for every n) and the look-up in the list's table of hashes, whose growth
// beyond linear is the table outgrowing the caches.
void BM_UrlHashOnly(benchmark::State& state) {
    const std::vector<std::string> urls = MakeUrls(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::int32_t sum = 0;
        for (const std::string& url : urls) sum ^= UrlHash(url);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UrlHashOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ContainsHashOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::int32_t> hashes;
    for (const std::string& url : MakeUrls(n)) hashes.push_back(UrlHash(url));
    ResetEngineState();
    CreateBookmarkList();
    for (const std::string& url : MakeUrls(n)) NewBookmark()->SetUrl(url);
    const TBookmarkList* list = BookmarkList();
    for (auto _ : state) {
        int known = 0;
        for (const std::int32_t hash : hashes) known += list->ContainsHash(hash) ? 1 : 0;
        benchmark::DoNotOptimize(known);
    }
    ResetEngineState();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ContainsHashOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A checked list of n bookmarks in reader order: nested folders, a mix of
// results (mostly "OK", some errors and warnings, some unchecked), and URLs
// with and without "www.", most of which occur more than once.
void FillCheckedList(int n) {
    static const char* const kFolders[] = {"Bookmarks bar", "Other bookmarks", "Work", "news", "Reading"};
    struct Result {
        const char* code;
        const char* text;
    };
    static const Result kResults[] = {{"", "OK"},
                                      {"", "OK"},
                                      {"", "OK"},
                                      {"", "OK"},
                                      {"", "OK"},
                                      {"", ""},
                                      {"404", "file not found"},
                                      {"0", "timeout"},
                                      {"", "redirected, OK"},
                                      {"", "redirected, HTML-Redirection"},
                                      {"500", "error"},
                                      {"", "excluded"}};
    ResetEngineState();
    CreateBookmarkList();
    unsigned state = 4711;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    };
    for (int i = 0; i < n; ++i) {
        TBookmark* b = NewBookmark();
        const unsigned r = next();
        b->Folder = std::string(kFolders[r % 5]) + "\t" + "Topic " + std::to_string(r % 300);
        const Result& result = kResults[next() % 12];
        b->StatusCode = result.code;
        b->StatusText = result.text;
        const int site = static_cast<int>(next() % (n / 2 + 1));
        b->Name = "Page " + std::to_string(site) + " of the site";
        b->SetUrl(std::string(r % 3 == 0 ? "https://www." : "https://") + "site" + std::to_string(site % 5000) +
                  ".example/path/" + std::to_string(site) + ".html");
    }
}

// One sort of the list of n bookmarks, each time from reader order, as after
// a load. The list is built once; between the runs a sort by the creation
// index kept in Depth restores reader order without allocating anything, so
// every run finds the heap as the one before left it.
void SortList(benchmark::State& state, const TBookmarkOrder& order) {
    const int n = static_cast<int>(state.range(0));
    FillCheckedList(n);
    TBookmarkList* list = BookmarkList();
    for (int i = 0; i < n; ++i) list->Item(i)->Depth = i;
    const TBookmarkCompare readerOrder = [](const TBookmark& a, const TBookmark& b) { return a.Depth - b.Depth; };
    for (auto _ : state) {
        state.PauseTiming();
        list->Sort(readerOrder);
        state.ResumeTiming();
        list->Sort(order);
        benchmark::DoNotOptimize(list->Item(0));
    }
    ResetEngineState();
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_SortByFolder(benchmark::State& state) { SortList(state, CompareBookmarksByFolder); }
BENCHMARK(BM_SortByFolder)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortErrorsFirst(benchmark::State& state) { SortList(state, CompareBookmarksErrorsFirst); }
BENCHMARK(BM_SortErrorsFirst)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SortByUrl(benchmark::State& state) { SortList(state, CompareBookmarksByUrl); }
BENCHMARK(BM_SortByUrl)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
