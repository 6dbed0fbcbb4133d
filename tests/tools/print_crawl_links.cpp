// print_crawl_links <html-file> <page-url>
//
// Parses an HTML file as the web-site crawl parses a fetched page and prints
// the absolute links the crawl would queue from it, one a line, in document
// order: links, background images and style sheets; http, https and local
// file links only; anchors removed (and the query of local file links); each
// URL once, compared without regard to case and to a trailing "/"; the page
// itself left out. Links to other sites are kept, as with external links on.
#include <cstdio>
#include <string>
#include <unordered_set>

#include "foundation/file_io.h"
#include "foundation/html_parser_core.h"
#include "foundation/string_case.h"
#include "foundation/url_tools.h"

namespace {

// The key under which the crawl knows a URL.
std::string KnownKey(std::string url) {
    url = LowerCaseUtf8(url);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: print_crawl_links <html-file> <page-url>\n");
        return 2;
    }
    std::string html;
    if (!LoadFile(argv[1], html)) {
        std::fprintf(stderr, "print_crawl_links: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string pageUrl = argv[2];
    if (IsLocalFileUrl(pageUrl)) pageUrl = RemoveUrlQuery(pageUrl);
    pageUrl = RemoveUrlAnchor(pageUrl);

    TMyHtmlParserCore parser;
    parser.Html = std::move(html);
    parser.Parse();
    parser.ExtractLinks(pageUrl);
    parser.ExtractBackground(pageUrl);
    parser.ExtractStyleSheets(pageUrl);

    std::unordered_set<std::string> known{KnownKey(MakeFileUrl(pageUrl))};
    for (std::int32_t i = 0; i < parser.GetCount(); ++i) {
        std::string link = parser.GetElement(i)->Link;
        if (link.empty()) continue;
        if (IsLocalFileUrl(link)) link = RemoveUrlQuery(link);
        link = RemoveUrlAnchor(link);
        if (!IsHttpUrl(link) && !IsFileUrl(link)) continue;
        if (!known.insert(KnownKey(link)).second) continue;
        std::printf("%s\n", link.c_str());
    }
    return 0;
}
