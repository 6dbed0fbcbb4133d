// The light viewer's line builder: empty lines, word wrapping and merging,
// indents and decoration runs, colours and links, table box alignment,
// measuring and the visible-window pieces.

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>

#include "views/web_view_lite_pars.h"
#include "web_view_lite_test_font.h"

namespace {

using bvtest::ExpectLayoutInvariants;
using Builder = bvtest::WebViewLiteFixture;
using Texts = std::vector<std::string>;

// Plain new lines before any content are swallowed, so a page that opens with empty paragraphs
// does not begin with a gap. The argument true forces the line.
TEST_F(Builder, NoEmptyLinesBeforeTheFirstContentUnlessForced) {
    Begin(500);
    pars.NewLine(false);
    pars.NewLine(false);
    pars.AddWords("Hello", 0, true);
    EXPECT_EQ(LineTexts(pars), Texts({"Hello"}));

    Begin(500);
    pars.NewLine(true);
    pars.AddWords("Hello", 0, true);
    EXPECT_EQ(LineTexts(pars), Texts({"", "Hello"}));
}

// After "one" the first call ends its line and the second leaves one empty line. The third changes
// nothing, and the forced one brings the count from 3 to 4.
TEST_F(Builder, AtMostOneEmptyLineFollowsContentUnlessForced) {
    Begin(500);
    pars.AddWords("one", 0, true);
    pars.NewLine(false);
    pars.NewLine(false);
    // The line after the empty one is the current line, still to be filled.
    EXPECT_EQ(LineTexts(pars), Texts({"one", "", ""}));
    pars.NewLine(false);
    EXPECT_EQ(pars.LineCount(), 3);
    pars.NewLine(true);
    EXPECT_EQ(pars.LineCount(), 4);
    // The text goes into the line that is already open, so the count stays at 4.
    pars.AddWords("two", 1, true);
    EXPECT_EQ(LineTexts(pars), Texts({"one", "", "", "two"}));
    EXPECT_EQ(pars.MaxLineWidth(), W("one"));
}

TEST_F(Builder, WordsWrapAtBlanksAndStayWhole) {
    struct Case {
        std::string text;
        int width;
        Texts lines;
    };
    // A word is measured together with the blank behind it. An exact fit still fits: at W("abc ")
    // + W("def") nothing wraps, at W("abc ") the second word moves down.
    const Case cases[] = {
        // The first word and its blank fit, both words do not.
        {"abc def", W("abc "), {"abc ", "def"}},
        {"abc def", W("abc ") + W("def"), {"abc def"}},
        // A word wider than the width stands alone and overhangs.
        {"a verylongword b", W("a ") + 1, {"a ", "verylongword ", "b"}},
        // Only the blank splits words: TAB stays inside a word.
        {"ab\tcd ef", W("ab\tc"), {"ab\tcd ", "ef"}},
    };
    for (const Case& c : cases) {
        Begin(c.width);
        pars.AddWords(c.text, 3, true);
        EXPECT_EQ(LineTexts(pars), c.lines) << c.text << " at " << c.width;
        // The words that stay on one line form one block, as wide as its words.
        for (int i = 0; i < pars.LineCount(); ++i) {
            // Words of one call that share a line are merged into one block; without that each
            // word would be a block of its own.
            ASSERT_EQ(pars.GetLine(i)->BlockCount(), 1) << c.text;
            const TWVBlock& b = pars.GetLine(i)->Blocks[0];
            int words = 0;
            for (std::size_t at = 0; at < b.Text.size();) {
                // Cuts behind the next blank, or at the end when there is none. For "abc def" the
                // blank at 3 gives the piece 0 to 4; the next search finds nothing, so the minimum
                // is 6 and the piece ends at 7.
                const std::size_t end = std::min(b.Text.find(' ', at), b.Text.size() - 1) + 1;
                // Measured word by word, as the width of the whole text may differ from the sum of
                // its words.
                words += W(b.Text.substr(at, end - at));
                at = end;
            }
            EXPECT_EQ(b.Width, words) << c.text;
            EXPECT_EQ(b.ElementIndex, 3);
        }
        ExpectLayoutInvariants(pars, c.text);
    }
}

TEST_F(Builder, UnwrappedTextBreaksOnlyAtTheLargeLimit) {
    // The width of 10 pixels is far too small for the text, so one line shows that it is ignored.
    Begin(10);
    pars.AddWords("several short words here", 0, false);
    EXPECT_EQ(LineTexts(pars), Texts({"several short words here"}));

    // Far beyond the large limit the words do wrap.
    Begin(10);
    std::string text;
    while (pars.TextWidth(text, false) < 3 * 2048) text += "word ";
    pars.AddWords(text, 0, false);
    // The exact number of lines depends on the font, so the test asks only for more than one.
    EXPECT_GT(pars.LineCount(), 1);
    ExpectLayoutInvariants(pars, "long unwrapped text");
}

TEST_F(Builder, GluedTextsStayTogetherAndPendingSpaceMayWrap) {
    // The width is used up by "abc". "def" comes without a blank before it, so it must not move to
    // the next line, although the line then overhangs.
    Begin(W("abc"));
    pars.AddWords("abc", 0, true);
    pars.AddWords("def", 1, true);
    ASSERT_EQ(LineTexts(pars), Texts({"abcdef"}));
    // The two texts have different element indexes, so they stay separate blocks even when glued.
    EXPECT_EQ(BlockTexts(*pars.GetLine(0)), Texts({"abc", "def"}));
    EXPECT_GT(pars.GetLine(0)->LineWidth, pars.WidthPx);

    Begin(W("abc"));
    pars.AddWords("abc", 0, true);
    // The pending blank stands for whitespace between two elements. Once flushed it is a block of
    // its own, put on the line even beyond the width, and it gives "def" a place to wrap.
    pars.PendingSpace = true;
    pars.FlushPendingSpace();
    EXPECT_FALSE(pars.PendingSpace);
    EXPECT_TRUE(pars.EndsWithBlank);
    pars.AddWords("def", 1, true);
    ASSERT_EQ(LineTexts(pars), Texts({"abc ", "def"}));
    const TWVBlock& space = pars.GetLine(0)->Blocks[1];
    EXPECT_EQ(space.Text, " ");
    // The blank belongs to neither text, so it has no element index.
    EXPECT_EQ(space.ElementIndex, -1);
    EXPECT_EQ(space.Width, W(" "));

    // No blank block at the start of a line or after a blank.
    Begin(500);
    // The flag is set twice: on an empty line, and after a text that already ends with a blank. In
    // both cases no block is added, so only "abc " is left.
    pars.PendingSpace = true;
    pars.FlushPendingSpace();
    pars.AddWords("abc ", 0, true);
    pars.PendingSpace = true;
    pars.FlushPendingSpace();
    EXPECT_EQ(BlockTexts(*pars.GetLine(0)), Texts({"abc "}));
}

TEST_F(Builder, IndentsStartEveryLineOfQuotesAndTables) {
    // Wide enough for the indent and one word, so each word begins a line and must get its own
    // indent of five blanks.
    Begin(W("     one "));
    pars.IndentLevel = 1;
    pars.AddWords("one two three", 0, true);
    ASSERT_EQ(pars.LineCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const TWVBlock& indent = pars.GetLine(i)->Blocks[0];
        EXPECT_EQ(indent.Text, "     ") << i;
        EXPECT_EQ(indent.ElementIndex, -1);
        EXPECT_EQ(indent.Width, W("     "));
    }
    EXPECT_EQ(BlockTexts(*pars.GetLine(1)), Texts({"     ", "two "}));

    // Leading blanks never follow the indent, wrapped or not.
    Begin(500);
    pars.IndentLevel = 1;
    pars.AddWords("  lead", 0, false);
    EXPECT_EQ(BlockTexts(*pars.GetLine(0)), Texts({"     ", "lead"}));

    Begin(W("  one "));
    // Two 's' markers open two box levels and 'u' begins a row. Each level indents by one blank,
    // which gives the two blanks before "one".
    pars.BoxMarker('s');
    pars.BoxMarker('s');
    pars.BoxMarker('u');
    pars.AddWords("one two", 0, true);
    // The empty first line is the one that was open before the table. The row begins on a new line
    // after it.
    ASSERT_EQ(LineTexts(pars), Texts({"", "  one ", "  two"}));
    // The top mark is on the row's first line. The line that "two" wraps to keeps the level and
    // gets the indent again.
    EXPECT_TRUE(pars.GetLine(1)->BoxTop);
    EXPECT_EQ(pars.GetLine(2)->BoxLevel, 2);
    EXPECT_EQ(pars.GetLine(2)->Blocks[0].ElementIndex, -1);
    EXPECT_EQ(pars.MaxBoxLevel(), 2);
}

TEST_F(Builder, BulletAndCellSeparatorComeBeforeTheNextWord) {
    // Both flags only ask for a prefix. The next AddWords puts it before its word and clears the
    // flag, so an item or cell without text shows none.
    Begin(500);
    pars.BulletPending = true;
    pars.AddWords("item", 2, true);
    pars.CellSeparatorPending = true;
    pars.AddWords("cell", 4, true);
    const TWVLine& line = *pars.GetLine(0);
    ASSERT_EQ(BlockTexts(line), Texts({"\xE2\x80\xA2 ", "item", "| ", "cell"}));
    EXPECT_EQ(line.Blocks[0].Width, W("\xE2\x80\xA2 "));
    EXPECT_EQ(line.Blocks[0].ElementIndex, -1);
    // The separator is bold and light grey whatever the text around it looks like, and it is
    // measured in bold too.
    EXPECT_TRUE(line.Blocks[2].Bold);
    EXPECT_EQ(line.Blocks[2].FontColor, 0xD0D0D0u);
    EXPECT_EQ(line.Blocks[2].Width, W("| ", true));
    EXPECT_EQ(line.Blocks[2].ElementIndex, -1);
    EXPECT_FALSE(pars.BulletPending);
    EXPECT_FALSE(pars.CellSeparatorPending);
    ExpectLayoutInvariants(pars, "bullet and cell");
}

TEST_F(Builder, ColoursLinksAndStyles) {
    Begin(500);
    pars.PushLineBack(0xEDEDED);
    pars.AddLine(0);
    pars.PushLink("http://a/");
    pars.AddWords("link ", 0, true);
    // Pushed colours win over the link colour, but the run still belongs to the link and stays
    // underlined.
    pars.PushColors(clRed, clYellow);
    pars.AddWords("red ", 1, true);
    pars.PopLink();
    pars.PopColors();
    // Text in its own background colour turns black on the default one.
    pars.PushColors(clWhite, clWhite);
    pars.AddWords("same ", 2, true);
    pars.PopColors();
    // These are counters and not flags, so nested bold elements can each take back their own
    // level.
    pars.BoldLevel = 1;
    pars.UnderlineLevel = 1;
    pars.StrikeLevel = 1;
    pars.AddWords("styled", 3, true);

    const TWVLine& line = *pars.GetLine(1);
    EXPECT_EQ(line.BackColor, 0xEDEDEDu);
    EXPECT_EQ(pars.GetLine(0)->BackColor, clNone);
    ASSERT_EQ(line.BlockCount(), 4);
    const TWVBlock& link = line.Blocks[0];
    EXPECT_EQ(link.Link, "http://a/");
    EXPECT_TRUE(link.Underline);
    EXPECT_EQ(link.FontColor, 0xAA4400u);
    EXPECT_EQ(link.BackColor, 0xEDEDEDu);
    const TWVBlock& red = line.Blocks[1];
    EXPECT_TRUE(red.Underline);
    EXPECT_EQ(red.FontColor, clRed);
    EXPECT_EQ(red.BackColor, clYellow);
    const TWVBlock& same = line.Blocks[2];
    EXPECT_EQ(same.FontColor, clBlack);
    EXPECT_EQ(same.BackColor, 0xEDEDEDu);
    EXPECT_TRUE(same.Link.empty());
    EXPECT_FALSE(same.Underline);
    const TWVBlock& styled = line.Blocks[3];
    EXPECT_TRUE(styled.Bold && styled.Underline && styled.StrikeOut);
    EXPECT_EQ(styled.Width, W("styled", true));

    // Image markers keep their colours and are never merged.
    pars.ImageMode = true;
    pars.PushColors(0x808080, 0x808080);
    pars.AddWords("x y", 5, true);
    const TWVBlock& marker = pars.GetLine(1)->Blocks.back();
    EXPECT_TRUE(marker.IsImage);
    EXPECT_EQ(marker.FontColor, 0x808080u);
    EXPECT_EQ(marker.BackColor, 0x808080u);
    EXPECT_EQ(pars.GetLine(1)->BlockCount(), 6);
    EXPECT_EQ(pars.ItemCount(), 6);
}

TEST_F(Builder, StacksIgnorePushesBeyondAHundredAndEmptyPops) {
    Begin(500);
    // The last push, number 101 with value 100, is dropped, so 99 stays on top. It is not counted
    // either: exactly 100 pops empty the stacks.
    for (int i = 0; i < 101; ++i) {
        pars.PushColors(static_cast<TColor>(i), 0);
        pars.PushLineBack(static_cast<TColor>(i));
    }
    TColor text = 7;
    TColor back = 7;
    pars.TopColors(text, back);
    EXPECT_EQ(text, 99u);
    EXPECT_EQ(pars.TopLineBack(), 99u);
    for (int i = 0; i < 100; ++i) {
        pars.PopColors();
        pars.PopLineBack();
    }
    // On an empty stack TopColors leaves its arguments as they are, so the 7 must survive.
    // TopLineBack answers clNone instead.
    text = 7;
    pars.TopColors(text, back);
    EXPECT_EQ(text, 7u);
    EXPECT_EQ(pars.TopLineBack(), clNone);
    // Popping an empty stack does nothing, as a page may hold more end tags than start tags.
    pars.PopColors();
    pars.PopLineBack();
    pars.PopLink();
    EXPECT_EQ(pars.TopLink(), "");

    // Clearing the styles keeps links and line backgrounds.
    pars.PushLink("l");
    pars.PushLineBack(1);
    pars.PushColors(2, 3);
    pars.BoldLevel = 2;
    pars.ClearStyles();
    EXPECT_EQ(pars.BoldLevel, 0);
    text = 7;
    pars.TopColors(text, back);
    EXPECT_EQ(text, 7u);
    EXPECT_EQ(pars.TopLink(), "l");
    EXPECT_EQ(pars.TopLineBack(), 1u);
    pars.ClearLinks();
    EXPECT_EQ(pars.TopLink(), "");
}

TEST_F(Builder, TrimmingEveryLineBeginsAFreshOne) {
    Begin(500);
    pars.AddWords("text", 0, true);
    pars.NewLine(false);
    pars.NewLine(false);
    pars.TrimTrailingEmptyLines();
    EXPECT_EQ(LineTexts(pars), Texts({"text"}));
    // The counter must go back to 0 with the lines, or the next new line would be held back as one
    // too many.
    EXPECT_EQ(pars.EmptyLineCount, 0);

    // Nothing here has content, so trimming takes away each line. A fresh one must take their
    // place, as text is always added to a current line.
    Begin(500);
    pars.NewLine(true);
    pars.TrimTrailingEmptyLines();
    ASSERT_EQ(pars.LineCount(), 1);
    // The current line must be the one in the list, or the words below would go into a line that
    // is not shown.
    EXPECT_EQ(pars.CurrentLine(), pars.GetLine(0));
    pars.AddWords("again", 0, true);
    EXPECT_EQ(LineTexts(pars), Texts({"again"}));
}

TEST_F(Builder, TableMarkersAndSpecialLines) {
    Begin(500);
    // The marker 's' opens a box level, 'u' begins a row and 't' closes the level again. The
    // closing line still has level 1; the one after it is back at 0.
    pars.BoxMarker('s');
    pars.BoxMarker('u');
    pars.AddWords("cell", 0, true);
    pars.BoxMarker('t');
    pars.AddImageRowLine("pic.png", 2);
    pars.AddItemEndLine();
    ASSERT_EQ(pars.LineCount(), 6);
    EXPECT_TRUE(pars.GetLine(1)->BoxTop);
    EXPECT_TRUE(pars.GetLine(2)->BoxBottom);
    EXPECT_EQ(pars.GetLine(2)->BoxLevel, 1);
    EXPECT_EQ(pars.GetLine(3)->BoxLevel, 0);
    EXPECT_EQ(pars.GetLine(3)->ImageRow, 2);
    EXPECT_EQ(pars.GetLine(3)->ImageUrl, "pic.png");
    EXPECT_TRUE(pars.GetLine(5)->ItemEnd);
    // The mark alone makes the line count as filled although it has no text.
    EXPECT_FALSE(pars.GetLine(5)->IsEmptyLine());
    EXPECT_TRUE(pars.GetLine(4)->IsEmptyLine());
    // The box indent and the word are separate blocks, so their widths are added up.
    EXPECT_EQ(pars.MaxLineWidth(), W(" ") + W("cell"));
}

TEST_F(Builder, AlignBoxesGivesARunOfBoxLinesOneRightEdge) {
    Begin(500);
    const int widths[] = {120, 300, 0, 200};
    for (int w : widths) {
        pars.AddLine(1);
        pars.CurrentLine()->LineWidth = w;
    }
    pars.AddLine(0);
    // Wider than each box line but outside the box. It must neither widen the box nor get an edge.
    pars.CurrentLine()->LineWidth = 999;
    pars.AlignBoxes();
    // The line above the run carries the same edge.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(pars.GetLine(i)->GetBoxRight(0), 300) << i;
    EXPECT_EQ(pars.GetLine(5)->GetBoxRight(0), 0);
    // This line had width 0. An empty box line is given the width of 11 blanks.
    EXPECT_EQ(pars.GetLine(3)->LineWidth, 11 * pars.CharWidth(" ", false));
    // Levels are clamped to 0..9.
    TWVLine& line = *pars.GetLine(1);
    // Level 12 is stored as 9, so it is read back there. Level -3 reads level 0, which still holds
    // the 300 from the alignment.
    line.SetBoxRight(12, 5);
    EXPECT_EQ(line.GetBoxRight(9), 5);
    EXPECT_EQ(line.GetBoxRight(-3), 300);
}

TEST_F(Builder, NestedBoxLevelsAlignPerLevel) {
    Begin(500);
    // The widest line lies in the inner box. The outer box runs over all four lines and must
    // enclose it, so its edge is 400 and not the 150 of its own lines.
    const struct { int level, width; } lines[] = {{1, 100}, {2, 50}, {2, 400}, {1, 150}};
    for (const auto& l : lines) {
        pars.AddLine(l.level);
        pars.CurrentLine()->LineWidth = l.width;
    }
    pars.AlignBoxes();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(pars.GetLine(i)->GetBoxRight(0), 400) << i;
    // Index 1 is the inner box. Its two lines, 50 and 400 wide, share the wider edge.
    EXPECT_EQ(pars.GetLine(2)->GetBoxRight(1), 400);
    EXPECT_EQ(pars.GetLine(3)->GetBoxRight(1), 400);
}

TEST_F(Builder, MeasuringUsesTheCachesAndKeepsTheCanvasStyle) {
    EXPECT_EQ(pars.TextWidth("", false), 0);
    EXPECT_EQ(pars.CharWidth("", true), 0);
    EXPECT_EQ(pars.CharWidth("W", false), W("W"));
    EXPECT_EQ(pars.CharWidth("W", true), W("W", true));
    // The test font must have different widths for bold, or mixing up the two would go unnoticed.
    EXPECT_NE(W("WWWW", true), W("WWWW"));
    // Control characters are measured as "_"; the first byte decides.
    EXPECT_EQ(pars.CharWidth("\x01", false), W("_"));
    EXPECT_EQ(pars.CharWidth("Wi", false), W("W"));
    // A first byte of 128 or above measures the whole text.
    EXPECT_EQ(pars.CharWidth("\xC3\xA9", false), W("\xC3\xA9"));

    // Measuring in bold changes the canvas font for a moment. The caller's style must be back
    // afterwards, while InitCharWidths leaves the plain style.
    canvas.Font.Style = fsItalic | fsUnderline;
    pars.TextWidth("abc", true);
    EXPECT_EQ(canvas.Font.Style, fsItalic | fsUnderline);
    pars.InitCharWidths();
    EXPECT_EQ(canvas.Font.Style, 0u);

    // A changed canvas font is measured with its new metrics.
    const int before = W("abc");
    canvas.Font.Size = 18;
    EXPECT_GT(W("abc"), before);
}

TEST(WebViewLiteRtl, RightToLeftDetection) {
    // The marks without a shape count too: 200F, the right-to-left mark, does, and its neighbour
    // 200E, the left-to-right mark, does not.
    EXPECT_TRUE(IsRtlChar(0x05D0));
    EXPECT_TRUE(IsRtlChar(0x200F));
    EXPECT_TRUE(IsRtlChar(0xFEFF));
    EXPECT_FALSE(IsRtlChar(0x0700));
    EXPECT_FALSE(IsRtlChar(0x200E));
    struct Case {
        std::string text;
        bool rtl;
    };
    // One right-to-left character is enough, wherever it stands. Other characters outside ASCII do
    // not count, so the test cannot simply look for high bytes.
    const Case cases[] = {
        {"plain ascii", false},
        {"caf\xC3\xA9", false},
        {"x \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true},        // Hebrew
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", true},  // Arabic
        {"mark \xE2\x80\x8F", true},
        {"\xF0\x9F\x96\xBC", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasRtlText(c.text), c.rtl) << c.text;
}

TEST_F(Builder, RightToLeftTextIsOneWord) {
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";
    // At a width of one pixel each place that allows a break is used. The blank inside the Hebrew
    // text gives none, and the blank before it disappears with the wrap.
    Begin(1);
    pars.AddWords("abc", 0, true);
    pars.AddWords(" " + hebrew, 0, true);
    EXPECT_EQ(LineTexts(pars), Texts({"abc", hebrew}));
}

// A page layout with one line per text, for the visible-window copy.
class VisibleLines : public Builder {
protected:
    // Builds the page layout by hand, in the order that a layout needs: reset, character widths,
    // page width, first line. The width of 5000 keeps these short texts from wrapping, so text i
    // is line i.
    void Source(const Texts& lines) {
        source.ResetState();
        source.InitCharWidths();
        source.WidthPx = 5000;
        source.AddLine(0);
        for (const std::string& t : lines) {
            source.AddWords(t, 9, true);
            // Forced, so an empty text would keep its line as well. The last call leaves one empty
            // line at the end of the source.
            source.NewLine(true);
        }
    }
    Texts Pieces(int line) { return BlockTexts(*pars.GetLine(line)); }

    // Separate from pars, which receives the copy, but on the same canvas, so both measure alike.
    TWVPars source{&canvas};
};

TEST_F(VisibleLines, PiecesPerWordOrPerCharacter) {
    struct Case {
        std::string text;
        bool splitWords;
        Texts pieces;
    };
    // Per character, a letter directly before characters outside ASCII shares their piece, as in
    // the second case, while a blank does not. Per word, letters, digits and characters outside
    // ASCII stay together, and each punctuation mark stands alone.
    const Case cases[] = {
        {"ab \xC3\xA9!", false, {"a", "b", " ", "\xC3\xA9", "!"}},
        {"a\xC3\xA9", false, {"a\xC3\xA9"}},
        {"x\xC3\xA9\xC3\xA8y.", false, {"x\xC3\xA9\xC3\xA8", "y", "."}},
        {"Hello, world!", true, {"Hello", ",", " ", "world", "!"}},
        {"caf\xC3\xA9 (2024)", true, {"caf\xC3\xA9", " ", "(", "2024", ")"}},
        {"a~b", true, {"a", "~", "b"}},
    };
    for (const Case& c : cases) {
        Source({c.text});
        // A count of 0 still copies one line, as one more than the count is taken.
        pars.BuildVisibleLines(source, 0, 0, c.splitWords);
        ASSERT_EQ(pars.LineCount(), 1) << c.text;
        EXPECT_EQ(Pieces(0), c.pieces) << c.text;
        for (const TWVBlock& b : pars.GetLine(0)->Blocks) {
            // Each piece is measured by itself, not given a share of the source block's width.
            EXPECT_EQ(b.Width, W(b.Text)) << b.Text;
            EXPECT_EQ(b.ElementIndex, 9);
        }
        ExpectLayoutInvariants(pars, c.text);
    }
}

TEST_F(VisibleLines, CopiesTheLineRangeWithItsMarksAndRunProperties) {
    Source({"zero", "one", "two", "three"});
    // Each mark gets a value other than its default, so the checks below can tell a copied one
    // from one left out.
    source.GetLine(2)->RuleAtTop = true;
    source.GetLine(2)->BoxTop = true;
    source.GetLine(2)->BoxBottom = true;
    source.GetLine(2)->ItemEnd = true;
    source.GetLine(2)->BoxLevel = 3;
    source.GetLine(2)->BackColor = 0xEDEDED;
    source.GetLine(2)->ImageRow = 4;
    source.GetLine(2)->ImageUrl = "p.png";
    TWVBlock& b = source.GetLine(2)->Blocks[0];
    b.Bold = true;
    b.StrikeOut = true;
    b.Link = "http://x/";
    b.FontColor = clRed;
    b.BackColor = clYellow;

    // From line 1, count 1: lines 1 and 2 (one more than painted).
    pars.BuildVisibleLines(source, 1, 1, true);
    ASSERT_EQ(LineTexts(pars), Texts({"one", "two"}));
    const TWVLine& line = *pars.GetLine(1);
    EXPECT_TRUE(line.RuleAtTop);
    EXPECT_TRUE(line.BoxTop);
    EXPECT_EQ(line.ImageRow, 4);
    EXPECT_EQ(line.ImageUrl, "p.png");
    // The painter reads these from the page layout.
    EXPECT_FALSE(line.BoxBottom);
    EXPECT_FALSE(line.ItemEnd);
    EXPECT_EQ(line.BoxLevel, 0);
    EXPECT_EQ(line.BackColor, clNone);
    const TWVBlock& copy = line.Blocks[0];
    // Underline was not set in the source; the link brings it.
    EXPECT_TRUE(copy.Bold && copy.StrikeOut && copy.Underline);
    EXPECT_EQ(copy.Link, "http://x/");
    EXPECT_EQ(copy.FontColor, clRed);
    EXPECT_EQ(copy.BackColor, clYellow);
    // The source block was measured before it was made bold. The copy has the bold width, so it is
    // measured anew.
    EXPECT_EQ(copy.Width, W("two", true));

    // The range ends at the source's last line.
    pars.BuildVisibleLines(source, 3, 10, false);
    // The second line is the empty one that Source leaves at the end.
    EXPECT_EQ(LineTexts(pars), Texts({"three", ""}));
    // A start beyond the last line gives no lines at all, so callers must be ready for an empty
    // window.
    pars.BuildVisibleLines(source, 9, 10, false);
    EXPECT_EQ(pars.LineCount(), 0);
}

TEST_F(VisibleLines, RightToLeftRunsStayWhole) {
    const std::string arabic = "\xD9\x85\xD8\xB1 \xD8\xAD\xD8\xA8!";
    Source({arabic});
    const int width = source.GetLine(0)->Blocks[0].Width;
    // Asked for single characters, the run still comes back whole, with its blank and "!", as its
    // letters are shaped and ordered together.
    pars.BuildVisibleLines(source, 0, 0, false);
    ASSERT_EQ(Pieces(0), Texts({arabic}));
    EXPECT_EQ(pars.GetLine(0)->Blocks[0].Width, width);
}

}  // namespace

int main(int argc, char** argv) {
    // Must exist before a test measures text, as Qt's fonts depend on it.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
