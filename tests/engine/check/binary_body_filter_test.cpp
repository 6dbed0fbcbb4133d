#include "engine/check/binary_body_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A response header text as the client reports it.
std::string Headers(const std::vector<std::string>& lines) {
    std::string text = "HTTP/1.1 200 OK\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text + "\r\n";
}

TEST(BinaryBodyFilterTest, DownloadExtensionOrANonTextContentTypeMakesABinaryBody) {
    struct TCase {
        const char* url;
        std::vector<std::string> headers;
        bool binary;
    };
    const std::vector<TCase> cases = {
        // The file name's extension decides first, whatever the type says.
        {"http://h/doc.PDF?x=1", {"Content-Type: text/html"}, true},
        {"http://h/archive.zip", {"Content-Type: text/plain"}, true},
        {"http://h/a/b/file.tar.gz", {"Content-Type: text/html; charset=utf-8"}, true},
        {"http://h/setup.7z", {"Content-Type: text/html"}, true},
        {"http://h/clip.webm#part", {"Content-Type: text/html"}, true},
        // Only the last segment's extension counts, and only a listed one.
        {"http://h/dir.zip/page.html", {"Content-Type: text/html"}, false},
        {"http://h/x.zipper", {"Content-Type: text/html"}, false},
        {"http://h/zip", {"Content-Type: text/html"}, false},
        {"http://h/get.php?name=a.pdf", {"Content-Type: text/html"}, false},
        // Otherwise the Content-Type: text, HTML, XHTML or any charset is text.
        {"http://h/page", {"Content-Type: TEXT/Plain"}, false},
        {"http://h/page", {"Content-Type: application/xhtml+xml"}, false},
        {"http://h/data.json", {"Content-Type: application/json; charset=utf-8"}, false},
        {"http://h/blob", {"Content-Type: application/octet-stream"}, true},
        {"http://h/image.png", {"Content-Type: image/png"}, true},
        {"http://h/nothing-said", {}, true},
        {"http://h/empty-type", {"Content-Type:"}, true},
        // The last Content-Type line is the one that counts; names ignore case.
        {"http://h/twice", {"Content-Type: text/html", "content-type: image/png"}, true},
        {"http://h/twice", {"Content-Type: image/png", "CONTENT-TYPE: text/html"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.headers.empty() ? "" : " " + c.headers.back()));
        EXPECT_EQ(IsBinaryBody(c.url, Headers(c.headers)), c.binary);
    }
}

}  // namespace
