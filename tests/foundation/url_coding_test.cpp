/*
 * Checks percent coding and the cutting of anchors and queries from URLs. Decoding is lenient:
 * whatever is not a complete escape stays as written. GetUrlAnchor and RemoveUrlAnchor are tested
 * as a pair, since what the first returns is what the second must take off the end.
 */
#include "foundation/url_coding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(UrlEncode, KeepsOnlyLettersAndDigits) {
    EXPECT_EQ(UrlEncode("aZ09 -_/é"), "aZ09%20%2D%5F%2F%C3%A9");
    EXPECT_EQ(UrlEncode(std::string("\0\xff", 2)), "%00%FF");
    EXPECT_EQ(UrlEncode(""), "");
}

TEST(UrlDecode, DecodesOnlyCompleteEscapes) {
    // One pass from left to right: in "%%41" the first "%" starts no escape and stays, and the
    // "%25" made from "%2525" is not decoded again.
    const Pairs cases = {
        {"a%20b", "a b"}, {"%4a%4A", "JJ"}, {"a+b", "a+b"}, {"%2", "%2"},   {"%zz1", "%zz1"}, {"100%", "100%"},
        {"%C3%A9", "é"},  {"abc", "abc"},   {"%%41", "%A"}, {"%41%", "A%"}, {"%2525", "%25"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlDecode(in), out) << in;
    EXPECT_EQ(UrlDecode(UrlEncode("a/b c?é")), "a/b c?é");
}

TEST(UrlDecode, OnlyTheBytesAskedFor) {
    // The filter sees the decoded byte. A byte it refuses keeps its escape as written, so "%41"
    // stays.
    const auto blankOrHigh = [](unsigned char b) { return b == ' ' || b >= 0x80; };
    const Pairs cases = {
        {"a%20b%2Fc", "a b%2Fc"}, {"%C3%a9%41", "é%41"}, {"%2%20", "%2 "}, {"%%20", "% "}, {"%2F%", "%2F%"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlDecode(in, blankOrHigh), out) << in;
}

TEST(UrlAnchor, OnlyInPageAnchorsCount) {
    struct Case {
        const char* url;
        const char* anchor;
    };
    // The last "#" starts the anchor. Characters typical of queries or script routes, before or
    // after it, mean no anchor.
    const std::vector<Case> cases = {
        {"http://h/p.htm#top", "#top"},
        {"http://h/p.htm#a#b", "#b"},
        {"http://h/p.htm?x=1#top", ""},
        {"http://h/p.htm#a=b", ""},
        {"http://h/a&b.htm#top", ""},
        {"http://h/a;b.htm#top", ""},
        {"http://h/#!/route", ""},
        {"http://h/#/route", ""},
        {"http://h/#a\\b", ""},
        {"http://h/p.htm", ""},
        {"#", "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string url = c.url;
        EXPECT_EQ(GetUrlAnchor(url), c.anchor);
        const std::string anchor = c.anchor;
        // The anchor is the tail of the URL, so its length gives the rest: "#a#b" loses two
        // characters and keeps "#a".
        EXPECT_EQ(RemoveUrlAnchor(url), url.substr(0, url.size() - anchor.size()));
    }
}

TEST(RemoveUrlQuery, CutsAtTheFirstQuestionMark) {
    EXPECT_EQ(RemoveUrlQuery("http://h/a?b?c"), "http://h/a");
    EXPECT_EQ(RemoveUrlQuery("http://h/a#x"), "http://h/a#x");
    EXPECT_EQ(RemoveUrlQuery("?x"), "");
}

}  // namespace
