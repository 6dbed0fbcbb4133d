// The check road with the real browser recheck: failed rows go through
// RunEdgeHelper to the real helper program and headless Chromium.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "check_test_world.h"
#include "engine/engine_state.h"

namespace {

using bvtest::CheckWorld;
using bvtest::NormalPage;
using bvtest::THttpRequestRecord;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::TPair;

TEST(EdgeRecheckRoadTest, BotWallPassesInTheBrowserAndAMissingPageStaysMissing) {
    CheckWorld world;
    world.env.UseHelperProgram(BV_EDGE_PROGRAM);

    THttpTestServer server;
    // Turns away a client without the browser's hints.
    server.AnswerWith("/wall", [](const THttpRequestRecord& r) {
        if (r.Header("sec-ch-ua").empty())
            return THttpScript::Response(403, {"Content-Type: text/html"}, NormalPage("Bots keep out"));
        return THttpScript::Response(200, {"Content-Type: text/html"}, NormalPage("Welcome"));
    });
    server.Answer("/gone", THttpScript::Response(404, {"Content-Type: text/html"}, NormalPage("Gone")));
    world.AddRows({server.Url("/wall"), server.Url("/gone")});
    world.RunCheck();

    EXPECT_EQ(world.FinalPair(0), TPair("", "OK"));
    EXPECT_EQ(world.FinalPair(1), TPair("404", "file not found"));
    int withoutHints = 0, withHints = 0;
    for (const THttpRequestRecord& r : server.Requests()) {
        if (r.target != "/wall") continue;
        (r.Header("sec-ch-ua").empty() ? withoutHints : withHints)++;
    }
    // The check's own request and its retry, then one recheck in the browser.
    EXPECT_EQ(withoutHints, 2);
    EXPECT_EQ(withHints, 1);
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
