// The HTTP client against the in-process test server on 127.0.0.1:
// - sequential GETs of a small page through TMyWinInet and through plain
//   libcurl easy calls (a fresh easy handle per request, as the client opens
//   a fresh session per request), in the same run;
// - 6 clients on 6 threads at once, as a check runs them;
// - the time from CloseHandles on another thread to the end of a request
//   whose body stalls (manual time: only that span is measured).

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/http/my_win_inet.h"
#include "foundation/string_case.h"
#include "support/http_test_server.h"

namespace {

std::string SmallPage() {
    std::string page = "<!DOCTYPE html><html><head><title>Small page</title></head><body>\n";
    while (page.size() < 2000) page += "<p><a href=\"/next\">a link to check</a> and some text</p>\n";
    return page + "</body></html>\n";
}

bvtest::THttpTestServer& Server() {
    static bvtest::THttpTestServer& server = []() -> bvtest::THttpTestServer& {
        bvtest::InitHttpTestProcess();
        BuildLowerCaseTable();
        static bvtest::THttpTestServer s;
        s.Answer("/small", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, SmallPage()));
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

void BM_CurlEasyGet(benchmark::State& state) {
    const std::string url = Server().Url("/small");
    for (auto _ : state) {
        std::string body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        const CURLcode rc = curl_easy_perform(easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(easy);
        if (rc != CURLE_OK || status != 200) {
            state.SkipWithError("request failed");
            break;
        }
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlEasyGet)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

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

}  // namespace
