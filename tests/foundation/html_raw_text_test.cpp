// Text inside script, style, template, textarea and title elements is text:
// the link, image and style-sheet extraction takes no link from markup
// written there, as a browser fetches none. A style block's own @import and
// url() addresses are still style-sheet links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/html_parser_core.h"

namespace {

constexpr const char* kPage = "http://h.test/dir/page.htm";

// Every Link the three extraction operations leave, in document order.
std::vector<std::string> PageLinks(const std::string& html) {
    // Parsing comes first because the three extractions work on the elements it leaves. They all
    // write into the same list, so one pass afterwards collects anchors, images and style sheets
    // alike. The results are built as strings of their own and outlive the parser.
    TMyHtmlParserCore p;
    p.Parse(html);
    p.ExtractLinks(kPage);
    p.ExtractBackground(kPage);
    p.ExtractStyleSheets(kPage);
    std::vector<std::string> links;
    for (std::size_t k = 0; k < p.Elements.size(); ++k) {
        const TMyHtmlElementList::TLinkView e = p.Elements.LinkView(k);
        // Elements without a link, such as text runs and end tags, are skipped, so an expected
        // list names links only.
        if (!e.Link.empty()) links.emplace_back(e.Link);
    }
    return links;
}

std::string At(const std::string& file) { return std::string("http://h.test/dir/") + file; }

TEST(HtmlRawText, MarkupInsideTextElementsLinksNothing) {
    struct TCase {
        const char* name;
        std::string html;
        std::vector<std::string> links;
    };
    // This anchor follows most of the snippets to show that extraction resumes once the text
    // element is closed. Without it, a parser that dropped everything after the start tag would
    // pass as well. In the unclosed script case it must vanish, since it is still script text
    // there.
    const std::string after = "<a href=\"after.htm\">after</a>";
    const std::vector<TCase> cases = {
        {"script string",
         "<script>var s = '<a href=\"in.htm\">x</a><img src=\"in.png\">';</script>" + after,
         {At("after.htm")}},
        {"script template",
         "<script type=\"text/template\"><a href=\"<%= item.url %>\">x</a><a href=\"{{url}}\">y</a></script>" + after,
         {At("after.htm")}},
        {"script's own source", "<SCRIPT src=\"x.js\"></SCRIPT>" + after, {At("x.js"), At("after.htm")}},
        {"unclosed script: the rest is script", "<script>go();" + after, {}},
        {"template, nested",
         "<template><a href=\"t1.htm\"><template><a href=\"t2.htm\"></template><a href=\"t3.htm\">"
         "<img src=\"t.png\"><link rel=stylesheet href=\"t.css\"><div style=\"background:url(t.gif)\"></div>"
         "</template>" +
             after,
         {At("after.htm")}},
        {"template tag in upper case", "<TEMPLATE ><a href=\"t.htm\"></ TEMPLATE>" + after, {At("after.htm")}},
        {"a name that only begins like template", "<templates><a href=\"t.htm\"></templates>", {At("t.htm")}},
        {"textarea",
         "<textarea name=t><a href=\"ta.htm\">x</a><img src=\"ta.png\"></textarea>" + after,
         {At("after.htm")}},
        {"title", "<title>Home <a href=\"ti.htm\">x</a></title>" + after, {At("after.htm")}},
        {"script end tag inside a textarea",
         "<textarea></script><a href=\"ta.htm\"></textarea>" + after,
         {At("after.htm")}},
        {"style: markup is text, its style sheets are links",
         "<style>/* <a href=\"st.htm\">1</a> <b>2</b> <i>3</i> <u>4</u> */ @import url(s.css);</style>" + after,
         {At("s.css"), At("after.htm")}},
        {"style inside a script",
         "<script>x = '<style>@import url(s.css);</style>';</script>" + after,
         {At("after.htm")}},
        {"self-closed script of an svg block",
         "<svg><script src=\"s.js\"/></svg>" + after,
         {At("s.js"), At("after.htm")}},
        {"empty frames load nothing",
         "<iframe src=\"about:blank\"></iframe><frame src=\"ABOUT:BLANK\"><iframe src=\"f.htm\"></iframe>",
         {At("f.htm")}},
    };
    // A mismatch does not end the loop, so one run reports every failing case by its name.
    for (const TCase& c : cases) EXPECT_EQ(PageLinks(c.html), c.links) << c.name;
}

TEST(HtmlRawText, KindsOfTheElements) {
    TMyHtmlParserCore p;
    p.Parse("<p>a</p><script><b>x</b></script><style>s{}</style><template><i></template>");
    using P = TMyHtmlParserCore;
    // There is one entry for each element in document order, and a run of text counts as an
    // element. The start and end tags of a raw text element are themselves outside; only what
    // stands between them is in. So <script><b>x</b></script> gives outside, in, in, in, outside.
    // Style content has a kind of its own, which keeps it apart from script text that yields no
    // style-sheet links.
    const std::vector<P::TRawTextKind> expected = {
        P::kOutsideRawText, P::kOutsideRawText, P::kOutsideRawText,  // <p>a</p>
        P::kOutsideRawText, P::kInRawText,      P::kInRawText,       // <script><b>x
        P::kInRawText,      P::kOutsideRawText,                      // </b></script>
        P::kOutsideRawText, P::kInStyleText,    P::kOutsideRawText,  // <style>s{}</style>
        P::kOutsideRawText, P::kInRawText,      P::kOutsideRawText,  // <template><i></template>
    };
    EXPECT_EQ(p.RawTextKinds(), expected);
}

// A data: link holds an address as text: it is one link, the data: link.
TEST(HtmlRawText, AddressInsideADataLinkIsNoLinkOfItsOwn) {
    // The value contains double quotes, so the markup below wraps it in single quotes; otherwise
    // the attribute would end at fetch(.
    const std::string data = "data:text/html,<script>fetch(\"http://h.test/in\")</script>";
    EXPECT_EQ(PageLinks("<a href='" + data + "'>x</a>"), std::vector<std::string>{data});
    // The web address in the mail body stays part of the mailto: link, whereas the one in the
    // /out?to= link below replaces the whole link.
    EXPECT_EQ(PageLinks("<a href=\"mailto:a@h.test?body=http://h.test/in\">x</a>"),
              std::vector<std::string>{"mailto:a@h.test?body=http://h.test/in"});
    // A redirect through a page of the site still leads to its target.
    EXPECT_EQ(PageLinks("<a href=\"/out?to=http://o.test/x\">x</a>"), std::vector<std::string>{"http://o.test/x"});
}

}  // namespace
