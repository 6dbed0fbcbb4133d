// A crawl asks IsKnownUrl for every link it finds. Adding n bookmarks and
// asking for each one must grow linearly with n.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/sources/bookmark_list.h"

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

}  // namespace
