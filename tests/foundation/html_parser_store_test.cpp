// The tokenizer's element store: elements are kept as compact records until
// a caller reaches them, and link extraction works on the records. Whatever
// the order of reading and extracting, every element must read the same as
// when all were read at once, and a parse must not allocate per element.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "foundation/html_parser_core.h"

namespace {

// Allocations of the whole test program; only their number is read.
std::size_t g_allocations = 0;

}  // namespace

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Everything an element carries after parsing and the three extractions.
std::string Describe(TMyHtmlElem& e) {
    return std::to_string(e.TagCode) + "/" + std::to_string(e.BaseCode) + " L" + std::to_string(e.Level) +
           (e.HasClose ? " hc" : "") + (e.IsClose ? " ic" : "") + (e.InSvg ? " svg" : "") +
           (e.LinkDone ? " done" : "") + (e.BackgroundDone ? " bg" : "") + (e.StyleDone ? " style" : "") +
           (e.Hidden ? " hidden" : "") + " [" + e.TagText + "] raw=[" + e.RawLink + "] link=[" + e.Link + "]";
}

std::vector<std::string> DescribeAll(TMyHtmlParserCore& p) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < p.GetCount(); ++i) out.push_back(Describe(*p.GetElement(i)));
    return out;
}

enum class TReadOrder { AfterExtraction, AllBefore, EveryThirdBefore, BackwardsBetweenCalls };

std::vector<std::string> ParseAndExtract(const std::string& html, TReadOrder order) {
    TMyHtmlParserCore p;
    p.Html = html;
    p.Parse();
    if (order == TReadOrder::AllBefore)
        for (std::int32_t i = 0; i < p.GetCount(); ++i) p.GetElement(i);
    if (order == TReadOrder::EveryThirdBefore)
        for (std::int32_t i = 0; i < p.GetCount(); i += 3) p.GetElement(i);
    p.ExtractLinks("http://example.com/dir/page.htm");
    if (order == TReadOrder::BackwardsBetweenCalls)
        for (std::int32_t i = p.GetCount() - 1; i >= 0; i -= 2) p.GetElement(i);
    p.ExtractBackground("http://example.com/dir/page.htm");
    p.ExtractStyleSheets("http://example.com/dir/page.htm");
    // Forms and style blocks are resolved again on every call, here against
    // another page.
    p.ExtractLinks("http://other.org/x/y.htm");
    p.ExtractStyleSheets("http://other.org/x/y.htm");
    return DescribeAll(p);
}

std::string ManyLinks(int n) {
    std::string s = "<html><body><ul>";
    for (int i = 0; i < n; ++i) {
        s += "<li><a class=\"reference internal\" href=\"../lib/p" + std::to_string(i) + ".html#s" +
             std::to_string(i % 7) + "\">entry " + std::to_string(i) + "</a>";
        if (i % 50 == 0) s += "<form action=''></form><a name='s" + std::to_string(i % 7) + "'>";
        s += "</li>\n";
    }
    return s + "</ul></body></html>";
}

TEST(HtmlElementStoreTest, ElementsReadTheSameWhenReadBeforeBetweenOrAfterExtraction) {
    const std::string pages[] = {
        // Relative, absolute (left as it stands), in-page and script links.
        "<a href='a.htm#top'>x</a><a href=\"http://example.com/dir/b.htm\">y</a>"
        "<a href='#sec'>z</a><a name='SEC'></a><a href='javascript:go()'>j</a>",
        // Forms with and without an action, re-resolved on the second call.
        "<form action=''><input></form><form action='send.cgi'></form><form>",
        // A BASE tag, frames, areas, scripts, style-sheet links.
        "<base href='http://base.org/b/'><frame src=f.htm><area href=m.htm>"
        "<script src='s.js'></script><link rel=stylesheet href=c.css><iframe src=i.htm>",
        // Values that need clean-up: entities, escaped JSON, backslashes, blanks.
        "<a href='&#104;ttp://e.org/&#x61;'>e</a><a href='\\\"x\\/y.htm\\\"'>j</a>"
        "<a href=' d\\e.htm '>b</a><a href='go?u=http://t.org/z'>r</a>",
        // Lazy and responsive images, backgrounds, style sheets, CSS urls.
        "<img data-src='a.jpg' src='blank.gif'><img data-srcset='a.jpg 300w, b.jpg 800w'>"
        "<img src=i.png srcset='x 2x'><picture><source media='(x)' srcset=s.png></picture>"
        "<table background=t.png><tr><td background='0'>c</td></tr></table>"
        "<body background=bg.png><div style=\"background: url('d.png')\">d</div>"
        "<style>@import url('x.css'); p { background: url(p.png) }</style>"
        "<link rel=stylesheet href=s.css><input src=in.png><embed src=e.swf>",
        // Svg text gets a blank appended; a tag whose quote never closes.
        "<svg><text>in</text>out</svg><a title='open href=x.htm>t</a>",
        // Enough elements for several record and text blocks.
        ManyLinks(3000),
        // Texts and tags longer than 65535 bytes.
        "<p>" + std::string(70000, 't') + "<a title='" + std::string(70000, 'x') + "' href='long.htm'>" +
            std::string(65535, 'u') + "</a><a href=n.htm>",
    };
    for (const std::string& page : pages) {
        const std::vector<std::string> expected = ParseAndExtract(page, TReadOrder::AfterExtraction);
        for (TReadOrder order :
             {TReadOrder::AllBefore, TReadOrder::EveryThirdBefore, TReadOrder::BackwardsBetweenCalls}) {
            const std::vector<std::string> got = ParseAndExtract(page, order);
            ASSERT_EQ(got.size(), expected.size()) << page.substr(0, 80);
            for (std::size_t k = 0; k < got.size(); ++k)
                ASSERT_EQ(got[k], expected[k]) << "element " << k << " of " << page.substr(0, 80);
        }
    }
}

