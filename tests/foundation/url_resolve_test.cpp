/*
 * Checks how links found in a page become absolute URLs and how URLs are brought into one form.
 * MakeAbsoluteUrl takes base href, page and link; ResolveLinkUrl first resolves the base href
 * itself against the page; BuildAbsoluteUrl joins parts that are already split. Web and file URLs
 * differ throughout: web results carry blanks as "%20", while file results hold them decoded.
 * UrlToFilePath is used to show that links of local pages end at the expected path on disk.
 */
#include "foundation/url_resolve.h"
#include "foundation/url_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the tables of MakeAbsoluteUrl and ResolveLinkUrl.
struct ResolveCase {
    // Empty if the page sets no base; the folder of the page is used then. Query and anchor of a
    // base are ignored: "/?x#y" works like "/".
    const char* baseHref;
    // Its query and anchor are cut before its folder is determined, so "page.htm?x=1#f" still
    // gives "/dir/".
    const char* page;
    const char* link;
    const char* expected;
};

TEST(MakeAbsoluteUrl, ResolvesLinksOfAPage) {
    const std::vector<ResolveCase> cases = {
        {"", "s://h/dir/page.htm", "x.htm", "s://h/dir/x.htm"},
        {"", "s://h/dir/page.htm", "/x.htm", "s://h/x.htm"},
        {"", "s://h/dir/page.htm", "../x.htm", "s://h/x.htm"},
        {"", "s://h/dir/page.htm", "..\\x.htm", "s://h/x.htm"},
        {"", "s://h/dir/page.htm", "./y.htm", "s://h/dir/y.htm"},
        {"", "s://h/dir/page.htm", "?q=1", "s://h/dir/page.htm?q=1"},
        {"", "s://h/dir/page.htm", "#top", "#top"},
        {"", "http://h/dir/page.htm", "#top", "#top"},
        {"", "http://h/dir/page.htm?x=1#f", "y.htm", "http://h/dir/y.htm"},
        {"", "s://h/dir/page.htm", "mailto:a@b.c", "mailto:a@b.c"},
        {"", "s://h/dir/page.htm", "tel:123", "tel:123"},
        {"", "s://h/dir/page.htm", "data:image/png;base64,AA==", "data:image/png;base64,AA=="},
        {"", "s://h/dir/page.htm", "HTTPS://x.y/z/../a", "HTTPS://x.y/z/../a"},
        {"", "s://h/dir/page.htm", "steam://run/1", "steam://run/1"},
        {"", "s://h/dir/page.htm", "C:\\x.htm", "C:\\x.htm"},
        // Protocol-relative links take the page's scheme only where it is known.
        {"", "http://h/dir/page.htm", "//h2/x", "http://h2/x"},
        {"", "s://h/dir/page.htm", "//h2/x", "s://h/dir/s://h2/x"},
        // A one-character path is taken as the directory.
        {"", "s://h/a", "b.htm", "s://h/a/b.htm"},
        {"", "http://h/dir/", "x.htm", "http://h/dir/x.htm"},
        {"", "http://h", "x.htm", "http://h/x.htm"},
        {"", "http://h/a/b/c/page.htm", "../../x.htm", "http://h/a/x.htm"},
        {"", "http://h/dir/page.htm", "a b.htm", "http://h/dir/a%20b.htm"},
        // The readers decoded the references: what is left is the address.
        {"", "http://h/dir/page.htm", "x.htm?a=1&amp;b=2", "http://h/dir/x.htm?a=1&amp;b=2"},
        {"", "http://h/dir/page.htm", "https://x.y/a?b=1&AMP;c=2", "https://x.y/a?b=1&AMP;c=2"},
        {"", "file:///data/a.htm", "file:///data/b.htm?x&amp;y", "file:///data/b.htm?x&amp;y"},
        // Base hrefs.
        {"/", "s://h/dir/page.htm", "x.htm", "s://h/x.htm"},
        {"/?x#y", "s://h/dir/page.htm", "x.htm", "s://h/x.htm"},
        {"http://other/base/", "s://h/dir/page.htm", "x.htm", "http://other/base/x.htm"},
        {"http://other/base/index.htm?x", "s://h/dir/page.htm", "x.htm", "http://other/base/x.htm"},
        // Local pages.
        {"", "file:///data/site/a.htm", "b.htm", "file:///data/site/b.htm"},
        {"", "file:///data/site/a.htm", "../b.htm", "file:///data/b.htm"},
        {"", "file:///data/site/a.htm", "sub/a b.htm", "file:///data/site/sub/a b.htm"},
        {"", "file:///data/site/a.htm", "sub/a%20b.htm", "file:///data/site/sub/a b.htm"},
        {"", "file://localhost/data/site/a.htm", "b.htm", "file:///data/site/b.htm"},
        {"", "file:///data/a.htm", "b.htm", "file:///data/b.htm"},
        {"", "file:///data/site/a.htm", "#top", "#top"},
        {"", "file:///data/site/a.htm", "?x=1", "file:///data/site/a.htm?x=1"},
        {"", "file:///data/site/a.htm", "/x.htm", "file:///data/site//x.htm"},
        {"", "file:///data/site/a.htm", "../../x.htm", "file:///x.htm"},
        {"", "file:///data/site/a.htm", "../../../x.htm", "file:///x.htm"},
        {"/", "file:///data/site/a.htm", "x.htm", "file:///x.htm"},
        {"", "file:///data/site/", "x.htm", "file:///data/site/x.htm"},
        // A page in the root folder: its first segment is the file, not a host.
        {"", "file:///a.htm", "b.htm", "file:///b.htm"},
        {"", "file:///a.htm", "?q=1", "file:///a.htm?q=1"},
        {"", "file:///a.htm", "#top", "#top"},
        {"", "file://localhost/a.htm", "b.htm", "file:///b.htm"},
        {"", "file://C:/dir/a.htm", "b.htm", "file://C:/dir/b.htm"},
        {"", "file://C:/dir/sub/a.htm", "../../x.htm", "file://C:/x.htm"},
        {"", "file:///C:/a.htm", "b.htm", "file://C:/b.htm"},
        {"", "file:///C:/dir/a.htm", "b.htm", "file://C:/dir/b.htm"},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(MakeAbsoluteUrl(c.baseHref, c.page, c.link), c.expected)
            << c.baseHref << " | " << c.page << " | " << c.link;
}

TEST(MakeAbsoluteUrl, LocalPageLinksLeadToFiles) {
    const std::string url = MakeAbsoluteUrl("", "file:///data/site/a.htm", "b.htm");
    EXPECT_EQ(url, "file:///data/site/b.htm");
    EXPECT_EQ(UrlToFilePath(url), "/data/site/b.htm");
    // The URL holds a doubled slash at this point, which UrlToFilePath reduces to one, so the file
    // is found below the page's folder.
    EXPECT_EQ(UrlToFilePath(MakeAbsoluteUrl("", "file:///data/site/a.htm", "/x.htm")), "/data/site/x.htm");
    // The escaped bytes C3 A9 must reach the disk as the letter itself.
    EXPECT_EQ(UrlToFilePath(MakeAbsoluteUrl("", "file:///data/site/a.htm", "caf%C3%A9.html")), "/data/site/café.html");
}

TEST(ResolveLinkUrl, ResolvesARelativeBaseHrefFirst) {
    const std::vector<ResolveCase> cases = {
        {"sub/", "http://h/dir/page.htm", "x.htm", "http://h/dir/sub/x.htm"},
        {"/root/", "http://h/dir/page.htm", "x.htm", "http://h/root/x.htm"},
        {"/", "http://h/dir/page.htm", "x.htm", "http://h/x.htm"},
        {"http://o/b/", "http://h/dir/page.htm", "x", "http://o/b/x"},
        {"", "http://h/dir/page.htm", "x.htm", "http://h/dir/x.htm"},
        {"file:///data/base/", "file:///data/site/a.htm", "x.htm", "file:///data/base/x.htm"},
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(ResolveLinkUrl(c.baseHref, c.page, c.link), c.expected)
            << c.baseHref << " | " << c.page << " | " << c.link;
}

TEST(BuildAbsoluteUrl, JoinsLinkAndPageParts) {
    struct Case {
        const char* link;
        const char* scheme;
        // For file URLs this is the first folder or the drive, as CrackUrl delivers it. "data"
        // therefore returns to the path after three slashes, "localhost" disappears and "C:"
        // follows two slashes.
        const char* hostPort;
        const char* baseDir;
        const char* expected;
    };
    // Without a host nothing can be joined, so the link comes back alone, or "/" if it is empty.
    // An empty link with a host leads to the root and ignores the folder. An anchor is attached
    // directly to baseDir, which in that row ends with the file name. Schemes are recognised in
    // any letter case.
    const std::vector<Case> cases = {
        {"x", "http", "", "dir/", "x"},
        {"", "http", "", "dir/", "/"},
        {"/x", "http", "h", "", "http://h/x"},
        {"x", "http", "h", "", "http://h/x"},
        {"x", "http", "h", "/d", "http://h/d/x"},
        {"", "http", "h", "d/", "http://h/"},
        {"#a", "http", "h", "d/p.htm", "http://h/d/p.htm#a"},
        {"//h2/y", "https", "h", "d/", "https://h2/y"},
        {"x", "file", "data", "/", "file:///data/x"},
        {"x", "file", "localhost", "site/", "file:///site/x"},
        {"x", "file", "localhost", "", "file:///x"},
        {"x", "file", "C:", "dir", "file://C:/dir/x"},
        {"gopher://a", "http", "h", "", "gopher://a"},
        {"MAILTO:x", "http", "h", "", "MAILTO:x"},
        {"Magnet:?xt", "http", "h", "", "Magnet:?xt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildAbsoluteUrl(c.link, c.scheme, c.hostPort, c.baseDir), c.expected) << c.link;
}

TEST(NormalizeUrl, BringsUrlsIntoOneForm) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"HTTP://Host/a/./b/../c", "http://Host/a/c"},
        {"http://h", "http://h/"},
        {"http://h:8080", "http://h:8080/"},
        {"http://h/a?x=1&amp;y=2", "http://h/a?x=1&amp;y=2"},
        {"http://h/a b", "http://h/a%20b"},
        {"https://h/a b#c d", "https://h/a%20b#c%20d"},
        {"http://user@h/x", "http://h/x"},
        {"http://user:pw@h/x", "http://user:pw@h/x"},
        {"http://user@pw@h:1/x", "http://h:1/x"},  // all of a dropped user part goes
        {"http://@@h/x", "http://h/x"},
        {"http://u:p@w@h/x", "http://u:p@w@h/x"},
        {"file://u:p@x@C:/dir/a.htm", "file://C:/dir/a.htm"},
        // No host: nothing to rebuild.
        {"http://u@x@/a/b", "http://u@x@/a/b"},
        {"http://?x", "http://?x"},
        {"ab", "ab"},
        {"http://h/../../a", "http://h/a"},
        {"http://h/a/b/../../c", "http://h/c"},
        {"http://h/./a", "http://h/a"},
        {"http://h/a/./././b", "http://h/a/b"},
        {"http://h/a//../b", "http://h/a/b"},       // ".." takes the empty segment
        {"http://h/a/./../b", "http://h/a/b"},      // and a "." segment before it
        {"http://h/a/b/../../../c", "http://h/c"},  // and climbs no higher than the root
        {"http://h/././a", "http://h/a"},           // every leading "./" goes
        {"http://h/./././a/./b", "http://h/a/b"},
        {"http://h:8080/A?B=/../", "http://h:8080/A?B=/../"},
        {"file:///data/a%20b.htm", "file:///data/a b.htm"},
        {"file://localhost/data/x.htm", "file:///data/x.htm"},
        {"FILE:///data/../x.htm", "file:///x.htm"},
        {"file:///data/site/../../x.htm", "file:///x.htm"},
        {"file:///a.htm", "file:///a.htm"},
        {"file:///a.htm?x=1", "file:///a.htm?x=1"},
        {"file:///data/", "file:///data/"},
        {"file://localhost/a.htm", "file:///a.htm"},
        {"file:///", "file:///"},
        {"file:///C:/dir/../../x.htm", "file://C:/x.htm"},
        {"file://C:/dir/./x.htm", "file://C:/dir/x.htm"},
        {"file:///C:/dir/x.htm", "file://C:/dir/x.htm"},
        {"mailto:A@B", "mailto:A@B"},
        {"TEL:1", "TEL:1"},
        {"/x/../y", "/x/../y"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormalizeUrl(in), out) << in;
}

}  // namespace
