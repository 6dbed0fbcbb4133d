// The HTTP client against the in-process test server on 127.0.0.1:
// - one GET of every corpus page (bench/corpus.h) through TMyWinInet and
//   through a plain libcurl easy GET, interleaved page by page, with the CPU
//   time of the calling thread (where both do all their work; the server's
//   threads are not counted) and the ratio of the two; five runs, median;
// - sequential GETs of a small page through TMyWinInet and through plain
//   libcurl easy calls (a fresh easy handle per request, as the client opens
//   a fresh session per request), in the same run;
// - 6 clients on 6 threads at once, as a check runs them;
// - the time from CloseHandles on another thread to the end of a request
//   whose body stalls (manual time: only that span is measured);
// - one GET on a port that refuses the connection.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "corpus.h"
#include "engine/http/my_win_inet.h"
#include "foundation/string_case.h"
#include "support/http_test_server.h"

namespace {

std::string SmallPage() {
    std::string page = "<!DOCTYPE html><html><head><title>Small page</title></head><body>\n";
    while (page.size() < 2000) page += "<p><a href=\"/next\">a link to check</a> and some text</p>\n";
    return page + "</body></html>\n";
}

std::string CorpusTarget(std::size_t index) {
    return "/corpus/" + std::to_string(index) + "/" + BenchCorpus().Pages[index].Path;
}

bvtest::THttpTestServer& Server() {
    static bvtest::THttpTestServer& server = []() -> bvtest::THttpTestServer& {
        bvtest::InitHttpTestProcess();
        BuildLowerCaseTable();
        static bvtest::THttpTestServer s;
        s.Answer("/small", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, SmallPage()));
        const TBenchCorpus& corpus = BenchCorpus();
        for (std::size_t i = 0; i < corpus.Pages.size(); ++i)
            s.Answer(CorpusTarget(i),
                     bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, corpus.Pages[i].Bytes));
        s.Answer("/stall", bvtest::THttpScript()
                               .Send("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>")
                               .Stall());
        return s;
    }();
    return server;
}

bool ClientGet(const std::string& url) {
    TMyWinInet client;
    client.Url = url;
    client.Timeout = 60;
    client.AcceptLanguage = "en";
    return client.Get() && client.StatusCode == 200;
}

