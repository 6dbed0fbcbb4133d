// The documented behaviour of the HTML tokenizer, its link, image and
// style-sheet resolution and its CSS, table and hiding operations, one
// table per operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/html_link_resolution.h"
#include "foundation/html_parser_core.h"
#include "foundation/tag_attributes.h"

namespace {

// "code:text" of every element, joined by " | ".
std::string Dump(TMyHtmlParserCore& p) {
    // Codes are printed as numbers, so the expected strings also pin the numeric values:
    // renumbering the tag codes breaks these tables even when parsing is unchanged.
    std::string out;
    for (int i = 0; i < p.GetCount(); ++i) {
        if (i > 0) out += " | ";
        out += std::to_string(p.GetElement(i)->TagCode) + ":" + p.GetElement(i)->GetTagText();
    }
    return out;
}

std::string Parsed(std::string_view html) {
    // A new parser for each text, so no flags, anchors or elements of an earlier page can leak
    // into the result.
    TMyHtmlParserCore p;
    p.Html = std::string(html);
    p.Parse();
    return Dump(p);
}

TEST(HtmlTokenizerTest, ElementsOfTheDocumentedExamples) {
    struct Case {
        const char* html;
        const char* elements;
    };
    // In a row, 1 marks plain text, 144 style text and 0 a tag without a known code. Style text is
    // cut behind each url(...) and behind the quoted address of an import, so a piece holds at
    // most one address to resolve. Inside pre the text is cut behind each line break, with "\r\n"
    // counted as one; outside, "e\nf" stays whole. Text directly in an svg block is 135, but
    // inside its text tag it is ordinary text again.
    const Case cases[] = {
        // A ">" inside a quoted value does not end the tag.
        {"<a href='x>y'>t</a>", "109:<a href='x>y'> | 1:t | 110:</a>"},
        // A quote that never closes: the tag runs on behind the first ">"
        // inside it, to the next ">".
        {"<a title=\"abc x>text</a>", "109:<a title=\"abc x>text</a>"},
        {"<br/></br>", "4:<br/> | 4:</br>"},
        {"<a=b>", "0:<a=b>"},
        {"<>", "0:<>"},
        {"a < 5 and b > 3", "1:a  | 0:< 5 and b > | 1: 3"},
        {"<!-- x > y -->z", "145:<!-- x > y --> | 1:z"},
        {"<!-- x y>z", "145:<!-- x y> | 1:z"},
        {"<!--a--><!--b-->", "145:<!--a--> | 145:<!--b-->"},
        {"<!DOCTYPE html>", "0:<!DOCTYPE html>"},
        {"<![CDATA[x]]>", "0:<![CDATA[x]]>"},
        {"<?xml version=\"1.0\"?>a", "0:<?xml version=\"1.0\"?> | 1:a"},
        {"<?php echo<b>", "0:<?php echo | 50:<b>"},
        {"<?x", "1:?x"},
        {"<title>Hi</title>", "64:<title> | 66:Hi | 65:</title>"},
        {"<title><b>Hi</b></title>", "64:<title> | 50:<b> | 1:Hi | 51:</b> | 65:</title>"},
        {"<pre>a\r\nb\nc\rd</pre>e\nf",
         "99:<pre> | 1:a\r\n | 1:b\n | 1:c\r | 1:d | 100:</pre> | 1:e\nf"},
        {"<style>a{background:url(a.png)} b{background:url('b.png')} @import \"c.css\";</style>",
         "142:<style> | 144:a{background:url(a.png) | 144:} b{background:url('b.png') | "
         "144:} @import \"c.css\" | 144:; | 143:</style>"},
        {"<style>@import url('x.css'); p{color:red}</style>",
         "142:<style> | 144:@import url('x.css') | 144:; p{color:red} | 143:</style>"},
        // A "style block" holding markup is read as tags, until no more
        // than three tags stand before its closing tag.
        {"<style>x<b>1</b><b>2</b><b>3</b><b>4</b></style>y",
         "142:<style> | 144:x | 50:<b> | 144:1 | 51:</b> | 50:<b> | 144:2 | 51:</b> | 50:<b> | "
         "144:3</b><b>4</b> | 143:</style> | 1:y"},
        // Without a closing tag the style mode ends at the first text.
        {"<style>x<p>y", "142:<style> | 1:x | 5:<p> | 1:y"},
        {"<svg><text>a</text>b</svg>c",
         "133:<svg> | 136:<text> | 1:a  | 137:</text> | 135:b | 134:</svg> | 1:c"},
        // An svg block that is not closed before the next one opens is no block.
        {"<svg>a<svg>b</svg>", "133:<svg> | 1:a | 133:<svg> | 135:b | 134:</svg>"},
        {"<v:imagedata src=x>", "0:<v:imagedata src=x>"},
        {"<script>if (a<b) x=\"</p>\";</script>",
         "138:<script> | 1:if (a | 50:<b) x=\"</p> | 1:\"; | 139:</script>"},
        {"<zovkeyword7>k</zovkeyword7>", "146:<zovkeyword7> | 1:k | 146:</zovkeyword7>"},
        {"< / DIV >", "106:< / DIV >"},
        {"", ""},
        {"plain text", "1:plain text"},
        // A name counts only when a character follows it.
        {"x<b", "1:x | 0:<b"},
        {"x<b ", "1:x | 50:<b "},
    };
    for (const Case& c : cases) EXPECT_EQ(Parsed(c.html), c.elements) << c.html;
}

TEST(HtmlTokenizerTest, FlagsLevelsAndAttributes) {
    TMyHtmlParserCore p;
    // Runs of blanks in a class shrink to one, giving "A B", whereas blanks and tabs are removed
    // from an id altogether, giving "mainx".
    p.Html = "<br/></br><DIV class='A  B' id=' main\tx '><span>x</span></div>";
    p.Parse();
    ASSERT_EQ(p.GetCount(), 7);
    EXPECT_FALSE(p.GetElement(0)->IsClose);
    EXPECT_TRUE(p.GetElement(1)->IsClose);
    // Opening and closing br share one code, so IsClose is what tells them apart. HasClose is
    // about the kind of tag: false for br, true for div.
    EXPECT_FALSE(p.GetElement(1)->HasClose);
    TMyHtmlElem* div = p.GetElement(2);
    EXPECT_EQ(div->TagCode, tcDiv);
    EXPECT_TRUE(div->HasClose);
    EXPECT_EQ(div->GetCssClass(), "A B");
    EXPECT_EQ(div->GetCssId(), "mainx");
    // The level is the one after the tag has taken effect. The div and the span raise it to 1 and
    // 2, the text keeps 2, and the closing tags bring it to 1 and 0. A closing tag thus stands one
    // below its opening tag, and br changes nothing.
    const int levels[] = {0, 0, 1, 2, 2, 1, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(p.GetElement(i)->Level, levels[i]) << i;
    EXPECT_EQ(p.GetElement(6)->TagCode, tcDivClose);
    // BaseCode gives a closing tag the code of its opening tag, so the two can be paired.
    EXPECT_EQ(p.GetElement(6)->BaseCode, tcDiv);
    // An index outside the list gives null at either end, so callers may look at neighbours
    // without checking the bounds first.
    EXPECT_EQ(p.GetElement(-1), nullptr);
    EXPECT_EQ(p.GetElement(7), nullptr);

    // Closing tags lower the level below zero when nothing was opened.
    p.Html = "</li></li>";
    // Parsing again starts a new list with the level back at 0, so two stray closing tags give -1
    // and then -2.
    p.Parse();
    EXPECT_EQ(p.GetElement(1)->Level, -2);
}

TEST(HtmlTokenizerTest, SvgAndPageFlags) {
    TMyHtmlParserCore p;
    p.Html = "<html><svg><text>a</text>b</svg><table><tr><td>c</td></tr></table>";
    p.Parse();
    std::vector<bool> inSvg;
    for (int i = 0; i < p.GetCount(); ++i) inSvg.push_back(p.GetElement(i)->InSvg);
    // The svg tag, the text directly inside it and its closing tag count as inside. The opening
    // text tag and its content do not, but the closing text tag does. The seven table elements
    // behind the block are outside again.
    const std::vector<bool> want = {false, true, false, false, true, true, true,
                                    false, false, false, false, false, false, false};
    EXPECT_EQ(inSvg, want);
    EXPECT_TRUE(p.HtmlTagSeen);
    EXPECT_TRUE(p.TableTagSeen);
    EXPECT_TRUE(p.HasTables());
}

TEST(HtmlTokenizerTest, TagNamesHelpIdsAndLowerText) {
    struct Case {
        const char* tag;
        const char* name;
    };
    // Digits are dropped from the name, so h2 reads as "h"; the selectors tested further down
    // depend on that. The slash belongs to the name, blanks before it are skipped, and a blank
    // behind it ends the name, which leaves just "/".
    const Case names[] = {
        {"<h2 class=x>", "h"}, {"<v:imagedata>", "v:imagedata"}, {"< /A href=x>", "/A"},
        {"</ A>", "/"},        {"plain", ""},                    {"<!-- c -->", "!--"},
    };
    for (const Case& c : names) {
        TMyHtmlElem e;
        // The text is set without a parser, because the name is read from the text alone.
        e.TagText = c.tag;
        EXPECT_EQ(e.GetTagName(), c.name) << c.tag;
    }

    TMyHtmlParserCore p;
    p.Html = "<h2 class=x><p zovhelpid=' h1 ' id=zovchange3 class=\"\">  Caf&eacute;\t&amp;\n"
             "  <B>T&Auml;</B><img SRC='A.GIF'><br class=c>";
    p.Parse();
    EXPECT_EQ(p.GetElement(0)->TagCode, tcH2);
    TMyHtmlElem* para = p.GetElement(1);
    EXPECT_EQ(para->GetHelpId(), "h1");
    EXPECT_EQ(para->GetCssId(), "");  // marker ids are not stored
    EXPECT_EQ(para->GetCssClass(), "");
    // Entities are decoded, the tab, the line break and the blanks shrink to single blanks, and
    // both ends are trimmed.
    EXPECT_EQ(p.GetElement(2)->GetLowerText(), "café &");
    // Lowering covers letters beyond ASCII: the decoded "Ä" becomes "ä".
    EXPECT_EQ(p.GetElement(4)->GetLowerText(), "tä");
    // An img tag yields its own text in lower case, while the B tag checked next yields nothing.
    EXPECT_EQ(p.GetElement(6)->GetLowerText(), "<img src='a.gif'>");
    EXPECT_EQ(p.GetElement(3)->GetLowerText(), "");             // a tag
    EXPECT_EQ(p.GetElement(7)->GetCssClass(), "");              // br has no closing form

    TMyHtmlElem* text = p.GetElement(4);
    // The lower text of this element was already read as "tä", so a value kept from that call must
    // not survive the new text.
    text->SetTagText("NEW");
    EXPECT_EQ(text->GetLowerText(), "new");
}

TEST(HtmlTokenizerTest, ConditionalCommentsAndBaseHref) {
    TMyHtmlParserCore p;
    p.Html = "<base href=\"http://h.org/d/f.htm\"><!--[if IE]><p>x<![endif]-->";
    p.Parse();
    // The file name "f.htm" is cut off, leaving a folder to which relative links can be appended.
    // Parse alone sets this, before any links are extracted.
    EXPECT_EQ(p.BaseHref, "http://h.org/d/");
    // "<!--[if" is no comment of its own: the tag step reads the name "!--".
    EXPECT_EQ(p.GetElement(1)->GetTagText(), "<!--[if IE]>");
    EXPECT_EQ(p.GetElement(1)->TagCode, tcComment);
    // The content of a conditional comment therefore becomes ordinary elements; a normal comment
    // would have swallowed the p tag up to "-->".
    EXPECT_EQ(p.GetElement(2)->TagCode, tcP);
}

// ---------------------------------------------------------------------------

constexpr const char* kPage = "http://example.com/dir/page.htm";

// An empty link means that the operation left the element unresolved, in which case the tag text
// must be unchanged as well.
struct LinkCase {
    const char* html;
    int element;          // index of the element to look at
    const char* link;     // its Link afterwards
    const char* tagText;  // its text afterwards
};

// The function returns void because ASSERT_NE needs that. A failed assertion leaves this helper
// alone, so the caller's loop goes on with the next row.
void CheckLinks(const LinkCase& c, TMyHtmlParserCore& p) {
    TMyHtmlElem* e = p.GetElement(c.element);
    ASSERT_NE(e, nullptr) << c.html;
    EXPECT_EQ(e->Link, c.link) << c.html;
    EXPECT_EQ(e->GetTagText(), c.tagText) << c.html;
}

TEST(HtmlLinkResolutionTest, ExtractLinks) {
    const LinkCase cases[] = {
        {"<a href='page.htm#top'>", 0, "http://example.com/dir/page.htm",
         "<a href='http://example.com/dir/page.htm#top'>"},
        {"<a name='SEC'></a><a href='#sec'>", 2, "", "<a href='#sec'>"},
        {"<a href=\"#\">", 0, "", "<a href=\"#\">"},
        {"<a href=\"/out?u=http://other.org/x\">", 0, "http://other.org/x", "<a href=\"http://other.org/x\">"},
        {"<a href=\"go.php?to=https://o.org/p&amp;s=1\">", 0, "https://o.org/p&s=1",
         "<a href=\"https://o.org/p&s=1\">"},
        {"<a href=\"javascript:go('http://x.org')\">", 0, "javascript:go('http://x.org')",
         "<a href=\"javascript:go('http://x.org')\">"},
        {"<form action=\"\">", 0, kPage, "<form action=\"\">"},
        {"<form action=send.php>", 0, "http://example.com/dir/send.php",
         "<form action=http://example.com/dir/send.php>"},
        {"<iframe src=' sub\\f.htm '>", 0, "http://example.com/dir/sub/f.htm",
         "<iframe src='http://example.com/dir/sub/f.htm'>"},
        // An address written as escaped JSON.
        {"<script src=\\\"\\/js\\/a.js\\\">", 0, "http://example.com/js/a.js",
         "<script src=http://example.com/js/a.js>"},
        {"<link rel=icon href=&#47;i.ico>", 0, "http://example.com/i.ico",
         "<link rel=icon href=http://example.com/i.ico>"},
        {"<base href=\"http://b.org/x/\"><a href=y.htm>", 1, "http://b.org/x/y.htm", "<a href=http://b.org/x/y.htm>"},
        {"<base href=\"sub/\"><a href=y.htm>", 1, "http://example.com/dir/sub/y.htm",
         "<a href=http://example.com/dir/sub/y.htm>"},
        {"<base href=\"../up/\"><a href=y.htm>", 1, "http://example.com/up/y.htm",
         "<a href=http://example.com/up/y.htm>"},
        {"<area href=''><frame src=f.htm>", 1, "http://example.com/dir/f.htm",
         "<frame src=http://example.com/dir/f.htm>"},
    };
    for (const LinkCase& c : cases) {
        TMyHtmlParserCore p;
        p.Html = c.html;
        p.Parse();
        // Parse has to run first, since it builds the elements and reads the base address used
        // here.
        p.ExtractLinks(kPage);
        CheckLinks(c, p);
    }
}

TEST(HtmlLinkResolutionTest, LinkFlagsAndRepeatedCalls) {
    TMyHtmlParserCore p;
    p.Html = "<a href=\"a.htm\">x</a><form action=\"\"><a href=\"#nowhere\">";
    p.Parse();
    p.ExtractLinks(kPage);
    EXPECT_TRUE(p.GetElement(0)->LinkDone);
    // RawLink keeps the address as the page wrote it, even after the tag text has been rewritten.
    EXPECT_EQ(p.GetElement(0)->RawLink, "a.htm");
    EXPECT_FALSE(p.GetElement(3)->LinkDone);  // forms are resolved on every call
    // An anchor that names nothing on the page is resolved like any link.
    EXPECT_TRUE(p.GetElement(4)->LinkDone);
    // A second call with another page must not resolve a finished link again, so element 0 keeps
    // its example.com address. The form has no such mark, and its empty action now means the new
    // page.
    p.ExtractLinks("http://other.org/");
    EXPECT_EQ(p.GetElement(0)->Link, "http://example.com/dir/a.htm");
    EXPECT_EQ(p.GetElement(3)->Link, "http://other.org/");
    EXPECT_EQ(p.GetElement(0)->GetTagText(), "<a href=\"http://example.com/dir/a.htm\">");
}

TEST(HtmlLinkResolutionTest, PageAnchors) {
    TMyHtmlParserCore p;
    p.Html = "<a name=Top></a><a id='Mid'></a><a name='' id=both></a><p id=para>";
    p.Parse();
    // The "#" is optional and case is ignored, but AnchorNames keeps the spelling of the page. An
    // empty name falls back to the id, which is how "both" gets into the list.
    EXPECT_TRUE(p.IsPageAnchor("#top"));
    EXPECT_TRUE(p.IsPageAnchor("MID"));
    EXPECT_TRUE(p.IsPageAnchor("#both"));
    EXPECT_FALSE(p.IsPageAnchor("#para"));  // only a tags count
    EXPECT_EQ(p.AnchorNames, (std::vector<std::string>{"Top", "Mid", "both"}));
    p.Html = "<a name=Other>";
    p.Parse();
    // The anchors of the first page must be gone after the second Parse, although they had already
    // been looked up.
    EXPECT_FALSE(p.IsPageAnchor("top"));
    EXPECT_TRUE(p.IsPageAnchor("other"));
}

TEST(HtmlLinkResolutionTest, ExtractBackground) {
    // A lazy address in data-src wins over the placeholder in src, and the tag is written back
    // with one src; the extra blanks are what remains of the removed attributes. From a
    // data-srcset the widest candidate is taken, and of two with 800w the first. A srcset beside
    // an ordinary src is dropped in favour of src. A background of "0" and data, about and
    // javascript addresses are left alone, as is the p tag, whose background is not looked at.
    const LinkCase cases[] = {
        {"<img data-src='a.jpg' src='blank.gif'>", 0, "http://example.com/dir/a.jpg",
         "<img   src=\"http://example.com/dir/a.jpg\">"},
        {"<img data-srcset='a.jpg 300w, b.jpg 800w, c.jpg 800w' sizes=x>", 0,
         "http://example.com/dir/b.jpg", "<img   src=\"http://example.com/dir/b.jpg\">"},
        {"<img srcset='x.jpg 2x' src=s.png>", 0, "http://example.com/dir/s.png",
         "<img  src=http://example.com/dir/s.png>"},
        {"<td background='0'>", 0, "", "<td background='0'>"},
        {"<body background='bg.png'>", 0, "http://example.com/dir/bg.png",
         "<body background='http://example.com/dir/bg.png'>"},
        {"<img src=\"data:image/png;base64,AAA\">", 0, "", "<img src=\"data:image/png;base64,AAA\">"},
        {"<iframe src=about:blank>", 0, "", "<iframe src=about:blank>"},
        {"<input type=image src='JavaScript:x()'>", 0, "", "<input type=image src='JavaScript:x()'>"},
        {"<embed src=m.swf>", 0, "http://example.com/dir/m.swf",
         "<embed src=http://example.com/dir/m.swf>"},
        {"<p background=x.png>", 0, "", "<p background=x.png>"},
    };
    for (const LinkCase& c : cases) {
        TMyHtmlParserCore p;
        p.Html = c.html;
        p.Parse();
        p.ExtractBackground(kPage);
        CheckLinks(c, p);
    }

    TMyHtmlParserCore p;
    p.Html = "<picture><source media='(min-width:1px)' srcset=a.jpg><source src=b.ogg>";
    p.Parse();
    p.ExtractBackground(kPage);
    // A source with a srcset is hidden, while the one that has just a src, as for sound, stays
    // visible.
    EXPECT_TRUE(p.GetElement(1)->Hidden);
    EXPECT_FALSE(p.GetElement(2)->Hidden);
}

TEST(HtmlLinkResolutionTest, ExtractStyleSheets) {
    TMyHtmlParserCore p;
    // The indices below count the pieces of style text too: the first style block covers elements
    // 2 to 6, the div is 7, and the second import is 11.
    p.Html =
        "<link rel=\"Stylesheet\" href=\"css/main.css\"><link rel=icon href=i.ico>"
        "<style>@import url('x.css'); p{background:url('i.png')}</style>"
        "<div style=\"background: URL( 'd.png' )\">t</div>"
        "<style>@import \"q.css\";</style>";
    p.Parse();
    p.ExtractStyleSheets(kPage);
    EXPECT_EQ(p.GetElement(0)->Link, "http://example.com/dir/css/main.css");
    EXPECT_EQ(p.GetElement(0)->GetTagText(),
              "<link rel=\"Stylesheet\" href=\"http://example.com/dir/css/main.css\">");
    EXPECT_TRUE(p.GetElement(0)->StyleDone);
    // The icon is no style sheet, so this call leaves its link empty.
    EXPECT_EQ(p.GetElement(1)->Link, "");
    ASSERT_EQ(p.GetElement(3)->TagCode, tcStyleText);
    EXPECT_EQ(p.GetElement(3)->Link, "http://example.com/dir/x.css");
    EXPECT_EQ(p.GetElement(3)->GetTagText(), "@import url('http://example.com/dir/x.css')");
    EXPECT_EQ(p.GetElement(4)->GetTagText(),
              "; p{background:url('http://example.com/dir/i.png')");
    // An image address inside a rule is rewritten in the text and marked here, whereas an import
    // also stores its address in Link.
    EXPECT_TRUE(p.GetElement(4)->BackgroundDone);
    // "URL(" is found in any case, and the blanks inside the brackets are kept.
    EXPECT_EQ(p.GetElement(7)->GetTagText(),
              "<div style=\"background: URL( 'http://example.com/dir/d.png' )\">");
    EXPECT_EQ(p.GetElement(11)->Link, "http://example.com/dir/q.css");
    EXPECT_EQ(p.GetElement(11)->GetTagText(), "@import \"http://example.com/dir/q.css\"");

    // A second call leaves resolved addresses as they are.
    const std::string before = Dump(p);
    p.ExtractStyleSheets(kPage);
    EXPECT_EQ(Dump(p), before);
}

TEST(HtmlLinkResolutionTest, ValueHelpers) {
    // The escaped quotes round the address are dropped and each "\/" becomes "/".
    EXPECT_EQ(UnescapeJsonLink("\\\"http:\\/\\/a.org\\/x\\\""), "http://a.org/x");
    EXPECT_EQ(UnescapeJsonLink("a\\/b"), "a/b");
    // A single escaped quote is no pair, so the text stays as it is.
    EXPECT_EQ(UnescapeJsonLink("\\\""), "\\\"");
    EXPECT_EQ(PickWidestSrcsetCandidate("a.jpg 300w, b.jpg 800w, c.jpg 800w"), "b.jpg");
    // A candidate without a number loses to one with "2x"; in the next line none has a number, and
    // the result is empty.
    EXPECT_EQ(PickWidestSrcsetCandidate("a.jpg, b.jpg 2x"), "b.jpg");
    EXPECT_EQ(PickWidestSrcsetCandidate("a.jpg x, b.jpg"), "");
}

// ---------------------------------------------------------------------------

TEST(HtmlCssMatchingTest, MatchCss) {
    TMyHtmlParserCore p;
    p.Html = "<p>before</p><div class='News'><p>A</p><div>B</div></div><span>after</span>";
    p.Parse();
    // The selector is in lower case and the class is "News", so the comparison ignores case.
    p.MatchCss("div.news");
    ASSERT_EQ(p.CssMatches.size(), 1u);
    EXPECT_EQ(p.CssMatches[0]->Text, "A\r\nB");
    // The inner closing div must not end the match: the range runs on to the closing tag that
    // belongs to the outer div.
    EXPECT_EQ(p.CssMatches[0]->Html, "<div class='News'><p>A</p><div>B</div></div>");
    EXPECT_FALSE(p.GetElement(1)->CssMatched);  // "before"
    EXPECT_TRUE(p.GetElement(5)->CssMatched);   // "A"
    EXPECT_TRUE(p.GetElement(8)->CssMatched);   // "B"

    struct Case {
        const char* html;
        const char* selector;
        size_t matches;
    };
    // A selector is an optional tag name, then "." for class, "#" for id or "$" for help id, and
    // then the value. It is split at the first mark, so "div.a.b" looks for the class "a.b". A
    // name alone matches nothing, and a name that is given must fit as well: "div#main" misses the
    // span.
    const Case cases[] = {
        {"<h2 class=title>x</h2>", "h2.title", 0},  // names are read without digits
        {"<h2 class=title>x</h2>", ".title", 1},
        {"<div class='a b'>x</div>", ".a", 0},      // the whole attribute is compared
        {"<div class='a b'>x</div>", "DIV.A B", 1},
        {"<div class='a.b'>x</div>", "div.a.b", 1},
        {"<span id=Main>x</span>", "#main", 1},
        {"<span id=Main>x</span>", "div#main", 0},
        {"<td zovhelpid=h>x</td>", "$h", 1},
        {"<div class=n>x</div>", "div", 0},
        {"<p class=n>x</p>", ".n", 0},              // p is no block code
        {"<div class=n>x", ".n", 0},                // never closed
        {"<div class=n>1</div><div class=n>2</div>", ".n", 2},
    };
    for (const Case& c : cases) {
        // A new parser per row, so CssMatches holds the results of this selector alone.
        TMyHtmlParserCore q;
        q.Html = c.html;
        q.Parse();
        q.MatchCss(c.selector);
        EXPECT_EQ(q.CssMatches.size(), c.matches) << c.html << " " << c.selector;
    }
}

TEST(HtmlCssMatchingTest, CssClassAndIdList) {
    TMyHtmlParserCore p;
    p.Html = "<div class=outer id=o><p class=skip><span class=in zovhelpid=h>x</span></p></div>"
             "<img class=pic>";
    p.Parse();
    // The open elements round the text are listed from the outside in, with id or help id before
    // class and a tab behind each entry. The p with class "skip" is missing, because p is no block
    // code. The flag adds the tag names.
    EXPECT_EQ(p.GetCssClassAndIdList(3, true), "div#o\tdiv.outer\tspan$h\tspan.in\t");
    EXPECT_EQ(p.GetCssClassAndIdList(3, false), "#o\t.outer\t$h\t.in\t");
    EXPECT_EQ(p.GetCssClassAndIdList(2, true), "");  // not a text or img element
    // An img has no content, so it is listed itself; the div closed before it no longer counts.
    EXPECT_EQ(p.GetCssClassAndIdList(7, true), "img.pic\t");
}

TEST(HtmlCssMatchingTest, BalancedTables) {
    struct Case {
        const char* html;
        bool balanced;
    };
    // Cells are counted as well as tables: a td left open makes the answer false even though the
    // row and the table are closed.
    const Case cases[] = {
        {"<p>no tables</p>", true},
        {"<table><tr><td>a</td></tr></table>", true},
        {"<table><tr><td>a</tr></table>", false},  // td left open
        {"</td><table>", true},                    // stray closing tag while nothing is open
        {"<table><tr><th>a</th>", false},
    };
    for (const Case& c : cases) {
        TMyHtmlParserCore p;
        p.Html = c.html;
        p.Parse();
        EXPECT_EQ(p.HasBalancedTables(), c.balanced) << c.html;
    }
}

TEST(HtmlCssMatchingTest, FlattenTwoRowTable) {
    TMyHtmlParserCore p;
    // Both th and td come out as code 152, and the rows are set apart by rules of code 151: one
    // before each row and one behind the last. The closing cell tags disappear from the visible
    // list.
    p.Html = "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table>";
    p.Parse();
    p.FlattenTables();
    std::string visible;
    for (int i = 0; i < p.GetCount(); ++i) {
        TMyHtmlElem* e = p.GetElement(i);
        // Flattening hides elements instead of removing them, so the indices of the list stay
        // valid.
        if (e->Hidden) continue;
        visible += std::to_string(e->TagCode) + ":" + e->GetTagText() + " ";
    }
    EXPECT_EQ(visible,
              "151:<hr> 152:<td> 1:a 152:<td> 1:b 151:<hr> 152:<td> 1:c 152:<td> 1:d 151:<hr> ");
    EXPECT_FALSE(p.HasTables());
    // BaseCode still says tr after the flattening, while HasTables already answers false.
    EXPECT_EQ(p.GetElement(1)->BaseCode, tcTr);
    const std::string once = Dump(p);
    p.FlattenTables();  // only once per parse
    EXPECT_EQ(Dump(p), once);
}

TEST(HtmlCssMatchingTest, MarkElementsByClass) {
    TMyHtmlParserCore p;
    // The ten elements run from the outer div at 0 to the text "z" at 9. The inner closing div at
    // 3 does not end the hidden range; the outer one at 4 does and stays visible itself. The div
    // at 8 matches by its id and is never closed, so hiding runs to the end of the page.
    p.Html = "<div class=Hide><div>x</div></div><p>y</p><div id=hide>z";
    p.Parse();
    // The name is trimmed and compared without regard to case, so " hide " finds both "Hide" and
    // "hide".
    p.MarkElementsByClass(" hide ", tcDiv, tcDivClose);
    std::string hidden;
    for (int i = 0; i < p.GetCount(); ++i) hidden += p.GetElement(i)->Hidden ? 'h' : '.';
    EXPECT_EQ(hidden, "hhhh....hh");
    p.MarkElementsByClass("  ", tcDiv, tcDivClose);  // nothing to do
}

}  // namespace
