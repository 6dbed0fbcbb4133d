// Pages built to make a careless tokenizer quadratic. Each must parse (and
// resolve its links) well inside the test's time-out; the checks on the
// result make sure the whole page was read.
#include <gtest/gtest.h>

#include <string>

#include "foundation/html_parser_core.h"

namespace {

// The four pages every tokenizer change must survive use 100000 pieces; the
// further shapes use fewer, to keep the whole run well inside the time-out.
constexpr int kRepeat = 100000;
constexpr int kFewer = 30000;

std::string Repeat(std::string_view piece, int n) {
    std::string s;
    s.reserve(piece.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

int CountCode(TMyHtmlParserCore& p, int code) {
    int n = 0;
    for (int i = 0; i < p.GetCount(); ++i) n += p.GetElement(i)->TagCode == code;
    return n;
}

void ParseAndResolve(TMyHtmlParserCore& p, std::string html) {
    p.Html = std::move(html);
    p.Parse();
    p.ExtractLinks("http://example.com/");
    p.ExtractBackground("http://example.com/");
    p.ExtractStyleSheets("http://example.com/");
}

TEST(HtmlParserHostileTest, ManySvgOpenings) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<svg", kRepeat));
    // Without any ">" the first tag runs to the end of the page.
    ASSERT_EQ(p.GetCount(), 1);
    EXPECT_EQ(p.GetElement(0)->TagCode, tcSvg);
    EXPECT_EQ(p.GetElement(0)->GetTagText().size(), 4u * kRepeat);
}

TEST(HtmlParserHostileTest, ManySvgBlocksClosedOnlyAtTheEnd) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<svg>x", kFewer) + "</svg>");
    EXPECT_EQ(CountCode(p, tcSvg), kFewer);
    EXPECT_EQ(CountCode(p, tcSvgClose), 1);
}

TEST(HtmlParserHostileTest, ManyStyleOpenings) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<style>x", kRepeat));
    EXPECT_EQ(CountCode(p, tcStyle), kRepeat);
    EXPECT_EQ(CountCode(p, tcText), kRepeat);
}

TEST(HtmlParserHostileTest, ManyUnterminatedComments) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<!--x>", kRepeat));
    EXPECT_EQ(p.GetCount(), kRepeat);
    EXPECT_EQ(CountCode(p, tcUnknown), kRepeat);
}

TEST(HtmlParserHostileTest, ManyUnterminatedCommentsWithBlank) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<!-- x>", kFewer));
    EXPECT_EQ(CountCode(p, tcComment), kFewer);
}

TEST(HtmlParserHostileTest, OneStyleBlockHoldingManyTags) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, "<style>" + Repeat("<b>x", kRepeat) + "</style><a href=last.htm>");
    // The last three tags stand close enough to "</style>" to be style text.
    EXPECT_EQ(CountCode(p, tcB), kRepeat - 3);
    EXPECT_EQ(CountCode(p, tcStyleText), kRepeat - 3);
    EXPECT_EQ(CountCode(p, tcStyleClose), 1);
    EXPECT_EQ(p.GetElement(p.GetCount() - 1)->Link, "http://example.com/last.htm");
}

TEST(HtmlParserHostileTest, ManyProcessingInstructionsAndQuotes) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<?x", kFewer) + Repeat("<a title=\"t>", kFewer) +
                           Repeat("<a b='", kFewer));
    // The first instruction ends at the next "<"; the tag read from there
    // runs to the first ">", and the quoted values pair up.
    EXPECT_EQ(p.GetElement(0)->GetTagText(), "<?x");
    EXPECT_EQ(p.GetCount(), 2 + kFewer / 2);
}

TEST(HtmlParserHostileTest, ManyCssReferencesInOneStyleBlock) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, "<style>" + Repeat("@import 'a.css'; p{background:url(b.png)} ", kFewer) +
                           "</style>");
    EXPECT_EQ(CountCode(p, tcStyleText), 2 * kFewer + 1);
    EXPECT_EQ(p.GetElement(1)->Link, "http://example.com/a.css");

    // Imports without quotes or parentheses end at their ";".
    ParseAndResolve(p, "<style>" + Repeat("@import a.css;", kFewer) + "</style>");
    EXPECT_EQ(CountCode(p, tcStyleText), kFewer);
}

TEST(HtmlParserHostileTest, ManyUnclosedSvgTextAndTitles) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, Repeat("<svg><text>a", kFewer) + Repeat("<title>t", kFewer));
    EXPECT_EQ(CountCode(p, tcTitleText), kFewer);
}

}  // namespace

namespace {

// Every enclosing element adds its selectors to the list of the text deep
// inside; the list is built in one pass, outermost element first.
TEST(HtmlParserHostileTest, CssListOfDeeplyNestedText) {
    TMyHtmlParserCore p;
    p.Html = Repeat("<div class=wrapper-block id=main-content zovhelpid=help-topic>", kRepeat) + "x";
    p.Parse();
    const int text = p.GetCount() - 1;
    ASSERT_EQ(p.GetElement(text)->TagCode, tcText);

    const std::string one = "div$help-topic\tdiv#main-content\tdiv.wrapper-block\t";
    const std::string list = p.GetCssClassAndIdList(text, true);
    ASSERT_EQ(list.size(), one.size() * kRepeat);
    EXPECT_EQ(list, Repeat(one, kRepeat));
    EXPECT_EQ(p.GetCssClassAndIdList(text, false).size(), (one.size() - 9) * kRepeat);
}

// A page of 1 MB filled by two links of nothing but "." and ".." segments.
TEST(HtmlParserHostileTest, LinksOfDotSegmentsFillingThePage) {
    TMyHtmlParserCore p;
    ParseAndResolve(p, "<a href=\"d/" + Repeat("./", 250000) + "x.htm\">x</a><a href=\"" + Repeat("a/", 100000) +
                           Repeat("../", 100000) + "y.htm\">y</a>");
    ASSERT_EQ(p.GetCount(), 6);
    EXPECT_EQ(p.GetElement(0)->Link, "http://example.com/d/x.htm");
    EXPECT_EQ(p.GetElement(3)->Link, "http://example.com/y.htm");
}

}  // namespace
