#include "foundation/url_find.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text as a bookmark file might hold it: URLs amid punctuation, a URL
// without a dot in its host, one without scheme, invalid bytes, non-ASCII
// letters and line ends of every kind.
const std::string kFixture =
    "Links:\r\nHTTP://Example.com/Path?a=1&b=2.\n"
    "see (https://sub.example.co.uk/x_y-z/~user/#frag), and ftp://files.example.org/pub.\r"
    "not a url: http://localhost/x and www.example.com\n"
    "broken \xff\xfe bytes https://a.b/c\xff"
    "after \xed\xa0\x80 http://c.d\n"
    "unicode: https://b\xc3\xbc"
    "cher.example/stra\xc3\x9f"
    "e?q=\xc3\xa9 done\n"
    "mailto:x@y.z FTPS://secure.example.net:990/dir/ end";

TEST(FindAllUrls, ListsEveryUrlAsWritten) {
    EXPECT_EQ(FindAllUrls(kFixture),
              "HTTP://Example.com/Path?a=1&b=2\r\n"
              "https://sub.example.co.uk/x_y-z/~user/#frag\r\n"
              "ftp://files.example.org/pub\r\n"
              "https://a.b/c\r\n"
              "http://c.d\r\n"
              "https://b\xc3\xbc"
              "cher.example/stra\xc3\x9f"
              "e?q=\xc3\xa9\r\n"
              "FTPS://secure.example.net:990/dir/\r\n");
}

TEST(FindAllUrls, EmptyWhenThereIsNone) {
    EXPECT_EQ(FindAllUrls(""), "");
    EXPECT_EQ(FindAllUrls("http://localhost and www.example.com"), "");
}

TEST(FindFirstUrl, GivesTheFirstAsWritten) {
    EXPECT_EQ(FindFirstUrl(kFixture), "HTTP://Example.com/Path?a=1&b=2");
    EXPECT_EQ(FindFirstUrl("\xff\xff x https://A.b"), "https://A.b");
    EXPECT_EQ(FindFirstUrl("nothing here"), "");
}

TEST(FindAllUrls, LongTextsGiveTheSameList) {
    // Long texts are searched with the compiled matcher; the list must not change.
    std::string text;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        text += "w\xc3\xb6rds \xff http://h" + std::to_string(i) + ".example/p?i=" + std::to_string(i) + ". ";
        expected += "http://h" + std::to_string(i) + ".example/p?i=" + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(FindAllUrls(text), expected);
}

}  // namespace
