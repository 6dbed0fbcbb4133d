// The HTML tokenizer and the link, background and style-sheet extraction of
// a page, as the HTML file reader and the web-site crawl run them, then every
// element read through its link view and through its object.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/html_parser_core.h"
#include "foundation/tag_attributes.h"
#include "fuzz_support.h"

namespace {
volatile std::size_t sink = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page = bvfuzz::AsText(data, size);
    // The first byte picks the page's own address: a web page or a local file.
    const std::string_view pageUrl = size > 0 && (data[0] & 1) != 0 ? "file:///home/user/pages/index.html"
                                                                    : "https://www.example.test/dir/page.html?q=1";
    TMyHtmlParserCore parser;
    parser.Parse(page);
    parser.ExtractLinks(pageUrl);
    parser.ExtractBackground(pageUrl);
    parser.ExtractStyleSheets(pageUrl);

    // A base written without a scheme stays without one (its "\" read as
    // "/"): it once came back as "://..." and took every link of its page
    // with it.
    std::string base = FindPageTagAttribute(parser.Html, "<BASE", "HREF");
    std::replace(base.begin(), base.end(), '\\', '/');
    if (base.find("://") == std::string::npos) BV_FUZZ_CHECK(parser.BaseHref.find("://") == std::string::npos);

    const std::size_t count = parser.Elements.size();
    BV_FUZZ_CHECK(static_cast<std::size_t>(parser.GetCount()) == count);
    std::size_t touched = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const TMyHtmlElementList::TLinkView view = parser.Elements.LinkView(k);
        // The views must point at live text: reading every byte lets the
        // address checker see a view that outlived its storage.
        for (std::string_view text : {view.TagText, view.RawLink, view.Link})
            for (char c : text) touched += static_cast<unsigned char>(c);
    }
    parser.IsPageAnchor("#top");
    parser.IsPageAnchor(page.substr(0, 32));
    for (TMyHtmlElem* elem : parser.Elements) {
        elem->GetLowerText();
        elem->GetTagName();
        elem->GetCssClass();
        elem->GetCssId();
        elem->GetHelpId();
    }
    if (parser.HasBalancedTables()) parser.FlattenTables();
    sink = touched;
    return 0;
}
