// Where a response redirects to, its header report and the header lookup.

#include <gtest/gtest.h>

#include <string>

#include "engine/http/response_headers.h"

namespace {

// Sent along with each table case that goes through Parse. It carries no Location, Refresh or
// Set-Cookie line, so a relocation found there can only come from the response headers.
const char* const kRequest =
    "GET /a/b.html HTTP/1.1\r\nUser-Agent: test\r\nAccept-Encoding: gzip, deflate, br\r\n";

// Fixes the request, an empty cookie jar and a false last flag, so a case varies only headers,
// page URL and status. The status is an argument of its own and isn't taken here from the first
// header line.
TParsedResponseHeaders Parse(const std::string& responseHeaders, const std::string& url,
                             const std::string& status = "302") {
    return ParseResponseHeaders(responseHeaders, kRequest, status, url, "", false);
}

}  // namespace

TEST(ResolveLocationTest, Table) {
    struct Case {
        const char* page;
        const char* location;
        const char* expected;
    };
    // An empty expected value means there is no target. A relative path replaces the page's file
    // name: for /a/b/x.html, "../c.html" drops x.html, climbs from /a/b/ to /a/ and gives
    // /a/c.html. A location that is just the page's own host, in whatever case and with or without
    // a port on the page, must give nothing rather than a file named HOST. An absolute target gets
    // its scheme in lower case but keeps the host's case.
    const Case cases[] = {
        {"http://host:8080/a/b.html", "/x/y.html", "http://host:8080/x/y.html"},
        {"https://host/a/b.html", "c.html", "https://host/a/c.html"},
        {"https://host", "c.html", "https://host/c.html"},
        {"http://host/a/b/x.html", "../c.html", "http://host/a/c.html"},
        {"https://host/a/b.html", "//other.org/x", "https://other.org/x"},
        {"http://host/a", "HTTPS://Other.org/p", "https://Other.org/p"},
        {"http://host/a/b.html", "./c.html?q=1", "http://host/a/c.html?q=1"},
        {"http://host/a/b.html", "HOST", ""},
        {"http://host:81/a/b.html", "host", ""},
        {"http://host/a/", "http://bücher.de/x", "http://xn--bcher-kva.de/x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveLocation(c.page, c.location), c.expected) << c.page << " + " << c.location;
    }
}

TEST(ParseResponseHeadersTest, RelocationFromLocationOrRefresh) {
    struct Case {
        const char* label;
        const char* headers;
        const char* status;
        const char* relocation;
    };
    // Location beats Refresh in either order. Refresh counts with a delay of 0 or 1 or with none
    // given, but not with 5 or 9. The delay 99999999999 doesn't fit in 32 bits and must not wrap
    // round to a short one. An ignored Refresh leaves an earlier target alone, so /first survives
    // the later 9 second line.
    const Case cases[] = {
        {"location", "HTTP/1.1 301 Moved\r\nLocation: /new.html\r\n", "301",
         "http://host/new.html"},
        {"location beats refresh",
         "HTTP/1.1 302 Found\r\nRefresh: 0; url=/r.html\r\nLocation: /l.html\r\n", "302",
         "http://host/l.html"},
        {"refresh after location still loses",
         "HTTP/1.1 302 Found\r\nLocation: /l.html\r\nRefresh: 0; url=/r.html\r\n", "302",
         "http://host/l.html"},
        {"refresh delay 5 ignored", "HTTP/1.1 200 OK\r\nRefresh: 5; url=/r.html\r\n", "200", ""},
        {"refresh 1 in single quotes", "HTTP/1.1 200 OK\r\nRefresh: 1; URL='next.html'\r\n",
         "200", "http://host/a/next.html"},
        {"refresh without delay", "HTTP/1.1 200 OK\r\nrefresh: url=/r.html\r\n", "200",
         "http://host/r.html"},
        {"refresh with a huge delay", "HTTP/1.1 200 OK\r\nRefresh: 99999999999; url=/r\r\n",
         "200", ""},
        {"longer refresh keeps an earlier one",
         "HTTP/1.1 200 OK\r\nRefresh: 0; url=/first\r\nRefresh: 9; url=/second\r\n", "200",
         "http://host/first"},
        {"bare host is none", "HTTP/1.1 302 Found\r\nLocation: HOST\r\n", "302", ""},
        {"the same URL is none", "HTTP/1.1 302 Found\r\nLocation: http://host/a/b.html\r\n",
         "302", ""},
        {"last location wins", "HTTP/1.1 302 Found\r\nLocation: /one\r\nLocation: /two\r\n",
         "302", "http://host/two"},
    };
    for (const Case& c : cases) {
        const TParsedResponseHeaders r = Parse(c.headers, "http://host/a/b.html", c.status);
        EXPECT_EQ(r.relocation, c.relocation) << c.label;
        // The flag has to agree with the target: an expected string that starts with its
        // terminator is empty and demands false. Status 200 redirects too when a Refresh supplies
        // the target.
        EXPECT_EQ(r.redirected, *c.relocation != '\0') << c.label;
    }
}

TEST(ParseResponseHeadersTest, ReportCookiesCodingAndStatus) {
    // The blank line after the first cookie is deliberate: parsing must carry on behind it, or b=2
    // and the Location would be lost.
    const std::string response =
        "HTTP/1.1 302 Found\r\n"
        "Content-Encoding: gzip\r\n"
        "Set-Cookie: a=1; path=/\r\n\r\n"
        "Set-Cookie: b=2\r\n"
        "Location: /x\r\n\r\n";
    const TParsedResponseHeaders r =
        ParseResponseHeaders(response, "GET / HTTP/1.1\nHost: host\n", "302", "http://host/",
                             "z=9", false);
    // The request follows the response after a single line break. The inner blank line and the
    // request's bare \n stay, while its trailing \n goes.
    EXPECT_EQ(r.responseHeaders,
              "HTTP/1.1 302 Found\r\nContent-Encoding: gzip\r\nSet-Cookie: a=1; path=/\r\n\r\n"
              "Set-Cookie: b=2\r\nLocation: /x\r\nGET / HTTP/1.1\nHost: host");
    // Unlike the joined headers, the report drops blank lines and ends each line but the last with
    // \r\n. Each Set-Cookie line is followed at once by its cookie> line.
    EXPECT_EQ(r.report,
              "hdr> HTTP/1.1 302 Found\r\n"
              "hdr> Content-Encoding: gzip\r\n"
              "hdr> Set-Cookie: a=1; path=/\r\n"
              "cookie> a=1; path=/\r\n"
              "hdr> Set-Cookie: b=2\r\n"
              "cookie> b=2\r\n"
              "hdr> Location: /x\r\n"
              "hdr> GET / HTTP/1.1\r\n"
              "hdr> Host: host\r\n"
              "Relocation: http://host/x\r\n"
              "Statuscode: 302");
    // New cookies go behind the jar's existing entry, attributes included, separated by \r\n with
    // none at the end.
    EXPECT_EQ(r.cookies, "z=9\r\na=1; path=/\r\nb=2");
    EXPECT_EQ(r.contentEncoding, "gzip");
    EXPECT_EQ(r.statusCode, 302);

    // The system's own cookie store: the jar stays, the report still shows them.
    const TParsedResponseHeaders own =
        ParseResponseHeaders(response, "", "302", "http://host/", "z=9", true);
    EXPECT_EQ(own.cookies, "z=9");
    EXPECT_NE(own.report.find("cookie> b=2"), std::string::npos);
}

TEST(ParseResponseHeadersTest, NoResponse) {
    const TParsedResponseHeaders r = ParseResponseHeaders("", "", "", "http://host/", "", false);
    EXPECT_EQ(r.responseHeaders, "");
    // Even with no input the status line is written, behind a line break and with nothing after
    // the colon, while the numeric status falls back to 0.
    EXPECT_EQ(r.report, "\r\nStatuscode: ");
    EXPECT_EQ(r.statusCode, 0);
    EXPECT_EQ(r.relocation, "");
    EXPECT_FALSE(r.redirected);
}

// The lookup reads report text, so it has to skip hdr> and cmd> in any case, ignore the case of
// names and trim blanks around name and value. A later line overrides an earlier one: image/png
// replaces text/html, and the request's X-Seen replaces the response's. A missing header gives an
// empty string.
TEST(GetHeaderValueTest, LastLineWinsAndPrefixesAreDropped) {
    const std::string report =
        "hdr> HTTP/1.1 200 OK\r\n"
        "hdr> content-type: text/html\r\n"
        "hdr> X-Seen: response\r\n"
        "HDR>   Content-Type :  image/png  \r\n"
        "cmd> X-Seen: request\r\n"
        "Statuscode: 200";
    EXPECT_EQ(GetHeaderValue(report, "Content-Type"), "image/png");
    EXPECT_EQ(GetHeaderValue(report, "x-seen"), "request");
    EXPECT_EQ(GetHeaderValue(report, "Statuscode"), "200");
    EXPECT_EQ(GetHeaderValue(report, "Location"), "");
    EXPECT_EQ(GetHeaderValue("", "Location"), "");
}