TEST(HtmlElementStoreTest, LinksAreWrittenIntoTheTagsOfRecords) {
    TMyHtmlParserCore p;
    p.Html = ManyLinks(3000);
    p.Parse();
    p.ExtractLinks("http://example.com/doc/index.html");
    // Read from the last element to the first, across block boundaries.
    int links = 0;
    for (std::int32_t i = p.GetCount() - 1; i >= 0; --i) {
        TMyHtmlElem* e = p.GetElement(i);
        if (e->TagCode != tcA || e->Link.empty()) continue;
        ++links;
        EXPECT_EQ(e->TagText.find("href=\"" + e->Link + "#"), e->TagText.find("href=\""));
        EXPECT_EQ(e->Link.rfind("http://example.com/lib/p", 0), 0u) << e->Link;
    }
    EXPECT_EQ(links, 3000);
}

// A reader of a page's links sees the same code, tag text, raw link and link
// through the light view as in the element objects, whether an element's
// object was made before the extraction or not at all.
TEST(HtmlElementStoreTest, LinkViewsReadAsTheObjects) {
    const std::string pages[] = {
        "<base href='http://base.org/b/'><a href='a.htm#top'>x</a><a href='#sec'>z</a><a name='SEC'></a>"
        "<a href='javascript:go()'>j</a><form action='send.cgi'></form><area href=m.htm>"
        "<script src='s.js'></script><link rel=stylesheet href=c.css><iframe src=i.htm><img src=p.png>",
        "<a href='&#104;ttp://e.org/&#x61;'>e</a><a href=' d\\e.htm '>b</a>",
        ManyLinks(3000),
        "<p>" + std::string(70000, 't') + "<a title='" + std::string(70000, 'x') + "' href='long.htm'>",
    };
    for (const std::string& page : pages) {
        TMyHtmlParserCore p;
        p.Html = page;
        p.Parse();
        for (std::int32_t i = 0; i < p.GetCount(); i += 3) p.GetElement(i);
        p.ExtractLinks("http://example.com/dir/page.htm");
        std::vector<std::string> views;
        for (std::size_t k = 0; k < p.Elements.size(); ++k) {
            const TMyHtmlElementList::TLinkView v = p.Elements.LinkView(k);
            views.push_back(std::to_string(v.TagCode) + (v.LinkDone ? " done" : "") + " [" + std::string(v.TagText) +
                            "] raw=[" + std::string(v.RawLink) + "] link=[" + std::string(v.Link) + "]");
        }
        for (std::size_t k = 0; k < views.size(); ++k) {
            const TMyHtmlElem& e = *p.Elements[k];
            ASSERT_EQ(views[k], std::to_string(e.TagCode) + (e.LinkDone ? " done" : "") + " [" + e.TagText + "] raw=[" +
                                    e.RawLink + "] link=[" + e.Link + "]")
                << "element " << k << " of " << page.substr(0, 80);
        }
    }
}

// The close flag of a link view tells an end tag written with "/" before the
// name from an opening or self-closed one, in any letter case and with any
// attributes; it reads the same from records and from element objects.
TEST(HtmlElementStoreTest, LinkViewsCarryTheCloseFlag) {
    struct TCase {
        std::string html;
        std::string expected;  // per element: its code, "/" when it is closing
    };
    const TCase cases[] = {
        {"<script>", "138"},
        {"</script>", "139/"},
        {"<script/>", "138"},
        {"<script src='a.js' />", "138"},
        {"<SCRIPT>x</SCRIPT>", "138 1 139/"},
        {"<Script type=\"text/javascript\" src=\"a.js\"></sCrIpT >", "138 139/"},
        {"< / script>", "139/"},
        {"</ script>", "139/"},
        // Codes without a closing form keep their code and carry the flag.
        {"<br/></br>", "4 4/"},
        {"</frame>", "29/"},
        {"</nosuch>", "0/"},
        {"<a href='x.htm'>t</a>", "109 1 110/"},
    };
    const auto describe = [](const TMyHtmlParserCore& p) {
        std::string out;
        for (std::size_t k = 0; k < p.Elements.size(); ++k) {
            const TMyHtmlElementList::TLinkView v = p.Elements.LinkView(k);
            out += (k > 0 ? " " : "") + std::to_string(v.TagCode) + (v.IsClose ? "/" : "");
        }
        return out;
    };
    for (const TCase& c : cases) {
        TMyHtmlParserCore p;
        p.Html = c.html;
        p.Parse();
        p.ExtractLinks("http://example.com/");
        EXPECT_EQ(describe(p), c.expected) << c.html;
        for (std::int32_t i = 0; i < p.GetCount(); ++i) {
            const TMyHtmlElem& e = *p.GetElement(i);
            EXPECT_EQ(p.Elements.LinkView(static_cast<std::size_t>(i)).IsClose, e.IsClose) << c.html << " " << i;
        }
        EXPECT_EQ(describe(p), c.expected) << c.html << " (objects)";
    }
}

