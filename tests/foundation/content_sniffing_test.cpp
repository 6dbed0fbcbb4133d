/*
 * Feeds short made-up contents to the functions that tell a file type or a kind of text from the
 * content alone. SniffFileType answers with an extension including its dot, or with empty text
 * when it recognises nothing; the other functions answer yes or no. They differ in how they treat
 * a byte order mark: the HTML and script checks look past it, while the JSON and SVG checks fail
 * on it. Contents with zero bytes that matter are built with Bytes or an explicit length, because
 * a plain literal ends at its first zero.
 */
#include "foundation/content_sniffing.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/file_type_sniffing.h"
#include "tests/support/test_support.h"

namespace {

using bvtest::Bytes;

TEST(SniffFileTypeTest, Table) {
    struct Case {
        std::string data;
        const char* want;
    };
    // White space before the mark is skipped for GIF, but "wOF2" has to stand at the very start.
    // In the two long "FWS" rows the letters begin at offset 16 and at offset 18; the second run
    // ends at offset 20, just outside the first 20 bytes.
    const Case cases[] = {
        {"  \r\n\tGIF89a\x01\x00", ".gif"},
        {Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D}), ".png"},
        {Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0}), ".jpg"},
        {Bytes({0xFF, 0xD8, 0xFF, 0xDB, 0, 0x43}), ".jpg"},
        {Bytes({0xFF, 0xD8, 0xFF, 0xEE, 0, 0x0E}), ".jpg"},
        // EXIF without "JFIF" in the first 20 bytes is not recognised.
        {Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x12, 0x34, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M'}), ""},
        {std::string("RIFF\x24\x00\x00\x00WEBPVP8 ", 16), ".webp"},
        {"FWS\x09", ".swf"},
        {"0123456789abcdefFWS!", ".swf"},   // "fws" in the first 20 bytes
        {"0123456789abcdefghFWS", ""},      // "fws" only from byte 19 on
        {"wOF2\x00\x01\x00\x00", ".woff"},
        {"xwOF2", ""},
        {"BM\x36\x00", ".bmp"},
        {"%PDF-1.7\n", ".pdf"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\">", ".svg"},
        {"ID3\x04\x00", ".mp3"},
        {"<!doctype html><html>", ""},
        {"GIF", ".gif"},
        {"  \t\r\n ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SniffFileType(c.data), c.want) << c.data;
}

TEST(LooksLikeHtmlTest, Table) {
    struct Case {
        std::string text;
        bool want;
    };
    // Either an html or a body tag is enough, in any letter case. Content that begins like an
    // image is refused even with a tag inside it.
    const Case cases[] = {
        {"<!DOCTYPE html><title>x</title>", true},
        {"\xEF\xBB\xBF  <HTML><body>x</body></HTML>", true},
        {"text <body", false},  // no ">"
        {"just some text > here", false},
        {"<div>no page markers</div>", false},
        {"GIF89a <html> inside an image", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikeHtml(c.text), c.want) << c.text;
}

TEST(LooksLikeJavaScriptTest, Table) {
    struct Case {
        std::string text;
        bool want;
    };
    // The word "function" decides, in any letter case. Text that starts with a tag and also ends
    // with ">" counts as markup, so a few characters after the last tag are enough to make it a
    // script.
    const Case cases[] = {
        {"function f() { return 1; }", true},
        {"\xEF\xBB\xBF (FUNCTION () { })();", true},
        {"<html><script>function f() {}</script></html>", false},
        {"<script>function f() {}</script>\n x", true},  // does not end with ">"
        {"var a = { b: 1 };", false},
        {"GIF89a function {}", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikeJavaScript(c.text), c.want) << c.text;
}

// Both tests read the text as StripBom leaves it: without every EF BB BF,
// wherever it stands, and without a leading UTF-16 or UTF-32 mark.
TEST(ContentSniffingTest, ByteOrderMarksAnywhereAreLookedPast) {
    // The mark splits the word "html", so the tag is found only once the mark has been cut out.
    EXPECT_TRUE(LooksLikeHtml("<ht\xEF\xBB\xBFml><body>x</body>"));
    EXPECT_TRUE(LooksLikeHtml("<p>x</p>\n\xEF\xBB\xBF<BODY>"));
    EXPECT_FALSE(LooksLikeHtml("<ht\xEF\xBBml>"));  // not a whole mark
    // Without its marks the text is one tag pair, which is no script.
    EXPECT_FALSE(LooksLikeJavaScript("<b>{ function }</b>\xEF\xBB\xBF"));
    // A mark left in front would hide the opening "<", and the text would pass for a script, as it
    // does with the lone FE below.
    EXPECT_FALSE(LooksLikeJavaScript(Bytes({0xFF, 0xFE}) + "<b>{ function }</b>"));
    EXPECT_FALSE(LooksLikeJavaScript(Bytes({0x00, 0x00, 0xFE, 0xFF}) + "<b>{ function }</b>"));
    EXPECT_TRUE(LooksLikeJavaScript(Bytes({0xFE}) + "<b>{ function }</b>"));  // not a whole mark
}

TEST(GetBodyTextKindTest, Table) {
    struct Case {
        std::string text;
        bool want;
    };
    // Only a well-formed JSON object counts: an array, a key without quotes and a missing colon
    // all fail, while white space around the object is allowed.
    const Case cases[] = {
        {"{\"name\": \"x\", \"n\": 1}", true},
        {"  \n{\"a\":1}\n", true},
        {"[{\"a\": 1}]", false},
        {"{a: 1}", false},
        {"{\"a\" 1}", false},
        {"\xEF\xBB\xBF{\"a\":1}", false},  // no byte-order-mark stripping here
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBodyTextKind(c.text), c.want) << c.text;
}

TEST(LooksLikeSvgTest, Table) {
    struct Case {
        std::string text;
        bool want;
    };
    // An XML declaration may come first, but an svg element has to follow it and be closed. One
    // nested in a page doesn't count.
    const Case cases[] = {
        {"<svg viewBox=\"0 0 1 1\"></svg>", true},
        {"  <?xml version=\"1.0\"?>\n<SVG></SVG>", true},
        {"<?xml version=\"1.0\"?><rss></rss>", false},
        {"<svg>unclosed", false},
        {"<html><svg></svg></html>", false},
        {"\xEF\xBB\xBF<svg></svg>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikeSvg(c.text), c.want) << c.text;
}

TEST(IsWebPDataTest, ContentDecides) {
    // "RIFF" and a four-byte size come before "WEBP". The size holds zero bytes, so the length 16
    // is passed to keep the whole header.
    EXPECT_TRUE(IsWebPData(std::string("RIFF\x10\x00\x00\x00WEBPVP8L", 16)));
    EXPECT_FALSE(IsWebPData("RIFF\x10\x00\x00\x00WAVEfmt "));
    EXPECT_FALSE(IsWebPData(Bytes({0x89, 'P', 'N', 'G'})));
}

}  // namespace
