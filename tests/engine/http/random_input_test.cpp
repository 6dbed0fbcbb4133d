// Robustness of the HTTP client's readers of what a server sends: header
// blocks, cookies, host names, meta refresh tags and compressed bodies, fed
// with random bytes, mutated realistic inputs and structured nasties from
// fixed seeds. The checks are the invariants that hold for any input; the
// sanitizer build catches every stray read on the way.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "body_fixtures.h"
#include "engine/http/brotli_body.h"
#include "engine/http/content_decoding.h"
#include "engine/http/cookie_jar.h"
#include "engine/http/gunzip.h"
#include "engine/http/idn_encoding.h"
#include "engine/http/meta_refresh.h"
#include "engine/http/response_headers.h"
#include "support/random_input.h"

using namespace bvtest;
using namespace std::string_literals;

namespace {

const std::vector<std::string> kHeaderSeeds = {
    "HTTP/1.1 301 Moved Permanently\r\nLocation: /new/place.html?x=1#f\r\n"
    "Set-Cookie: a=1; Path=/; HttpOnly\r\nSet-Cookie: b=2\r\nContent-Length: 0\r\n",
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Encoding: gzip\r\n"
    "Refresh: 1; url=http://example.com/next\r\n",
    "HTTP/1.0 302 Found\r\nlocation:http://b\xC3\xBC" "cher.example:8080/p\r\n"
    "refresh: 0;URL='relative.html'\r\nset-cookie: a=3\r\nContent-Encoding: br\r\n",
    "HTTP/1.1 200 OK\nSet-Cookie: =novalue\nSet-Cookie: nameonly\nSet-Cookie: x=y=z; a\n",
    "HTTP/2 307\r\nLocation: //other.example/p\r\nLocation: ../up\r\n\r\n",
    "HTTP/1.1 303 See Other\r\nLocation: example.com\r\n",
    "HTTP/1.1 200\r\nRefresh: 5; url=late.html\r\nContent-Encoding:  Deflate \r\n",
    "HTTP/1.1 301 x\r\nLocation: http://[::1]:8080/a%20b\r\n",
    "HTTP/1.1 301 x\r\nLocation: file:///etc/passwd\r\n",
};

const std::vector<std::string> kHeaderTokens = {
    "\r\n", "\n", ": ", ":", "Location", "Refresh", "Set-Cookie", "Content-Encoding", ";",
    "url=", "URL=", "=", "0", "1", "99999999999999999999", "-1", "http://", "//", "../",
    "hdr>", "cmd>", "\xC3\xBC", "xn--", "[", "]"};

const std::vector<std::string> kRequestSeeds = {
    "GET /dir/page.html HTTP/1.1\r\nHost: example.com\r\nCookie: a=1\r\n",
    "HEAD / HTTP/1.0\r\n",
};

const std::vector<std::string> kUrls = {
    "http://example.com/dir/page.html", "https://u:p@b\xC3\xBC" "cher.example:8443/x?y#z",
    "http://[::1]:8080/", "", "http://h", "file:///tmp/a.htm", "ftp://f.example/pub/"};

const std::vector<std::string> kMetaSeeds = {
    "<html><head><base href=\"http://example.com/d/\"><meta http-equiv=\"refresh\" "
    "content=\"0; URL=next.html#frag\"></head></html>",
    "<META HTTP-EQUIV=Refresh CONTENT='5;url=http://b\xC3\xBC" "cher.example/&amp;x'>",
    "<script><meta http-equiv=\"refresh\" content=\"0;url=no.html\"></script>"
    "<meta http-equiv=\"refresh\" content=\"99999999999999999999; url = yes.html\">",
    "<meta http-equiv=\"refresh\" content=\"-3;url=\">",
    "<!-- <meta http-equiv=refresh content=\"0;url=c.html\"> --><meta content=\"1;URL=d\" "
    "http-equiv=refresh>",
};

const std::vector<std::string> kMetaTokens = {"<meta", "http-equiv=", "refresh", "content=",
                                              "url=", "URL=", ";", "\"", "'", ">", "<", "<base href=",
                                              "<script>", "</script>", "<!--", "-->", "&amp;", "&#"};

}  // namespace