void BM_MyWinInetGet(benchmark::State& state) {
    const std::string url = Server().Url("/small");
    for (auto _ : state) {
        if (!ClientGet(url)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MyWinInetGet)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A plain libcurl GET: a fresh easy handle, the body appended to one string.
bool CurlGet(const std::string& url, std::string& body) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return rc == CURLE_OK && status == 200;
}

void BM_CurlEasyGet(benchmark::State& state) {
    const std::string url = Server().Url("/small");
    for (auto _ : state) {
        std::string body;
        if (!CurlGet(url, body)) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlEasyGet)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One GET as a check worker makes it: an abort poll on a flag and a header
// filter that lets text pages through whole. The body is moved out.
bool CheckerGet(const std::string& url, std::string& body) {
    static std::atomic<bool> abortFlag{false};
    TMyWinInet client;
    client.Url = url;
    client.Timeout = 60;
    client.AcceptLanguage = "en";
    client.OnCheckAbort = [](TMyWinInet&, bool& abort) { abort = abortFlag.load(std::memory_order_relaxed); };
    client.OnBeforeDocDownload = [](TMyWinInet&, const std::string&, std::int32_t, std::int32_t&, bool&) {};
    if (!client.Get() || client.StatusCode != 200) return false;
    body = std::move(client.Content);
    return true;
}

// Pages from this size on count as large.
constexpr std::size_t kLargePage = 256 * 1024;

// Each iteration fetches every corpus page once through each side, the two
// GETs of one page back to back (which goes first alternates), and checks
// both bodies. Counters: CPU seconds of each side, the ratio client / curl
// over all pages and over the large pages alone.
void BM_CorpusClientVsCurl(benchmark::State& state) {
    const TBenchCorpus& corpus = BenchCorpus();
    std::vector<std::string> urls;
    for (std::size_t i = 0; i < corpus.Pages.size(); ++i) urls.push_back(Server().Url(CorpusTarget(i)));
    std::size_t run = 0;
    double clientAll = 0, curlAll = 0, clientLarge = 0, curlLarge = 0;
    for (auto _ : state) {
        double client[2] = {0, 0}, curl[2] = {0, 0};
        for (std::size_t i = 0; i < urls.size(); ++i) {
            const std::string& page = corpus.Pages[i].Bytes;
            const int large = page.size() >= kLargePage ? 1 : 0;
            for (int side = 0; side < 2; ++side) {
                const bool clientSide = (side + i + run) % 2 == 0;
                std::string body;
                const double start = ThreadCpuSeconds();
                const bool ok = clientSide ? CheckerGet(urls[i], body) : CurlGet(urls[i], body);
                const double spent = ThreadCpuSeconds() - start;
                if (!ok || body != page) {
                    state.SkipWithError(("wrong answer for " + corpus.Pages[i].Path).c_str());
                    return;
                }
                (clientSide ? client : curl)[large] += spent;
            }
        }
        ++run;
        clientAll += client[0] + client[1];
        curlAll += curl[0] + curl[1];
        clientLarge += client[1];
        curlLarge += curl[1];
    }
    const auto runs = static_cast<double>(run);
    state.counters["client_cpu_s"] = clientAll / runs;
    state.counters["curl_cpu_s"] = curlAll / runs;
    state.counters["cpu_ratio"] = curlAll > 0 ? clientAll / curlAll : 0;
    state.counters["large_cpu_ratio"] = curlLarge > 0 ? clientLarge / curlLarge : 0;
    state.SetItemsProcessed(static_cast<std::int64_t>(run * urls.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(run * corpus.TotalBytes));
}
BENCHMARK(BM_CorpusClientVsCurl)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Six checks at once; items/s is the throughput of all six together.
void BM_MyWinInetSixThreads(benchmark::State& state) {
    const std::string url = Server().Url("/small");
    for (auto _ : state) {
        if (!ClientGet(url)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MyWinInetSixThreads)->Threads(6)->Iterations(300)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From CloseHandles on another thread to the return of Get, for a request
// waiting for the rest of its body.
void BM_CloseHandlesToEnd(benchmark::State& state) {
    const std::string url = Server().Url("/stall");
    for (auto _ : state) {
        TMyWinInet client;
        client.Url = url;
        client.Timeout = 60;
        std::atomic<bool> inBody{false};
        client.OnBeforeDocDownload = [&](TMyWinInet&, const std::string&, std::int32_t, std::int32_t&, bool&) {
            inBody = true;
        };
        std::chrono::steady_clock::time_point ended;
        std::thread worker([&] {
            client.Get();
            ended = std::chrono::steady_clock::now();
        });
        while (!inBody) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Let the worker block in its wait for the body.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto closed = std::chrono::steady_clock::now();
        client.CloseHandles();
        worker.join();
        if (client.ErrorCode != 3) {
            state.SkipWithError("the stalled request did not end with ErrorCode 3");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(ended - closed).count());
    }
}
BENCHMARK(BM_CloseHandlesToEnd)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// One GET on a port that refuses the connection, as a check worker makes it
// for a dead server: from the call to its failed return.
void BM_MyWinInetRefusedGet(benchmark::State& state) {
    bvtest::InitHttpTestProcess();
    const bvtest::TRefusedPort refused;
    const std::string url = "http://127.0.0.1:" + std::to_string(refused.Port()) + "/x";
    for (auto _ : state) {
        TMyWinInet client;
        client.Url = url;
        client.Timeout = 60;
        client.AcceptLanguage = "en";
        if (client.Get() || client.ErrorCode != 3) {
            state.SkipWithError("the refused request did not fail with ErrorCode 3");
            break;
        }
    }
}
BENCHMARK(BM_MyWinInetRefusedGet)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
