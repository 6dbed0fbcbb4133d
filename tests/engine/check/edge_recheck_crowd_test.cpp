// Many browser rechecks at once with the real helper program and headless
// Chromium, under a temporary folder whose path is long: every recheck
// answers, and the browsers write nothing into the user's home.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "check_test_world.h"
#include "engine/engine_state.h"

namespace {

using bvtest::CheckWorld;
using bvtest::NormalPage;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::TPair;

// A browser sends the client hints; the check's own client does not.
bool FromBrowser(const THttpRequestRecord& r) { return !r.Header("sec-ch-ua").empty(); }

TEST(EdgeRecheckCrowdTest, ABotWallAndFiveMissingPagesRecheckedAtOnceAllAnswer) {
    // A TMPDIR of 100 bytes: far too long for the socket the browser puts
    // below its own temporary folder, were that folder inside it.
    const bvtest::TmpDirOfLength tmp(100);
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);

    constexpr int kRechecks = 6;
    std::atomic<int> browserRequests = 0;
    // The browsers' answers wait until every browser has asked: the six
    // rechecks are under way together, whatever the machine's speed.
    const auto waitForAllBrowsers = [&] {
        ++browserRequests;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
        while (browserRequests.load() < kRechecks && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    THttpTestServer server;
    // Turns away a client without the browser's hints.
    server.AnswerWith("/wall", [&](const THttpRequestRecord& r) {
        if (!FromBrowser(r))
            return THttpScript::Response(403, {"Content-Type: text/html"}, NormalPage("Bots keep out"));
        waitForAllBrowsers();
        return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("Welcome"));
    });
    std::vector<std::string> urls = {server.Url("/wall")};
    for (int i = 1; i < kRechecks; ++i) {
        const std::string target = "/gone" + std::to_string(i);
        server.AnswerWith(target, [&](const THttpRequestRecord& r) {
            if (FromBrowser(r)) waitForAllBrowsers();
            return THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone"));
        });
        urls.push_back(server.Url(target));
    }
    world.AddRows(urls);
    world.RunCheck();

    EXPECT_EQ(world.FinalPair(0), TPair("", "OK"));
    for (int row = 1; row < kRechecks; ++row) EXPECT_EQ(world.FinalPair(row), TPair("404", "file not found")) << row;
    // Every browser reached the server, once.
    for (const std::string& url : urls) {
        const std::string target = url.substr(server.Origin().size());
        int fromBrowsers = 0;
        for (const THttpRequestRecord& r : server.Requests())
            if (r.target == target && FromBrowser(r)) ++fromBrowsers;
        EXPECT_EQ(fromBrowsers, 1) << target;
    }
    // The browsers kept to their own folders: the user's home and config
    // folders (fresh ones of the test) stay empty.
    EXPECT_EQ(bvtest::EverythingIn(world.env.Home()), std::vector<std::string>());
    EXPECT_EQ(bvtest::EverythingIn(world.env.Config()), std::vector<std::string>());
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
