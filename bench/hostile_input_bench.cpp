// Helpers that once took time quadratic in their input, each at n and 4n:
// four times the input must take at most five times the time (see the
// complexity line that follows each pair).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/file_queries.h"
#include "foundation/html_parser_core.h"
#include "foundation/regex_functions.h"
#include "foundation/url_resolve.h"

namespace {

std::string Repeat(std::string_view piece, std::int64_t n) {
    std::string s;
    s.reserve(piece.size() * static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) s += piece;
    return s;
}

// A folder of n files listed into a list that holds all of them already.
void BM_ListFilesOfAListedFolder(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    QTemporaryDir dir(QDir::tempPath() + "/bvbench-XXXXXX");
    const std::string folder = dir.path().toStdString();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string name = folder + "/log-" + std::to_string(100000 + i) + ".htm";
        if (std::FILE* f = std::fopen(name.c_str(), "w")) std::fclose(f);
    }
    std::vector<std::string> listed;
    ListFiles(folder, "", listed);
    for (auto _ : state) {
        std::vector<std::string> list = listed;
        ListFiles(folder, "", list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_ListFilesOfAListedFolder)->Arg(5000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The selector list of a text inside n nested elements.
void BM_CssListOfNestedText(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    TMyHtmlParserCore p;
    p.Html = Repeat("<div class=wrapper-block id=main-content>", n) + "x";
    p.Parse();
    const int text = p.GetCount() - 1;
    (void)p.GetCssClassAndIdList(text, true);  // the attributes are read once
    for (auto _ : state) benchmark::DoNotOptimize(p.GetCssClassAndIdList(text, true));
    state.SetComplexityN(n);
}
BENCHMARK(BM_CssListOfNestedText)->Arg(100000)->Arg(400000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// A URL of n "./" segments, and one of n segments climbed back by n "..".
void BM_NormalizeUrlDotSegments(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::string dots = "http://h/d/" + Repeat("./", n) + "x";
    const std::string climb = "http://h/" + Repeat("a/", n) + Repeat("../", n) + "x";
    for (auto _ : state) {
        benchmark::DoNotOptimize(NormalizeUrl(dots));
        benchmark::DoNotOptimize(NormalizeUrl(climb));
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_NormalizeUrlDotSegments)
    ->Arg(50000)
    ->Arg(200000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// A pattern that looks to the end of the text for each of its empty matches:
// the step budget all matches share ends the search in the limit error.
void BM_RegexFindAllLookingAhead(benchmark::State& state) {
    const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    for (auto _ : state) benchmark::DoNotOptimize(RegexFindAll(text, "(?=(a+))+", false));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RegexFindAllLookingAhead)
    ->Arg(65536)
    ->Arg(262144)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
