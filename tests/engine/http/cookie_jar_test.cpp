// The client's own cookie jar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/cookie_jar.h"

namespace {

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
    EXPECT_EQ(BuildCookieHeader("s=x; Secure; HttpOnly\r\n  \r\nnovalue\r\nt=2"), "s=x; t=2");
    EXPECT_EQ(BuildCookieHeader("flag; path=/"), "flag");
}
