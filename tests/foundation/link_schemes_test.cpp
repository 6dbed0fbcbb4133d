// Links that carry a scheme of their own, resolved as a browser resolves
// them (the URL standard's scheme and relative-reference rules): a scheme
// other than those of hosts and paths makes the link absolute, never a path
// of the page; "http:x" on an http page is relative.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "foundation/url_parts.h"
#include "foundation/url_resolve.h"

namespace {

constexpr const char* kPage = "http://h.test/dir/page.htm";

struct TResolveCase {
    const char* baseHref;
    const char* page;
    const char* link;
    const char* expected;
};

// Each scheme as written, in lower and in upper case: the link comes back
// as it stands, and normalising it changes nothing.
TEST(LinkSchemes, LinkWithAnyOtherSchemeIsAbsolute) {
    const std::vector<std::string> links = {
        "about:blank",
        "data:text/html,<p>x</p>",
        "data:,x",
        "sms:+15550100?body=hi",
        "skype:echo123?call",
        "geo:47.37,8.54",
        "callto:+15550100",
        "fax:+15550100",
        "urn:isbn:0451450523",
        "bitcoin:1BoatSLRHtKNngkdXEeobR76b53LETtpyT?amount=1",
        "blob:http://h.test/5e9c-11",
        "magnet:?xt=urn:btih:abc&dn=x",
        "steam:run/1",
        "javascript:void(0)",
        "x-app+v1.2:open/a/../b",
    };
    for (const std::string& lower : links) {
        std::string upper = lower;
        for (std::size_t i = 0; i < upper.size() && upper[i] != ':'; ++i)
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
        for (const std::string& link : {lower, upper}) {
            EXPECT_EQ(MakeAbsoluteUrl("", kPage, link), link);
            EXPECT_EQ(ResolveLinkUrl("", kPage, link), link);
            EXPECT_EQ(ResolveLinkUrl("sub/", "file:///data/a.htm", link), link);
            EXPECT_EQ(NormalizeUrl(link), link);
            EXPECT_EQ(BuildAbsoluteUrl(link, "http", "h.test", "dir/"), link);
        }
    }
}

TEST(LinkSchemes, ResolvedAsABrowserResolvesThem) {
    const std::vector<TResolveCase> cases = {
        // Without "//", on a page of the same scheme: a relative reference.
        {"", kPage, "http:/x/", "http://h.test/x/"},
        {"", kPage, "http:x", "http://h.test/dir/x"},
        {"", kPage, "HTTP:x?q=1", "http://h.test/dir/x?q=1"},
        {"", kPage, "http:../x", "http://h.test/x"},
        {"", kPage, "http:?q=1", "http://h.test/dir/page.htm?q=1"},
        {"", kPage, "http:ab:c", "http://h.test/dir/ab:c"},
        {"", kPage, "http:mailto:a@b.test", "http://h.test/dir/mailto:a@b.test"},
        {"", "http://h.test/dir/page.htm?p=1#f", "http:", "http://h.test/dir/page.htm?p=1"},
        {"", "https://h.test/dir/page.htm", "https:/x", "https://h.test/x"},
        {"http://b.test/base/", kPage, "http:x", "http://b.test/base/x"},
        {"", "file:///data/site/a.htm", "file:b.htm", "file:///data/site/b.htm"},
        // On a page of another scheme the text after ":" names the host.
        {"", kPage, "https:x.test/y", "https://x.test/y"},
        {"", kPage, "https:/x.test/y", "https://x.test/y"},
        {"", "file:///data/a.htm", "http:x.test", "http://x.test"},
        {"", kPage, "file:/data/a.htm", "file:///data/a.htm"},
        // A path that only looks like a scheme.
        {"", kPage, "./about:blank", "http://h.test/dir/about:blank"},
        {"", kPage, "./mailto:a@b.test", "http://h.test/dir/mailto:a@b.test"},
        {"", kPage, "./TEL:123", "http://h.test/dir/TEL:123"},
        {"", kPage, "./magnet:?xt=1", "http://h.test/dir/magnet:?xt=1"},
        {"", kPage, "./ftp://o.test/x", "http://h.test/dir/ftp://o.test/x"},
        {"", kPage, "x/y:z", "http://h.test/dir/x/y:z"},
        {"", kPage, "1x:y", "http://h.test/dir/1x:y"},
        // A base that names no folder is passed over.
        {"about:blank", kPage, "x.htm", "http://h.test/dir/x.htm"},
        {"javascript:void(0)", kPage, "/x.htm", "http://h.test/x.htm"},
    };
    for (const TResolveCase& c : cases)
        EXPECT_EQ(ResolveLinkUrl(c.baseHref, c.page, c.link), c.expected)
            << c.baseHref << " | " << c.page << " | " << c.link;
}

TEST(LinkSchemes, SchemeIsALetterThenSchemeCharactersThenAColon) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"about:blank", "about"},
        {"X-App+v1.2:a", "X-App+v1.2"},
        {"http://h/", "http"},
        {"C:\\x.htm", ""},
        {"c:/x", ""},
        {"1x:y", ""},
        {"a b:c", ""},
        {"/x:y", ""},
        {"about", ""},
        {":x", ""},
        {"", ""},
    };
    for (const auto& [link, scheme] : cases) EXPECT_EQ(LinkScheme(link), scheme) << link;
    EXPECT_TRUE(IsOpaqueUrl("mailto:a@b.test"));
    EXPECT_TRUE(IsOpaqueUrl("http:x"));
    EXPECT_TRUE(IsOpaqueUrl("about:"));
    EXPECT_FALSE(IsOpaqueUrl("http://h/"));
    EXPECT_FALSE(IsOpaqueUrl("steam://run/1"));
    EXPECT_FALSE(IsOpaqueUrl("C:/x"));
}

}  // namespace
