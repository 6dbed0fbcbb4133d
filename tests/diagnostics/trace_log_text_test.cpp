// The trace text and the decoding of report name tokens on a developer
// machine.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/report_codecs.h"
#include "diagnostics/thread_tracer.h"
#include "diagnostics/trace_developer.h"
#include "diagnostics/trace_log_text.h"
#include "diagnostics/trace_text.h"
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

// Token by token, as the decoding is defined: rejoin, then while a token is
// left, take the first procedure token (else the first thread token) and
// replace every copy of it, without regard to case, by its name.
std::string DecodeTokenByToken(std::string text, const std::string& password) {
    static const std::pair<const char*, const char*> kRejoin[] = {
        {"\r\n[$", " [$"},  {"\r\n [$", " [$"}, {"] \r\n (", "] ("},
        {"] \r\n(", "] ("}, {"]\r\n (", "] ("}, {"]\r\n(", "] ("},
    };
    for (const auto& [from, to] : kRejoin) text = TraceReplaceAll(text, from, to);
    auto body = [](const std::string& token) {
        std::string b;
        for (const char c : token.substr(4, token.size() - 5))
            if (c != '\n' && c != '\r' && c != ' ') b += c;
        return b;
    };
    for (int pass = 0; pass < 100000 && text.find("[$") != std::string::npos; ++pass) {
        std::string token, name;
        if (text.find("[$1:") != std::string::npos) token = ExtractByPattern(text, "[$1:*]");
        if (!token.empty()) {
            name = DecodeDeveloperToken(body(token), password);
        } else if (text.find("[$2:") != std::string::npos) {
            token = ExtractByPattern(text, "[$2:*]");
            if (!token.empty()) name = XorWithKey(TraceReadChecked(body(token)), ThreadNameTokenKey);
        }
        if (token.empty()) break;
        text = TraceReplaceAll(text, token, name.empty() ? "[UNKNOWN]" : name);
    }
    return text;
}

// Names that hold tokens, or parts of them, in other cases too.
std::string ThreadBody(const std::string& name) { return TraceMakeChecked(XorWithKey(name, ThreadNameTokenKey)); }

TEST(DecodeReportTokensTest, TokensThatNamesMakeAreReadLikeTheOthers) {
    const std::string worker = ThreadBody("Worker");
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> table = {
        // Nested tokens: the inner one first, then the one its name completes.
        {"[$1:a[$1:b]c]", "abc"},
        {"[$1:a [$1:]", "a[UNKNOWN"},
        // A copy in another case reads the name of the first; a copy that a
        // name only makes later is read on its own.
        {"[$1:AB] [$1:ab]", "AB AB"},
        {"[$1:AB] [$1:a[$1:b]]", "AB ab"},
        // Every procedure token goes first: the thread token that a name
        // makes is a copy of the one in front of it.
        {"[$2:" + worker + "] [$1:" + MakeProcedureTokenBody("[$2:" + AsciiLowerCase(worker) + "]", "saltsalt") + "]",
         "Worker Worker"},
        // A thread name that opens a procedure marker: its copies were all
        // replaced at once; the procedure token it opens goes before the
        // next thread token.
        {"[$2:" + ThreadBody("[$1:x") + "] [$2:" + ThreadBody("[$1:x") + "]", "[$1:x [$1:x"},
        {"[$2:" + ThreadBody("[$1:q") + "] ] [$2:B] [$2:" + ThreadBody("[$1:q") + "] [$2:B] ]",
         "q [UNKNOWN] q[UNKNOWN]"},
        // A name's "]" closes the marker in front of it.
        {"[$1:q [$1:" + MakeProcedureTokenBody("x]", "saltsalt") + "] (", "qx ("},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DecodeReportTokensWith(c.in, kPassword), c.out);
        EXPECT_EQ(DecodeTokenByToken(c.in, kPassword), c.out) << "the case itself";
    }
}

// Text with tokens nested up to `depth`, unclosed markers, stray brackets
// and the bodies of names that hold tokens again.
std::string RandomTokenText(std::mt19937& rng, const std::vector<std::string>& bodies, int depth) {
    static const char* const kText[] = {"a",  "A", "b",  "B", "x", " ",  "\r\n", "] (",
                                        " (", "]", "[$", "[", "$", "1:", ":",    "[$ 1:"};
    static const char* const kMarkers[] = {"[$1:", "[$1:", "[$2:", "[$ 1:", "[$3:"};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    std::string s;
    for (std::size_t k = pick(5); k > 0; --k) {
        switch (pick(4)) {
            case 0:
                s += kText[pick(std::size(kText))];
                break;
            case 1:
                s += bodies[pick(bodies.size())];
                break;
            default:
                if (depth > 0) {
                    s += kMarkers[pick(std::size(kMarkers))] + RandomTokenText(rng, bodies, depth - 1);
                    if (pick(6) != 0) s += "]";
                }
        }
    }
    return s;
}

TEST(DecodeReportTokensTest, SameResultsAsReplacingTokenByToken) {
    const std::string worker = ThreadBody("Worker");
    // Thread names here never make a procedure marker.
    const std::vector<std::string> bodies = {
        MakeProcedureTokenBody("TfrmMain.Open", "saltsalt"),
        MakeProcedureTokenBody("ab", "SALTsalt"),
        MakeProcedureTokenBody("x]", "sAlTsAlT"),
        MakeProcedureTokenBody("[$1:AB]", "12345678"),
        MakeProcedureTokenBody("[$2:", "abcdefgh"),
        MakeProcedureTokenBody("", "emptyemp"),
        MakeProcedureTokenBody("[$2:" + AsciiLowerCase(worker) + "]", "lowerlow"),
        MakeProcedureTokenBody("a", "aaaaaaaa"),
        worker,
        AsciiLowerCase(worker),
        ThreadBody("t]"),
        ThreadBody("["),
        ThreadBody("[UNKNOWN] 2"),
        ThreadBody("[$2"),
        "bm90IGNoZWNrZWQ=",
        "AB",
        "ab",
        "1234x",
    };
    std::mt19937 rng(31337);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = RandomTokenText(rng, bodies, 4);
        ASSERT_EQ(DecodeReportTokensWith(text, kPassword), DecodeTokenByToken(text, kPassword)) << text;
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