TEST(RandomHeaderInputTest, ParseResponseHeaders) {
    std::mt19937 rng(11001);
    for (int i = 0; i < 8000; ++i) {
        std::string headers;
        switch (i % 4) {
            case 0: headers = RandomBytes(rng, 200); break;
            case 1: headers = RandomFrom(rng, "LocationRefresh:;=\r\n /.url0123", 200); break;
            default: headers = MutatedSeed(rng, kHeaderSeeds, kHeaderTokens); break;
        }
        const std::string request = MutatedSeed(rng, kRequestSeeds, kHeaderTokens);
        const std::string status = (i % 5 == 0) ? RandomBytes(rng, 12) : std::string("301");
        const std::string& url = kUrls[i % kUrls.size()];
        const std::string jar = (i % 3 == 0) ? MutatedSeed(rng, {"a=1\r\nb=2; Path=/"}) : "";
        const TParsedResponseHeaders parsed =
            ParseResponseHeaders(headers, request, status, url, jar, (i % 7) == 0);
        EXPECT_GE(parsed.statusCode, 0) << status;
        if (!parsed.redirected) {
            EXPECT_EQ(parsed.relocation, "");
        }
        (void)GetHeaderValue(headers, "Location");
        (void)GetHeaderValue(headers, "");
        (void)ResolveLocation(url, GetHeaderValue(headers, "Location"));
        (void)ResolveLocation(url, headers);
        (void)ResolveLocation(headers, url);
    }
}

TEST(RandomHeaderInputTest, StructuredNasties) {
    const std::vector<std::string> blocks = {
        "",
        ":",
        "\r\n",
        "Location:",
        "Location: ",
        "Refresh:",
        "Refresh: ;",
        "Refresh: ;url=",
        "Refresh: 1;url=",
        "Refresh: 99999999999999999999;url=x",
        "Refresh: -99999999999999999999;url=x",
        "Refresh: 1.5;url=x",
        "Set-Cookie:",
        "Set-Cookie: =",
        "Set-Cookie: ;",
        "Content-Encoding:",
        Repeat("Set-Cookie: a=1\r\n", 2000),
        Repeat("Location: /x\r\n", 2000),
        "Location: " + Repeat("../", 5000),
        "Location: http://" + Repeat("\xC3\xBC", 3000) + "/",
        "Location: http://" + Repeat("a.", 3000),
        "Location: http://a\0b/\r\n"s,
        Repeat("\r\n", 5000),
        Repeat(":", 5000),
    };
    for (const std::string& block : blocks) {
        for (const std::string status : {"", "301", "99999999999999999999", "-5", "2x0"}) {
            const std::string headers = "HTTP/1.1 " + status + " X\r\n" + block;
            (void)ParseResponseHeaders(headers, "GET / HTTP/1.1\r\n", status,
                                       "http://example.com/a/b.html", "", false);
            (void)ParseResponseHeaders(block, "", status, "", block, false);
        }
    }
}

TEST(RandomCookieInputTest, MergeAndBuild) {
    std::mt19937 rng(12001);
    for (int round = 0; round < 200; ++round) {
        std::string jar = (round % 4 == 0) ? RandomBytes(rng, 60) : "";
        for (int i = 0; i < 20; ++i) {
            const std::string value =
                (i % 3 == 0) ? RandomBytes(rng, 30)
                             : MutatedSeed(rng, {"a=1; Path=/", "b=2", "session=xyz; Secure; HttpOnly",
                                                 "=x", "noequals", "c=\r\nd=4", ""},
                                           {"=", ";", "\r\n", "\n", "\r", " "});
            MergeSetCookie(jar, value);
            (void)BuildCookieHeader(jar);
        }
        // Merging the same value twice changes nothing the second time.
        const std::string value = "k=" + std::to_string(round);
        MergeSetCookie(jar, value);
        const std::string once = jar;
        MergeSetCookie(jar, value);
        EXPECT_EQ(jar, once);
    }
    std::string jar = Repeat("a=1\r\n", 3000);
    MergeSetCookie(jar, "a=2");
    (void)BuildCookieHeader(Repeat(";", 5000));
    (void)BuildCookieHeader(Repeat("\r\n", 5000));
}

