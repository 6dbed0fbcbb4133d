/*
 * Checks the URL helpers as plain functions, with tables of inputs and results and no network.
 * InetEscapeUrl must encode by position in the URL, while the other two classify a host name and a
 * scheme.
 */
#include "platform/inet_url.h"

#include <gtest/gtest.h>

#include <string>

// These bytes are encoded wherever they stand here, and nothing else changes: "%41" stays as it
// is, since encoding its percent sign again would alter the address.
TEST(InetEscapeUrl, EncodesBlanksControlBytesAndHighBytesOnly) {
    struct Case {
        std::string in;
        std::string out;
    } const cases[] = {
        {"http://h/a b", "http://h/a%20b"},
        {"http://h/\xC3\xBC", "http://h/%C3%BC"},
        {std::string("http://h/\x01\x1F\x7F", 12), "http://h/%01%1F%7F"},
        {"http://h/a\tb\r\n", "http://h/a%09b%0D%0A"},
        {"http://h/p?q=1&r=%41#f", "http://h/p?q=1&r=%41#f"},
        {"http://h/~!$'()*+,;=:@[]", "http://h/~!$'()*+,;=:@[]"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(InetEscapeUrl(c.in), c.out) << c.in;
    // The length is given because the text has a zero byte inside; built from the pointer alone
    // the string would end after "a".
    EXPECT_EQ(InetEscapeUrl(std::string("a\0b", 3)), "a%00b");
}

// The part of the URL decides. In "/`{}/x?a?{" the braces in the path stay, the first "?" opens
// the query, the second is plain data, and the last brace becomes %7B.
TEST(InetEscapeUrl, EncodesQuotesAndAngleBracketsInPathAndQueryAndBracesInTheQuery) {
    struct Case {
        std::string in;
        std::string out;
    } const cases[] = {
        {"http://h/a\"b<c>d", "http://h/a%22b%3Cc%3Ed"},
        {"http://h/p?q=\"<>", "http://h/p?q=%22%3C%3E"},
        {"http://h/p?q=`{}", "http://h/p?q=%60%7B%7D"},
        // Raw in the path; the query starts at its first "?".
        {"http://h/`{}/x?a?{", "http://h/`{}/x?a?%7B"},
        {"http://h?q={\"}", "http://h?q=%7B%22%7D"},
        // Never before the path, nor in the fragment.
        {"http://u\"<>:p@h:80/", "http://u\"<>:p@h:80/"},
        {"http://h/p?q#f\"<>`{}", "http://h/p?q#f\"<>`{}"},
        {"http://h/p#f?\"{", "http://h/p#f?\"{"},
        // No second encoding of what is encoded already.
        {"http://h/%22%3C?q=%7B%25", "http://h/%22%3C?q=%7B%25"},
        {"https://h", "https://h"},
        {"/p\"?{", "/p%22?%7B"},
    };
    for (const Case& c : cases) EXPECT_EQ(InetEscapeUrl(c.in), c.out) << c.in;
}

// The last label must match as a whole, in any case and with or without a closing dot. A mere
// ending, as in "notinvalid", does not count.
TEST(IsReservedInvalidHost, OnlyTheInvalidTopLevelDomain) {
    struct Case {
        const char* host;
        bool invalid;
    } const cases[] = {
        {"nothing.invalid", true}, {"a.b.INVALID", true}, {"invalid", true},
        {"x.invalid.", true},      {"notinvalid", false}, {"invalid.example", false},
        {"127.0.0.1", false},      {"", false},           {"x.invalidx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsReservedInvalidHost(c.host), c.invalid) << c.host;
}

// The scheme must be followed by "://" in full, so a single slash fails.
TEST(IsInetScheme, HttpAndHttpsInAnyCase) {
    EXPECT_TRUE(IsInetScheme("http://a/"));
    EXPECT_TRUE(IsInetScheme("HTTPS://a/"));
    EXPECT_FALSE(IsInetScheme("file:///etc/passwd"));
    EXPECT_FALSE(IsInetScheme("ftp://a/"));
    EXPECT_FALSE(IsInetScheme("//a/"));
    EXPECT_FALSE(IsInetScheme("http:/a"));
}
