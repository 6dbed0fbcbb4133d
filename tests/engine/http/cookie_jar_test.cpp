// The client's own cookie jar.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/http/cookie_jar.h"
#include "engine/http/response_headers.h"

namespace {

// Checks a cookie jar kept as one string, with a Set-Cookie value per line and CRLF between lines.
// Merge folds values in one at a time through MergeSetCookie, on its own copy of the jar, and
// serves as the reference for the batch call MergeSetCookies. BuildCookieHeader then reduces the
// jar to the text of a request header, and the last test reaches the jar through
// ParseResponseHeaders.
std::string Merge(const std::vector<std::string>& values, std::string jar = "") {
    for (const std::string& v : values) MergeSetCookie(jar, v);
    return jar;
}

}  // namespace

TEST(CookieJarTest, MergeTable) {
    struct Case {
        const char* label;
        std::string jar;
        std::vector<std::string> values;
        const char* expected;
    };
    // A new value removes the old line of the same name, attributes included, and goes to the end;
    // only an identical line keeps its place. In the last row "flag" and "other" both lack "=",
    // and the later one replaces the earlier.
    const Case cases[] = {
        {"first cookie", "", {"a=1; path=/"}, "a=1; path=/"},
        {"same name replaces", "", {"a=1; path=/", "a=2"}, "a=2"},
        {"order of arrival kept", "", {"b=1", "a=1"}, "b=1\r\na=1"},
        {"replaced cookie moves last", "", {"a=1", "b=1", "a=2"}, "b=1\r\na=2"},
        {"identical line changes nothing", "a=1\r\nb=2", {"a=1"}, "a=1\r\nb=2"},
        {"inside another line is a new cookie", "ba=1; path=/", {"a=1"}, "ba=1; path=/\r\na=1"},
        {"names compared exactly", "A=1", {"a=2"}, "A=1\r\na=2"},
        {"value without =", "x=1\r\nflag", {"other"}, "x=1\r\nother"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Merge(c.values, c.jar), c.expected) << c.label;
    }
}

TEST(CookieJarTest, BuildCookieHeader) {
    EXPECT_EQ(BuildCookieHeader(""), "");
    EXPECT_EQ(BuildCookieHeader(Merge({"a=1; path=/", "a=2"})), "a=2");
    EXPECT_EQ(BuildCookieHeader(Merge({"b=1", "a=1"})), "b=1; a=1");
    // Attributes and blank lines are dropped, and so is a line without "=" that stands among other
    // cookies; alone in the jar, as in the next check, it is sent.
    EXPECT_EQ(BuildCookieHeader("s=x; Secure; HttpOnly\r\n  \r\nnovalue\r\nt=2"), "s=x; t=2");
    EXPECT_EQ(BuildCookieHeader("flag; path=/"), "flag");
}

// The batch merge of one response's Set-Cookie headers must give exactly what
// merging them one by one gives: names repeat, values repeat, empty values
// and lines without "=" occur.
TEST(CookieJarTest, BatchMergeEqualsOneByOne) {
    // The fixed seed and the plain use of the generator's output repeat the same rounds on each
    // run, so a reported round can be replayed.
    std::mt19937 rng(20261212);
    const std::vector<std::string> pool = {"a=1", "a=2", "b=1", "b=1; path=/", "ba=1", "", "=x",
                                           "noequals", "c=3; secure", "a=1; path=/"};
    for (int round = 0; round < 3000; ++round) {
        std::string jar;
        const int initial = static_cast<int>(rng() % 4);
        for (int i = 0; i < initial; ++i) {
            // An empty jar gets the separator half of the time, so some jars begin with an empty
            // line.
            if (!jar.empty() || rng() % 2) jar += "\r\n";
            jar += pool[rng() % pool.size()];
        }
        std::vector<std::string> values;
        const int count = static_cast<int>(rng() % 8);
        for (int i = 0; i < count; ++i) values.push_back(pool[rng() % pool.size()]);

        std::string batch = jar;
        MergeSetCookies(batch, values);
        ASSERT_EQ(batch, Merge(values, jar)) << "round " << round;
    }
}

// One response with tens of thousands of cookies stays cheap (a merge per
// cookie that rebuilt the jar took seconds at 20000).
TEST(CookieJarTest, ManyCookiesInOneResponse) {
    std::string headers = "HTTP/1.1 200 OK";
    for (int i = 0; i < 50000; ++i) headers += "\r\nSet-Cookie: c" + std::to_string(i) + "=1";
    headers += "\r\nSet-Cookie: c7=2";
    const TParsedResponseHeaders r =
        ParseResponseHeaders(headers, "GET / HTTP/1.1", "200", "http://h/", "", false);
    // The second c7 replaces the first, which leaves 50,000 lines with 49,999 breaks between them.
    EXPECT_EQ(std::count(r.cookies.begin(), r.cookies.end(), '\n'), 49999);
    EXPECT_TRUE(r.cookies.ends_with("c7=2"));
    EXPECT_EQ(r.cookies.find("c7=1"), std::string::npos);
}