TEST(RandomIdnInputTest, HostsAndUrls) {
    std::mt19937 rng(13001);
    const std::vector<std::string> seeds = {
        "b\xC3\xBC" "cher.example", "\xE4\xB8\xAD\xE6\x96\x87.\xE4\xB8\xAD\xE5\x9B\xBD",
        "xn--bcher-kva.example", "MIXED\xC3\x84" "case.Example", "\xF0\x9F\x98\x80.emoji",
        "a..b.", "under_score\xC3\xA9.x"};
    for (int i = 0; i < 4000; ++i) {
        const std::string host = (i % 3 == 0) ? RandomBytes(rng, 30) : MutatedSeed(rng, seeds);
        const std::string encoded = IdnEncodeHost(host);
        (void)encoded;
        (void)IdnEncodeUrl("http://" + host + "/p?q");
        (void)IdnEncodeUrl("https://u:p@" + host + ":99999/");
        (void)IdnEncodeUrl(host);
        std::u16string label;
        const std::size_t n = RandomIn(rng, 0, 20);
        for (std::size_t k = 0; k < n; ++k) {
            label.push_back(static_cast<char16_t>(
                RandomIn(rng, 0, 3) == 0 ? RandomIn(rng, 0, 127) : RandomIn(rng, 0, 0xFFFF)));
        }
        const std::u16string punycode = PunycodeEncodeLabel(label);
        if (punycode != label) {
            for (char16_t c : punycode) EXPECT_LT(c, 128);
        }
    }
    // Long labels and code points near the top of the range.
    (void)PunycodeEncodeLabel(std::u16string(5000, u'\xFFFF'));
    (void)PunycodeEncodeLabel(std::u16string(5000, u'\x80'));
    std::u16string mixed;
    for (int k = 0; k < 3000; ++k) mixed.push_back(static_cast<char16_t>(k % 2 ? 0xFFFF - k : 'a'));
    (void)PunycodeEncodeLabel(mixed);
    (void)IdnEncodeHost(Repeat("\xC3\xBC", 20000));
    (void)IdnEncodeHost(Repeat(".", 20000));
}

// Found by this sweep: the encoding scans a label twice per distinct
// character, so one label of 21000 distinct characters took seconds, and every
// checked URL, redirect and meta refresh passes it. A label longer than DNS
// allows now stays as it is, and below that bound the work per label is
// bounded (the test's time limit would catch a relapse; the growth is
// measured in bench/idn_encoding_bench).
TEST(RandomIdnInputTest, ManyDistinctCharactersStayLinear) {
    const std::string oneLabel = bvtest::DistinctCharacterHost(21000, 21000);
    EXPECT_EQ(IdnEncodeHost(oneLabel), oneLabel);
    EXPECT_EQ(IdnEncodeUrl("http://" + oneLabel + "/p"), "http://" + oneLabel + "/p");

    // The same characters in labels of 63: every label is encoded.
    const std::string encoded = IdnEncodeHost(bvtest::DistinctCharacterHost(21000, 63));
    std::size_t labels = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = encoded.find('.', start);
        const std::string label = encoded.substr(start, dot == std::string::npos ? dot : dot - start);
        EXPECT_EQ(label.substr(0, 4), "xn--") << labels;
        for (const char c : label) ASSERT_LT(static_cast<unsigned char>(c), 128) << labels;
        ++labels;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    EXPECT_EQ(labels, (21000u + 62) / 63);
}

TEST(RandomMetaRefreshInputTest, MutatedPages) {
    std::mt19937 rng(14001);
    for (int i = 0; i < 8000; ++i) {
        const std::string html = (i % 4 == 0) ? RandomBytes(rng, 200) : MutatedSeed(rng, kMetaSeeds, kMetaTokens);
        std::int32_t delay = -12345;
        (void)GetMetaRefreshUrl(html, kUrls[i % kUrls.size()], delay);
    }
    for (const std::string& html :
         {Repeat("<meta http-equiv=refresh content=", 2000), Repeat("<script>", 5000),
          "<meta http-equiv=refresh content=\"" + Repeat("9", 5000) + ";url=x\">",
          "<meta http-equiv=refresh content=\"0;url=" + Repeat("../", 5000) + "\">",
          "<meta http-equiv=refresh content=\"0;url=\0x\">"s, std::string("<")}) {
        std::int32_t delay = 0;
        (void)GetMetaRefreshUrl(html, "http://example.com/d/p.html", delay);
    }
}

