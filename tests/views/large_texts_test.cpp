// Texts too large to show whole at once, in the source memo and the light
// viewer: the beginning is shown, closed by one line that says how many
// bytes were left out; what fits is shown whole, as before.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <string>
#include <vector>

#include "support/screenshots.h"
#include "views/plus_memo.h"
#include "views/shown_beginning.h"
#include "web_view_lite_support.h"

namespace {

TEST(ShownBeginning, KeepsWhatFitsAndCutsOnlyBetweenCharacters) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    // In each row the bytes shown and the bytes left out add up to the size of the text. "ab", a
    // euro sign and "z" make 6 bytes: at limit 3 or 4, 2 are shown and 4 left out; at 5, 5 and 1.
    const struct {
        std::string text;
        std::size_t limit;
        std::string shown;
        std::size_t leftOut;
    } cases[] = {
        {"", 4, "", 0},
        {"abcd", 4, "abcd", 0},
        {"abcde", 4, "abcd", 1},
        // The limit falls inside the euro sign: it goes whole.
        {"ab" + euro + "z", 3, "ab", 4},
        {"ab" + euro + "z", 4, "ab", 4},
        {"ab" + euro + "z", 5, "ab" + euro, 1},
        // Bytes that are no UTF-8 are cut where the limit falls.
        {"a\x80\x80\x80\x80\x80", 4, "a\x80\x80\x80", 2},
    };
    for (const auto& c : cases) {
        const TShownBeginning shown = ShownBeginning(c.text, c.limit);
        EXPECT_EQ(shown.Text, c.shown) << c.text << " at " << c.limit;
        EXPECT_EQ(shown.LeftOutBytes, c.leftOut) << c.text << " at " << c.limit;
    }
    // The count is written as plain digits, without separators.
    EXPECT_EQ(LeftOutLine(31457280), "--- 31457280 more bytes left out ---");
}

TEST(CutOverlongLines, CutsOnlyLinesLongerThanTheLimitCountingCharacters) {
    const std::string euro = "\xE2\x82\xAC";
    // The limit is 4 characters. An inserted break is "\r\n" whatever the text uses, while breaks
    // already there stay as they are and start the count anew. A line of exactly 8 gives two
    // pieces and no empty third. Five euro signs are 15 bytes but 5 characters, so the cut comes
    // after the fourth.
    const struct {
        std::string text;
        std::string cut;
    } cases[] = {
        {"abcd\r\nefgh", "abcd\r\nefgh"},
        {"abcdefghij", "abcd\r\nefgh\r\nij"},
        {"abcdefgh", "abcd\r\nefgh"},
        {"abcdef\nxy\rabcde", "abcd\r\nef\nxy\rabcd\r\ne"},
        {euro + euro + euro + euro + euro, euro + euro + euro + euro + "\r\n" + euro},
    };
    for (const auto& c : cases) EXPECT_EQ(CutOverlongLines(c.text, 4), c.cut) << c.text;
}

std::vector<std::string> MemoLines(TPlusMemo& memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo.GetLines()->Count(); ++i) lines.push_back(memo.GetLines()->Get(i));
    return lines;
}

TEST(LargeTexts, TheMemoShowsTheBeginningOfATextOverTheLimitAndCutsLinesWithoutBreaks) {
    TPlusMemo memo;
    memo.Loaded();
    memo.resize(500, 300);
    memo.show();

    // Exactly at the limit: shown whole.
    std::string text;
    while (text.size() < kShownTextLimit) text += "word ";
    // The loop adds five bytes at a time and may run past the limit; this trims the text to
    // exactly the limit, the largest size still shown whole.
    text.resize(kShownTextLimit);
    memo.SetTextWrapped(text);
    std::vector<std::string> lines = MemoLines(memo);
    EXPECT_EQ(lines.back().find("left out"), std::string::npos);

    // One run of letters far over the limit.
    const std::string run(kShownTextLimit + 12345, 'x');
    memo.SetTextWrapped(run);
    lines = MemoLines(memo);
    // The shown part fills whole lines of kLongestShownLine, and the note adds one. Each "x" is
    // one byte and one character, so the byte limit and the line length can be divided directly.
    ASSERT_EQ(lines.size(), kShownTextLimit / kLongestShownLine + 1);
    EXPECT_EQ(lines.back(), "--- 12345 more bytes left out ---");
    // Stops before the last line, which is the note.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i].size(), kLongestShownLine) << i;
    memo.GetEditor()->moveCursor(QTextCursor::End);
    bvtest::SaveScreenshot(&memo, "run_of_letters_end");
}

