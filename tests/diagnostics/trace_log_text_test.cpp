// The trace text and the decoding of report name tokens on a developer
// machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diagnostics/report_codecs.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_log_text.h"
#include "support/test_support.h"

namespace {

constexpr const char* kPassword = "dev-password";

// A "[$1:" token body for a name, built the way the build tools write one.
std::string MakeProcedureTokenBody(const std::string& name, const std::string& salt) {
    std::string password = kPassword;
    while (password.size() < 32) password = password + TextHash4(password) + password;
    std::string d = XorCrypt(name, salt);
    d = Rc4Crypt(d, password.substr(0, 16));
    d = Rc4VariantCrypt(d, password.substr(16));
    d = Rc4Crypt(d, salt.substr(0, 4));
    const std::string rest = "SKIPSKIP" + salt + Base64Encode(d);
    return TextHash4(rest) + "x" + rest;
}

TEST(DecodeReportTokensTest, UnchangedWithoutThePassword) {
    const std::string text = "Thread " + MakeThreadNameToken("TCheckThread: x") + " [$1:abc]\r\n";
    EXPECT_EQ(DecodeReportTokensWith(text, ""), text);
    // A user's machine has no developer settings file at all.
    std::filesystem::remove_all(TraceDeveloperFolder());
    EXPECT_EQ(DecodeReportTokens(text), text);
}

TEST(DecodeReportTokensTest, ReplacesTokensByTheirNames) {
    const std::string body = MakeProcedureTokenBody("TfrmMain.mnuOpenClick", "saltsalt");
    ASSERT_EQ(DecodeDeveloperToken(body, kPassword), "TfrmMain.mnuOpenClick") << "fixture encoder";
    const std::string thread = MakeThreadNameToken("TCheckThread: check");

    struct Case {
        std::string in, out;
    };
    const std::vector<Case> table = {
        {"[x0000000100001234] [$1:" + body + "] (12)", "[x0000000100001234] TfrmMain.mnuOpenClick (12)"},
        // Every occurrence goes; the thread token too.
        {thread + " and " + thread, "TCheckThread: check and TCheckThread: check"},
        // A token split by line breaks and blanks inside.
        {"[$1:" + body.substr(0, 5) + "\r\n " + body.substr(5) + "]", "TfrmMain.mnuOpenClick"},
        // Line breaks before a token and after it are rejoined.
        {"unit\r\n[$1:" + body + "] \r\n (7)", "unit TfrmMain.mnuOpenClick (7)"},
        {"unit\r\n [$1:" + body + "]\r\n(7)", "unit TfrmMain.mnuOpenClick (7)"},
        // A thread token that does not check out reads as unknown.
        {"[$2:bm90IGNoZWNrZWQ=] (1)", "[UNKNOWN] (1)"},
        // A procedure token that does not check out stays as its body.
        {"[$1:1234xnothing]", "1234xnothing"},
        // Unknown kinds and incomplete tokens stay once the known ones are done.
        {"[$3:abc] " + thread, "[$3:abc] TCheckThread: check"},
        {thread + " [$1:no end", "TCheckThread: check [$1:no end"},
        {"plain text", "plain text"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DecodeReportTokensWith(c.in, kPassword), c.out);
    }
}

TEST(DecodeReportTokensTest, ReadsThePasswordFromTheDeveloperSettings) {
    std::filesystem::create_directories(TraceDeveloperFolder());
    bvtest::WriteFileBytes(TraceDeveloperIniFile(), std::string("x=1\r\nWAYLBQZQD9 = ") + kPassword + "\r\n");
    const std::string thread = MakeThreadNameToken("TLogThread: request");
    EXPECT_EQ(DecodeReportTokens("#1: " + thread), "#1: TLogThread: request");
    std::filesystem::remove_all(TraceDeveloperFolder());
}

TEST(BuildTraceTextTest, HeadingSystemInformationAndThreads) {
    EXPECT_EQ(BuildTraceText(true, true), "") << "nothing before the tracer exists";
    MyTraceInit();
    const std::string full = BuildTraceText(true, true);
    EXPECT_EQ(full.rfind("===== TRACE-LOG =====\r\n", 0), 0u);
    EXPECT_GT(full.size(), std::string("===== TRACE-LOG =====\r\n\r\n").size()) << "system information follows";
    EXPECT_EQ(BuildTraceText(false, true), "===== TRACE-LOG =====\r\n\r\n") << "no threads traced";
    EXPECT_EQ(BuildTraceText(false, false), "");
    MyTraceDone();
}

}  // namespace