// Found by this sweep: every refresh tag without a URL made the search start
// over at the page's beginning, and each search copied the whole page to
// upper case, so a page of 20000 such tags took seconds (half a minute under
// the sanitizers). The search now goes on behind each tag in place (the
// test's time limit would catch a relapse) and still finds the first tag
// with a URL.
TEST(RandomMetaRefreshInputTest, ManyRefreshTagsWithoutUrlStayLinear) {
    const std::string html = Repeat("<meta http-equiv=refresh content=5>", 20000) +
                             "<meta http-equiv=\"refresh\" content=\"1; url=/last.html\">";
    std::int32_t delay = 0;
    EXPECT_EQ(GetMetaRefreshUrl(html, "http://example.com/d/p.html", delay),
              "http://example.com/last.html");
    EXPECT_EQ(delay, 1);
    const std::string two = "<meta http-equiv=refresh content=0><meta http-equiv=refresh "
                            "content=\"2;url=b.html\"><meta http-equiv=refresh content=\"3;url=c\">";
    EXPECT_EQ(GetMetaRefreshUrl(two, "http://example.com/d/p.html", delay),
              "http://example.com/d/b.html");
    EXPECT_EQ(delay, 2);
}

namespace {

// The decoded text may be only a part; it must never be longer than the cap.
void DecodeEverywhere(const std::string& body) {
    const std::string g = GUnzip(body);
    EXPECT_LE(g.size(), kMaxDecodedBodyBytes);
    const std::string b = DecompressBrotli(body);
    EXPECT_LE(b.size(), kMaxDecodedBodyBytes);
    for (const char* coding : {"gzip", "br", "deflate", " GZIP ", "identity"}) {
        std::string copy = body;
        (void)DecodeContentBody(coding, copy, "http://example.com/");
    }
}

}  // namespace

TEST(RandomBodyInputTest, RandomAndDamagedCompressedBodies) {
    std::mt19937 rng(15001);
    const std::string page = SampleHtml(3000);
    const std::vector<std::string> packed = {Gzip(page), ZlibWrapped(page), RawDeflate(page),
                                             Brotli(page), Gzip(""), Brotli(""),
                                             Gzip(page, GzipOptions{"xy", "n.html", "c", true, false})};
    for (int i = 0; i < 1000; ++i) {
        std::string body;
        switch (i % 4) {
            case 0: body = RandomBytes(rng, 120); break;
            case 1: {  // truncated
                const std::string& p = packed[RandomIn(rng, 0, packed.size() - 1)];
                body = p.substr(0, RandomIn(rng, 0, p.size()));
                break;
            }
            default: body = MutatedSeed(rng, packed); break;
        }
        DecodeEverywhere(body);
    }
    // A truncated gzip body gives a beginning of the page (checksums are not
    // verified, so whatever inflated counts).
    const std::string gz = Gzip(page);
    for (std::size_t cut = 0; cut <= gz.size(); cut += 7) {
        const std::string part = GUnzip(gz.substr(0, cut));
        EXPECT_EQ(part, page.substr(0, part.size())) << cut;
    }
    // Header fields that claim more than the body holds.
    const std::vector<std::string> headers = {
        "\x1F\x8B\x08\x04\0\0\0\0\0\x03\xFF\xFF"s,            // FEXTRA 65535
        "\x1F\x8B\x08\x08\0\0\0\0\0\x03namewithoutend"s,     // FNAME unterminated
        "\x1F\x8B\x08\x10\0\0\0\0\0\x03"s,                   // FCOMMENT, nothing
        "\x1F\x8B\x08\x02\0\0\0\0\0\x03"s,                   // FHCRC, nothing
        "\x1F\x8B\x08\x1E\0\0\0\0\0\x03\x02\0ab"s,          // all, cut
        "\x78\x9C"s, "\x78\xBB\0\0"s,          // zlib, FDICT cut
        "\x1F\x8B"s, "\x1F\x8B\x08"s, std::string(4, '\0'),
        "\x1F\x8B\x08\x00\0\0\0\0\0\x03\x03\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F"s,
    };
    for (const std::string& h : headers) {
        DecodeEverywhere(h);
        DecodeEverywhere(h + RawDeflate(page));
    }
}