TEST(LargeTexts, TheViewerLaysOutTheBeginningUpToTheTagThatTheLimitCuts) {
    bvtest::ViewerWindow w(600, 400);
    std::string page = "<html><body><p>";
    while (page.size() < kShownHtmlLimit - 10) page += "Some words ";
    // The link's tag starts 10 bytes before the limit, and <a href="h is 10 characters long, so
    // the limit falls inside the address.
    page.resize(kShownHtmlLimit - 10);
    const std::size_t tag = page.size();
    page += "<a href=\"https://127.0.0.1/a/long/path\">a link</a> and <pre>more</pre></body></html>";
    w.Load(page);
    const std::vector<std::string> lines = bvtest::PageTextLines(w.viewer);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front().substr(0, 16), "Some words Some ");
    // The cut goes back to the start of the tag, so the count runs from there and not from the
    // limit: it is 10 more than the bytes past the limit.
    EXPECT_EQ(lines.back(), LeftOutLine(page.size() - tag));
    // Half a tag laid out as text would show its "href" in a line.
    for (const std::string& line : lines) ASSERT_EQ(line.find("href"), std::string::npos) << line;
    // The whole page is kept as given.
    EXPECT_EQ(w.viewer->Content(), page);

    // Bytes that the caller left out itself count with those of the page.
    w.viewer->LoadHtml("<p>The beginning</p>", "", "", 5000);
    // This page fits, so none of its own bytes are left out and the note gives the caller's 5000
    // alone.
    EXPECT_EQ(bvtest::PageTextLines(w.viewer), (std::vector<std::string>{"The beginning", LeftOutLine(5000)}));
}

TEST(LargeTexts, TheLeftOutLineStandsOutsideWhatThePageLeftOpen) {
    bvtest::ViewerWindow w(600, 400);
    // Table cell, preformatted text, link and font colour are all opened and not closed, so a note
    // merely appended to the cut page would take on all of them.
    std::string page = "<table><tr><td><pre><a href=\"x\"><font color=red>";
    while (page.size() < kShownHtmlLimit + 100) page += "linked words\n";
    w.Load(page);
    const TWVPars& layout = w.inner->PageLayout();
    // The layout may end in lines without blocks; the search goes back over them to the last line
    // that holds text, the note.
    int lastIndex = layout.LineCount() - 1;
    while (lastIndex > 0 && layout.GetLine(lastIndex)->BlockCount() == 0) --lastIndex;
    const TWVLine* last = layout.GetLine(lastIndex);
    ASSERT_EQ(last->BlockCount(), 1);
    const TWVBlock& note = last->Blocks[0];
    // The limit falls in plain one-byte text here, not in a tag, so the cut is exactly at the
    // limit.
    EXPECT_EQ(note.Text, LeftOutLine(page.size() - kShownHtmlLimit));
    EXPECT_EQ(note.Link, "");
    EXPECT_FALSE(note.Underline);
    EXPECT_EQ(note.FontColor, wvDefaultTextColor);
    // Level 0 puts the line outside the table cell that the page left open.
    EXPECT_EQ(last->BoxLevel, 0);
}

TEST(LargeTexts, ALongRunOfLettersIsLaidOutInPiecesEachOnALine) {
    bvtest::ViewerWindow w(600, 400);
    const std::string run = "Start " + std::string(3 * kLongestLaidOutWord + 100, 'y') + " end";
    w.Load("<p>" + run + "</p>");
    // "Start" stands alone, three full pieces follow, and the 100 letters that remain share their
    // line with " end".
    EXPECT_EQ(
        bvtest::PageTextLines(w.viewer),
        (std::vector<std::string>{"Start", std::string(kLongestLaidOutWord, 'y'), std::string(kLongestLaidOutWord, 'y'),
                                  std::string(kLongestLaidOutWord, 'y'), std::string(100, 'y') + " end"}));

    // A whole page of one run: its beginning, a line to each piece.
    w.Load(std::string(kShownHtmlLimit + 1000, 'z'));
    const std::vector<std::string> lines = bvtest::PageTextLines(w.viewer);
    // The limit is a whole number of pieces, so there is no shorter last piece; the one line more
    // is the note.
    ASSERT_EQ(lines.size(), kShownHtmlLimit / kLongestLaidOutWord + 1);
    EXPECT_EQ(lines.back(), "--- 1000 more bytes left out ---");
    w.inner->setFocus();
    QTest::keyClick(w.inner, Qt::Key_End);
    w.Paint();
    bvtest::SaveScreenshot(&w.window, "run_of_letters_end");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Needs the application, as Qt's fonts do, and comes before the tests because the line breaks
    // they check depend on the font.
    bvtest::UseViewerTestFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