// Reading a parsed page's links through the link views costs no allocation,
// however many elements the page has.
TEST(HtmlElementStoreTest, LinkViewWalkAllocatesNothing) {
    TMyHtmlParserCore p;
    p.Html = ManyLinks(3000);
    p.Parse();
    p.ExtractLinks("http://example.com/doc/index.html");
    p.ExtractBackground("http://example.com/doc/index.html");
    p.ExtractStyleSheets("http://example.com/doc/index.html");
    std::size_t links = 0;
    const std::size_t before = g_allocations;
    for (std::size_t k = 0; k < p.Elements.size(); ++k)
        if (!p.Elements.LinkView(k).Link.empty()) ++links;
    EXPECT_EQ(g_allocations - before, 0u);
    EXPECT_EQ(links, 3000u + 60u);  // the anchors and the forms' actions
}

// Parsing a page handed in reads as setting Html to it and parsing: the same
// Html (conditional-comment variants rewritten) and the same elements, also
// when the page handed in is Html itself.
TEST(HtmlElementStoreTest, ParseOfAPageReadsAsParseOfHtml) {
    const std::string pages[] = {
        "<!--[ if IE]><a href='ie.htm'>ie</a><[endif]--><a href='a.htm'>a</a></ p>",
        "<base href='http://base.org/b/'><script src=s.js></script><img data-src=l.png src=b.gif>",
        ManyLinks(500),
        "",
    };
    TMyHtmlParserCore rewritten;
    rewritten.Parse(pages[0]);
    EXPECT_EQ(rewritten.Html, "<!--[if IE]><a href='ie.htm'>ie</a><![endif]--><a href='a.htm'>a</a></p>");
    for (const std::string& page : pages) {
        TMyHtmlParserCore expected;
        expected.Html = page;
        expected.Parse();
        TMyHtmlParserCore fromPage;
        fromPage.Parse(page);
        EXPECT_EQ(fromPage.Html, expected.Html);
        EXPECT_EQ(fromPage.BaseHref, expected.BaseHref);
        TMyHtmlParserCore fromItsHtml;
        fromItsHtml.Html = page;
        fromItsHtml.Parse(fromItsHtml.Html);
        EXPECT_EQ(fromItsHtml.Html, expected.Html);
        for (TMyHtmlParserCore* p : {&expected, &fromPage, &fromItsHtml}) p->ExtractLinks("http://example.com/d/p.htm");
        const std::vector<std::string> want = DescribeAll(expected);
        EXPECT_EQ(DescribeAll(fromPage), want) << page.substr(0, 80);
        EXPECT_EQ(DescribeAll(fromItsHtml), want) << page.substr(0, 80);
    }
}

// A record keeps lengths up to 65534 itself; longer texts and tags are
// looked up beside the records and must come back whole.
TEST(HtmlElementStoreTest, LongTextsAndTagsComeBackWhole) {
    const std::string text(70000, 't');
    const std::string tag = "<a title='" + std::string(65535, 'x') + "' href='long.htm'>";
    TMyHtmlParserCore p;
    p.Html = "<p>" + text + tag + "</a>";
    p.Parse();
    p.ExtractLinks("http://example.com/");
    ASSERT_EQ(p.GetCount(), 4);
    EXPECT_EQ(p.GetElement(1)->GetTagText(), text);
    EXPECT_EQ(p.GetElement(2)->RawLink, "long.htm");
    EXPECT_EQ(p.GetElement(2)->GetTagText(),
              "<a title='" + std::string(65535, 'x') + "' href='http://example.com/long.htm'>");
    EXPECT_EQ(p.GetElement(3)->GetTagText(), "</a>");
}

// One heap block per element made the tokenizer allocation-bound; a parse
// of a page now allocates a few blocks, however many elements it has.
TEST(HtmlElementStoreTest, ParseAllocatesBlocksNotElements) {
    std::string page;
    for (int i = 0; i < 20000; ++i) page += "<li><b class='c'>item text</b></li>\n";
    TMyHtmlParserCore p;
    p.Html = page;
    const std::size_t before = g_allocations;
    p.Parse();
    const std::size_t parseAllocations = g_allocations - before;
    ASSERT_EQ(p.GetCount(), 20000 * 6);
    EXPECT_LT(parseAllocations, 100u);
}

}  // namespace
