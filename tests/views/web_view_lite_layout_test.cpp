// The light viewer's HTML layout: what each kind of element does to lines and
// runs, images, tables, colours, pre and code, the companion program's feed
// pages, golden dumps of three pages and the layout's invariants on random
// input.
//
// The golden dumps hold no pixel values. To write them anew after a wanted
// change, run the test with BV_WRITE_LAYOUT_GOLDEN=1 and review the diff.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "support/random_input.h"
#include "support/test_support.h"
#include "views/web_view_lite_pars.h"
#include "web_view_lite_test_font.h"

namespace {

using bvtest::ExpectLayoutInvariants;
using Texts = std::vector<std::string>;

// The text that stands in for an image in the layout, one four-byte UTF-8 character. Tests compare
// it with whole block texts, so it has no blank of its own.
const std::string kMarker = "\xF0\x9F\x96\xBC";

// Needs BV_TEST_SOURCE_DIR set in the environment to the directory that holds views/data.
std::string DataPath(const std::string& name) {
    return std::string(std::getenv("BV_TEST_SOURCE_DIR")) + "/views/data/" + name;
}

// TColor keeps red in the lowest byte, so the digits read blue, green, red: the HTML colour
// #000080 is dumped as 800000. Colours in the expected values below are written in the same order.
std::string Hex(TColor c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
    return buf;
}

// One text line per layout line: its marks, box level, background and runs.
std::string Dump(const TWVPars& p) {
    // Marks are written only when they are set, so a plain line stays short. Widths and box edges
    // are left out on purpose, as a golden file with pixel values would depend on the font.
    std::string out;
    for (int i = 0; i < p.LineCount(); ++i) {
        const TWVLine& line = *p.GetLine(i);
        char head[32];
        std::snprintf(head, sizeof head, "%03d L%d", i, line.BoxLevel);
        out += head;
        // A dash stands for a line without a background of its own, which differs from a line that
        // is explicitly white.
        out += line.BackColor == clNone ? " bg=-" : " bg=" + Hex(line.BackColor);
        if (line.RuleAtTop) out += " rule";
        if (line.BoxTop) out += " top";
        if (line.BoxBottom) out += " bottom";
        if (line.ItemEnd) out += " itemend";
        if (line.ImageRow != 0) out += " row" + std::to_string(line.ImageRow) + "=" + line.ImageUrl;
        for (const TWVBlock& b : line.Blocks) {
            out += " [\"" + b.Text + "\" " + Hex(b.FontColor) + "/" + Hex(b.BackColor);
            if (b.Bold) out += " B";
            if (b.Underline) out += " U";
            if (b.StrikeOut) out += " S";
            if (!b.Link.empty()) out += " ->" + b.Link;
            if (b.IsImage) out += b.LargeImage ? " largeimg" : " img";
            out += " e" + std::to_string(b.ElementIndex) + "]";
        }
        out += "\n";
    }
    return out;
}

// Lay fills the pars of the base fixture, and Find and LineOf then search that result. A pointer
// from Find leads into pars, so treat it as stale after the next Lay.
class Layout : public bvtest::WebViewLiteFixture {
protected:
    // Checks the layout invariants on each page it lays out, with the HTML as the failure text, so
    // even a test that looks at one block covers the whole page.
    Texts Lay(const std::string& html, int width = 800, bool images = true) {
        pars.Layout(html, width, images);
        ExpectLayoutInvariants(pars, html);
        return LineTexts(pars);
    }
    // The first block whose text is the given one; a failure and an empty
    // block when there is none.
    const TWVBlock* Find(const std::string& text) {
        // The text must equal the whole block. A wrapped word keeps its blank, so "quoted " has to
        // be asked for with it.
        for (int i = 0; i < pars.LineCount(); ++i)
            for (const TWVBlock& b : pars.GetLine(i)->Blocks)
                if (b.Text == text) return &b;
        // ADD_FAILURE does not end the test, so callers go on and read the returned block. That is
        // why an empty block is returned here and not null.
        ADD_FAILURE() << "no block \"" << text << "\" in\n" << Dump(pars);
        static const TWVBlock none;
        return &none;
    }
    // Unlike Find it reports nothing when the text is missing. Callers check the -1 themselves
    // before they use the result as a line index.
    int LineOf(const std::string& text) {
        for (int i = 0; i < pars.LineCount(); ++i)
            for (const TWVBlock& b : pars.GetLine(i)->Blocks)
                if (b.Text == text) return i;
        return -1;
    }
};

// Each case lists the text of the page's lines in order, empty ones included, so a surplus or a
// lost empty line fails as well as wrong text.
TEST_F(Layout, ParagraphsBreaksAndEmptyPages) {
    struct Case {
        std::string html;
        Texts lines;
    };
    // A page without text gives a single empty line, however many breaks it holds. Between texts,
    // repeated p tags add one empty line, while br tags add up: the three after "one" leave two
    // empty lines. Text in title, style and script is dropped, text in noscript is kept, and the
    // content of an svg is replaced by the marker.
    const Case cases[] = {
        {"  <p> </p>\n<div>\t</div>  <br><br>", {""}},
        {"", {""}},
        {"<p>one</p><p>two</p>", {"one", "", "two", "", ""}},
        // After the last text the layout ends its line: one empty line follows.
        {"one<br><br><br>two", {"one", "", "two", ""}},
        {"<p>\n\n<p>first<p><p><p>second", {"first", "", "second", ""}},
        {"<h1>Head</h1>body", {"Head", "", "body", ""}},
        {"a <span>b</span> <em>c</em><i>d</i>", {"a b cd", ""}},
        {"<title>Page title</title><p>body</p>", {"body", "", ""}},
        {"<style>p { color: red }</style>text", {"text", ""}},
        {"<script>document.write('x')</script>text<noscript>kept</noscript>", {"textkept", ""}},
        {"<svg>stray</svg>after", {kMarker + " after", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lay(c.html), c.lines) << c.html;
}

// The blanks and the line break after "one" shrink to one blank, and so do the blank, the &nbsp;
// and the blank before "four". Between "two" and "three" there is nothing in the source, so no
// blank appears.
TEST_F(Layout, WhitespaceBetweenElementsBecomesOneBlank) {
    Lay("<b>one</b>  \n <b>two</b><b>three</b> &nbsp; four");
    ASSERT_EQ(pars.LineCount(), 2);
    EXPECT_EQ(BlockTexts(*pars.GetLine(0)), Texts({"one", " ", "two", "three", " ", "four"}));
    // The blank comes from the layout and not from an element, hence -1, and it is not bold
    // although both neighbours are.
    EXPECT_EQ(Find(" ")->ElementIndex, -1);
    EXPECT_TRUE(Find(" ")->Bold == false);

    // Between glued elements no line break can happen, after a blank it can.
    Lay("<b>one</b><b>two</b> <b>three</b>", W("onetwo") - 1);
    EXPECT_EQ(LineTexts(pars), Texts({"onetwo ", "three", ""}));
}

// The b and u of the second paragraph are never closed. "plain" shows that the next paragraph
// starts without them, so one forgotten end tag cannot style the rest of the page.
TEST_F(Layout, HeadingsAreBoldAndUnclosedStylesEndAtTheNextBlock) {
    Lay("<h2>Title</h2><p><b>bold <u>under</p><p>plain</p><p>a<strike>b</strike></p>");
    EXPECT_TRUE(Find("Title")->Bold);
    EXPECT_TRUE(Find("bold")->Bold);
    EXPECT_TRUE(Find("under")->Underline);
    const TWVBlock* plain = Find("plain");
    EXPECT_FALSE(plain->Bold);
    EXPECT_FALSE(plain->Underline);
}

// An anchor without an href still gets the link colour but neither the underline nor a target. A
// font tag inside a link wins over the link colour, and the run keeps its link.
TEST_F(Layout, LinksTakeTheLinkColour) {
    Lay("<a href=\"http://x/\">with</a> <a>without</a> <a href=\"y\"><font color=\"red\">red</font></a>");
    const TWVBlock* with = Find("with");
    EXPECT_EQ(with->Link, "http://x/");
    EXPECT_TRUE(with->Underline);
    EXPECT_EQ(with->FontColor, 0xAA4400u);
    const TWVBlock* without = Find("without");
    EXPECT_EQ(without->Link, "");
    EXPECT_FALSE(without->Underline);
    EXPECT_EQ(without->FontColor, 0xAA4400u);
    const TWVBlock* red = Find("red");
    // Plain red is 0000FF in this byte order; it arrives darkened to 0000EE for contrast with
    // white.
    EXPECT_EQ(red->FontColor, 0x0000EEu);
    EXPECT_EQ(red->Link, "y");
}

TEST_F(Layout, ListsShowBulletsOnlyAndRulesStayOutOfItems) {
    Lay("<ol><li>one<ol><li>inner</li></ol></li><li>two</li></ol>");
    // Ordered lists show this bullet too, not numbers, and the inner list starts at the line's
    // left edge like the outer one.
    const std::string bullet = "\xE2\x80\xA2 ";
    EXPECT_EQ(LineTexts(pars), Texts({bullet + "one", "", bullet + "inner", "", bullet + "two", "", ""}));

    // A rule inside a list item is dropped, while the text after it stays.
    Lay("<ul><li><hr>text</li></ul>");
    for (int i = 0; i < pars.LineCount(); ++i) EXPECT_FALSE(pars.GetLine(i)->RuleAtTop) << i;
    EXPECT_NE(Find("text"), nullptr);

    // Rules without text between them give one rule.
    Lay("above<hr><hr><hr>below");
    int rules = 0;
    for (int i = 0; i < pars.LineCount(); ++i) rules += pars.GetLine(i)->RuleAtTop ? 1 : 0;
    EXPECT_EQ(rules, 1);
    EXPECT_EQ(LineTexts(pars), Texts({"above", "", "", "below", ""}));
    // The rule belongs to the second empty line after "above", so "below" has no rule on its own
    // line.
    EXPECT_TRUE(pars.GetLine(2)->RuleAtTop);
}

TEST_F(Layout, QuotesAndArticlesHaveAGreyBackground) {
    // The width holds the indent and the first word exactly, so "words" must wrap. The second line
    // then shows that the indent is repeated on a wrapped line.
    Lay("<blockquote>quoted words</blockquote>after", W("     quoted "));
    const int quoted = LineOf("quoted ");
    ASSERT_GT(quoted, 0);
    EXPECT_EQ(BlockTexts(*pars.GetLine(quoted)), Texts({"     ", "quoted "}));
    EXPECT_EQ(BlockTexts(*pars.GetLine(quoted + 1)), Texts({"     ", "words"}));
    // The grey is stored twice, on the line and on each run. After the quote the line goes back to
    // no background, while its runs have white.
    EXPECT_EQ(pars.GetLine(quoted)->BackColor, 0xEDEDEDu);
    EXPECT_EQ(Find("quoted ")->BackColor, 0xEDEDEDu);
    EXPECT_EQ(pars.GetLine(LineOf("after"))->BackColor, clNone);
    EXPECT_EQ(Find("after")->BackColor, 0xFFFFFFu);

    Lay("<article>inside</article>outside");
    EXPECT_EQ(pars.GetLine(LineOf("inside"))->BackColor, 0xEDEDEDu);
    EXPECT_EQ(pars.GetLine(LineOf("outside"))->BackColor, clNone);
}

TEST_F(Layout, ImagesBecomeAreasOrSmallMarkers) {
    // A large image takes six lines and one empty line after them. With the marker on line m, rows
    // 2 to 6 are lines m + 1 to m + 5, line m + 6 is empty and the text goes on at m + 7.
    Lay("text<img src=\"Pics/Photo.JPG\">after");
    const int marker = LineOf(kMarker);
    ASSERT_GT(marker, 0);
    const TWVBlock& m = pars.GetLine(marker)->Blocks[0];
    EXPECT_TRUE(m.IsImage);
    EXPECT_TRUE(m.LargeImage);
    // Font and background are the same grey, so the marker character does not show against its own
    // area.
    EXPECT_EQ(m.FontColor, 0x808080u);
    EXPECT_EQ(m.BackColor, 0x808080u);
    EXPECT_EQ(pars.GetLine(marker)->BlockCount(), 1);
    // The marker's line counts as row 1. The later rows have no blocks, only their number and the
    // address in lower case.
    for (int row = 2; row <= 6; ++row) {
        const TWVLine& line = *pars.GetLine(marker + row - 1);
        EXPECT_EQ(line.ImageRow, row);
        EXPECT_EQ(line.ImageUrl, "pics/photo.jpg");
        EXPECT_EQ(line.BlockCount(), 0);
    }
    EXPECT_TRUE(pars.GetLine(marker + 6)->IsEmptyLine());
    EXPECT_EQ(LineOf("after"), marker + 7);

    // The flag is handed to Lay as its images argument; false keeps even an image without a size
    // small.
    struct Case {
        std::string html;
        bool images;
    };
    // Each stays a small marker that flows with the text.
    const Case small[] = {
        {"a<img src=\"p.png\" width=\"20\" height=\"20\">b", true},
        {"a<img src=\"data:image/png;base64,AAAA\">b", true},
        {"a<img src=\"img.gif\">b", true},
        {"a<img src=\"\" width=\"px\" height=\"10\">b", true},
        {"a<img src=\"p.png\">b", false},
        {"a<svg width=\"500\" height=\"500\"></svg>b", true},
    };
    for (const Case& c : small) {
        // The blank after the marker is added by the layout, as the pages have none before "b".
        // Sizes such as 20 by 20 stay below the limit of 32, and an svg stays small even at 500 by
        // 500.
        EXPECT_EQ(Lay(c.html, 800, c.images), Texts({"a" + kMarker + " b", ""})) << c.html;
        const TWVBlock* mark = Find(kMarker);
        EXPECT_TRUE(mark->IsImage);
        EXPECT_FALSE(mark->LargeImage);
    }
    // A missing size counts as 64, so one size above 32 is enough.
    Lay("<img src=\"p.png\" width=\"10\">");
    EXPECT_EQ(pars.GetLine(1)->ImageRow, 2);
    // The companion program's images name their address in "zovurl".
    Lay("<img src=\"img2.gif\" zovurl=\" HTTP://X/Y.png \">");
    // The address in zovurl wins over src, and it is trimmed and put in lower case like any other.
    EXPECT_EQ(pars.GetLine(1)->ImageUrl, "http://x/y.png");
}

TEST_F(Layout, TableRowsAreBoxLinesWithSeparatedCells) {
    // Each tag is closed here, which is what lets the table become boxes. The cells hold breaks
    // and an empty paragraph to show that these do not tear a row apart.
    Lay("<table><tr><th>Head</th><th>More</th></tr><tr><td><br>word<br></td><td>\n<p></p>x</td></tr></table>end");
    const int head = LineOf("Head");
    ASSERT_GE(head, 0);
    const TWVLine& row1 = *pars.GetLine(head);
    EXPECT_TRUE(row1.BoxTop);
    EXPECT_EQ(row1.BoxLevel, 1);
    // The first blank is the indent of box level 1, so the first cell is block 1. The separator
    // comes before the second cell only.
    EXPECT_EQ(BlockTexts(row1), Texts({" ", "Head", "| ", "More"}));
    EXPECT_TRUE(row1.Blocks[1].Bold);
    // The br around the word are hidden: the cell stays on the row line.
    const TWVLine& row2 = *pars.GetLine(head + 1);
    EXPECT_TRUE(row2.BoxTop);
    EXPECT_EQ(BlockTexts(row2), Texts({" ", "word", "| ", "x"}));
    EXPECT_FALSE(row2.Blocks[1].Bold);
    // The end of the table has a line of its own, which closes the box below the last row.
    EXPECT_TRUE(pars.GetLine(head + 2)->BoxBottom);
    EXPECT_TRUE(pars.HasColumnBoxes());
    // Both rows get the right edge of the wider one, or the box would have a ragged side. Index 0
    // is the outermost box, that of level 1.
    const int right = std::max(row1.LineWidth, row2.LineWidth);
    EXPECT_EQ(row1.GetBoxRight(0), right);
    EXPECT_EQ(row2.GetBoxRight(0), right);
    EXPECT_EQ(pars.GetLine(LineOf("end"))->BoxLevel, 0);
}

TEST_F(Layout, UnbalancedTablesBecomeRulesAndSeparators) {
    // The td and tr tags do not pair up. No line gets a box level then; rows are set apart by
    // rules, and cells keep the separator but not the box indent.
    Lay("<table><tr><td>a<td>b</tr><tr><td>c</table>after");
    EXPECT_FALSE(pars.HasColumnBoxes());
    int rules = 0;
    for (int i = 0; i < pars.LineCount(); ++i) {
        EXPECT_EQ(pars.GetLine(i)->BoxLevel, 0);
        rules += pars.GetLine(i)->RuleAtTop ? 1 : 0;
    }
    // A lower bound, as the test does not fix how many rules surround the table.
    EXPECT_GE(rules, 2);
    const int a = LineOf("a");
    ASSERT_GE(a, 0);
    EXPECT_EQ(BlockTexts(*pars.GetLine(a)), Texts({"a", "| ", "b"}));
    EXPECT_NE(LineOf("c"), a);
}

// Expected colours have blue in the highest byte. #ff8000 becomes 0044C3: red goes from FF to C3
// and green from 80 to 44, both down by 60, while blue stays at 0. Three-digit colours, unknown
// names and bad digits fall back to black.
TEST_F(Layout, ColourAttributesAreToneDownAndReadable) {
    struct Case {
        std::string tag;
        TColor color;
    };
    // clang-format off
    const Case cases[] = {
        {"<font color=\"white\">", 0x767676},
        {"<font color=\"#ffffff\">", 0x767676},
        {"<font color=\"#ff8000\">", 0x0044C3},
        {"<font color=\"red\">", 0x0000EE},
        {"<font color=\"RED\">", 0x0000EE},
        {"<font color=\"#fff\">", clBlack},
        {"<font color=\"#000080\">", 0x800000},  // dark enough as it is
        {"<font color=\"navy\">", 0x800000},
        {"<font color=\"chartreuse\">", clBlack},
        {"<font color=\"#gg0000\">", clBlack},
        {"<font>", clBlack},
    };
    // clang-format on
    for (const Case& c : cases) {
        // First the parser alone, then the same tag through the layout, so a failure tells which
        // of the two is at fault.
        EXPECT_EQ(ParseHtmlColor(c.tag), c.color) << c.tag;
        Lay(c.tag + "text</font>");
        EXPECT_EQ(Find("text")->FontColor, c.color) << c.tag;
    }
    // The result always reaches a contrast of 4.5 with white, and no further
    // than one step beyond.
    EXPECT_EQ(DarkenForContrast(0x0000FF), 0x0000EEu);
    // A colour that is already dark enough comes back unchanged, so darkening twice gives the same
    // result as once.
    EXPECT_EQ(DarkenForContrast(0x0000EE), 0x0000EEu);
    EXPECT_EQ(DarkenForContrast(clBlack), clBlack);

    EXPECT_TRUE(IsHex6("A0b9fF"));
    EXPECT_FALSE(IsHex6("A0b9f"));
    EXPECT_FALSE(IsHex6("A0b9fg"));
    // The six digits must follow the key directly. With five digits, or without the key, the last
    // argument is returned as the default.
    EXPECT_EQ(ExtractCssHex("x;color:#12ab34;", ";color:#", "ffffff"), "12ab34");
    EXPECT_EQ(ExtractCssHex("x;color:#12ab3", ";color:#", "ffffff"), "ffffff");
    EXPECT_EQ(ExtractCssHex("x", ";color:#", "0000ff"), "0000ff");
}

TEST_F(Layout, PreKeepsLinesAndCodeKeepsEntities) {
    // Pre decodes the entities and keeps leading blanks, and it takes CR LF as one line end. Code
    // leaves &lt; as written. Both use navy for their text.
    Lay("<pre>&lt;a&gt;\n  two\r\n\r\nfour\n</pre><code>&lt;b&gt;</code>");
    EXPECT_EQ(LineTexts(pars), Texts({"<a>", "  two", "", "four", "", "&lt;b&gt;", "", ""}));
    EXPECT_EQ(Find("<a>")->FontColor, 0x800000u);
    EXPECT_EQ(Find("&lt;b&gt;")->FontColor, 0x800000u);

    // Pre lines do not wrap at the width; code does.
    EXPECT_EQ(Lay("<pre>one two three</pre>", W("one ")), Texts({"one two three", "", ""}));
    EXPECT_EQ(Lay("<code>one two</code>", W("one ")), Texts({"one ", "two", "", ""}));

    // Pre ends at an element it does not expect.
    EXPECT_EQ(Lay("<pre>a\n<b>b\nc</b><span>d\ne</span>"), Texts({"a", "b", "cd e", ""}));
}

TEST_F(Layout, LongCodeWordsAreCutIntoPiecesOf200Characters) {
    std::string word;
    // Every third character takes two bytes, 600 bytes for 450 characters. A cut that counted
    // bytes would give other lengths or split a character.
    for (int i = 0; i < 450; ++i) word += (i % 3 == 0) ? "\xC3\xA9" : "x";
    Lay("<code>" + word + "</code>");
    std::vector<std::size_t> lengths;
    for (const std::string& t : LineTexts(pars)) {
        if (t.empty()) continue;
        std::size_t chars = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx; the other bytes each begin a character,
        // so counting those counts characters.
        for (char c : t) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        lengths.push_back(chars);
    }
    EXPECT_EQ(lengths, (std::vector<std::size_t>{200, 200, 50}));
}

TEST_F(Layout, FeedMarkersChangeNothingOnOrdinaryPagesAndNeverFail) {
    // An unclosed link skips to the end.
    EXPECT_EQ(Lay("<zovrssitem>shown<zovrssitemlink>http://x/ hidden <b>too</b>"), Texts({"shown", ""}));
    // The text of a guid element is dropped, and the page goes on after its end tag.
    EXPECT_EQ(Lay("<zovrssitemguid>id</zovrssitemguid>after"), Texts({"after", ""}));
    // A closing info tag pops the pushed colours.
    Lay("<zovinfo>info</zovinfo>plain");
    EXPECT_EQ(Find("info")->FontColor, 0xFF0000u);
    EXPECT_EQ(Find("info")->BackColor, 0xE2D8CBu);
    EXPECT_EQ(Find("plain")->FontColor, clBlack);
    // Warning mode colours every font tag.
    Lay("<zovwarningbegin><font color=\"green\">warn</font><zovwarningend><font>calm</font>");
    EXPECT_EQ(Find("warn")->FontColor, 0x0000FFu);
    EXPECT_EQ(Find("warn")->BackColor, 0xE0E0FFu);
    EXPECT_EQ(Find("calm")->FontColor, clBlack);
}

TEST_F(Layout, ChangeMarkersKeepTheirFirstColours) {
    // The style values are CSS colours, so #0000ff is FF0000 below. The first marker sets the
    // change colours; the red of the second is ignored. Between the removal markers a change gets
    // fixed colours of its own.
    Lay("<font zovinfo=\"zovchange\" style=\";color:#0000ff;background:#00ff00\">one</font> "
        "<font zovinfo=\"zovchange\" style=\";color:#ff0000\">two</font> "
        "<zovremovalbegin><font zovinfo=\"zovchange\">gone</font><zovremovalend>");
    EXPECT_EQ(Find("one")->FontColor, 0xFF0000u);
    EXPECT_EQ(Find("one")->BackColor, 0x00FF00u);
    EXPECT_EQ(Find("two")->FontColor, 0xFF0000u);
    EXPECT_EQ(Find("two")->BackColor, 0x00FF00u);
    EXPECT_EQ(Find("gone")->FontColor, 0x0000FFu);
    EXPECT_EQ(Find("gone")->BackColor, 0xE0E0FFu);

    // Inside pre a highlight keeps its colours instead of navy.
    Lay("<pre><font zovinfo=\"zovkeyword\">key</font zovinfo=\"zovkeyword\"> text</pre>");
    EXPECT_EQ(Find("key")->FontColor, 0xFFFFFFu);
    EXPECT_EQ(Find("key")->BackColor, 0xFF0000u);
    EXPECT_TRUE(Find("key")->Bold);
    EXPECT_EQ(Find(" text")->FontColor, 0x800000u);
}

// The parameter is a page name without extension: name.html is the input and name.layout.txt the
// expected dump.
class LayoutGolden : public Layout, public ::testing::WithParamInterface<std::string> {};

TEST_P(LayoutGolden, DumpEqualsTheGoldenDump) {
    const std::string html = bvtest::ReadFileBytes(DataPath(GetParam() + ".html"));
    pars.Layout(html, 800, true);
    // The page name is the failure text here, as a whole page of HTML would swamp the output.
    ExpectLayoutInvariants(pars, GetParam());
    const std::string dump = Dump(pars);
    const std::string goldenPath = DataPath(GetParam() + ".layout.txt");
    // Written before the comparison, so a run that writes cannot fail on it; the check is then the
    // diff of the golden files.
    if (std::getenv("BV_WRITE_LAYOUT_GOLDEN") != nullptr) bvtest::WriteFileBytes(goldenPath, dump);
    EXPECT_EQ(dump, bvtest::ReadFileBytes(goldenPath));

    // The visible window of every stretch of the page keeps the invariants.
    for (int first = 0; first < pars.LineCount(); first += 7) {
        for (bool words : {true, false}) {
            // A fresh object for each window, so nothing from the last one can leak in, on the
            // canvas that the page was measured with.
            TWVPars visible(&canvas);
            visible.BuildVisibleLines(pars, first, 10, words);
            ExpectLayoutInvariants(visible, GetParam() + " visible from " + std::to_string(first));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LayoutGolden, ::testing::Values("article", "unbalanced_table", "zov_feed"));

TEST_F(Layout, RandomPagesKeepTheInvariants) {
    // clang-format off
    const std::vector<std::string> tokens = {
        "<p>", "</p>", "<div>", "</div>", "<br>", "<b>", "</b>", "<i>", "<u>", "</u>", "<h2>", "</h2>", "<ul>",
        "<ol>", "<li>", "</li>", "</ul>", "<hr>", "<pre>", "</pre>", "<code>", "</code>", "<blockquote>",
        "</blockquote>", "<article>", "</article>", "<dl>", "<dt>", "<dd>", "</dl>", "<table>", "</table>", "<tr>",
        "</tr>", "<td>", "</td>", "<th>", "</th>", "<caption>", "<a href=\"x\">", "<a>", "</a>",
        "<font color=\"#ff0000\">", "<font color=white>", "</font>", "<img src=\"a.png\">",
        "<img src=\"b.png\" width=8 height=8>", "<svg>", "</svg>", "<span>", "<script>x</script>",
        "<style>p{}</style>", "<title>t</title>", " ", "  ", "\n", "\t", "word", "longerword", "&lt;", "&nbsp;",
        "&#x5D0;", "\xD7\xA9\xD7\x9C", "\xC3\xA9", "\xF0\x9F\x98\x80", "<zovrssitem>", "</zovrssitem>",
        "<zovbox>", "</zovbox>", "<zovinfo>", "</zovinfo>", "<zovrssitemlink>", "</zovrssitemlink>",
        "<div class=\"csszovitemnew\">", "<font zovinfo=\"zovchange\">", "</font zovinfo=\"zovchange\">",
        "<font zovinfo=\"zovlastchangemarker\">", "</font zovinfo=\"zovlastchangemarker\">", "<zovwarningbegin>"};
    // clang-format on
    std::mt19937 rng(35);
    for (int run = 0; run < 400; ++run) {
        std::string html;
        const std::size_t pieces = bvtest::RandomIn(rng, 0, 120);
        for (std::size_t k = 0; k < pieces; ++k) html += bvtest::RandomPiece(rng, "x y z", tokens);
        // Runs 0, 50, 100 and so on use raw bytes in place of tokens, which also brings in broken
        // UTF-8 and cut tags.
        if (run % 50 == 0) html = bvtest::RandomBytes(rng, 400);
        // Widths go down to a single pixel, where no word fits and each one must overhang.
        const int width = static_cast<int>(bvtest::RandomIn(rng, 1, 600));
        pars.Layout(html, width, run % 2 == 0);
        ExpectLayoutInvariants(pars, "run " + std::to_string(run));
        TWVPars visible(&canvas);
        visible.BuildVisibleLines(pars, static_cast<int>(bvtest::RandomIn(rng, 0, 20)), 15, run % 3 == 0);
        // The first line may lie beyond the end of a short page. The window is then empty and
        // there is nothing to check.
        if (visible.LineCount() > 0) ExpectLayoutInvariants(visible, "visible run " + std::to_string(run));
        // Stops at the first bad page and prints it; later runs would only bury it.
        if (HasFailure()) {
            ADD_FAILURE() << "page: " << html;
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before fonts are used, so it is made before the tests and
    // outlives them.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
