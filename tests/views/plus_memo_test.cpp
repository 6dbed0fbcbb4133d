// The colouring memo: log-line colours, word marks, line breaking, the
// editor's lines and keys, drawn offscreen.

#include "views/plus_memo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/string_routines.h"
#include "support/screenshots.h"

namespace {

// The memo as the log window sets it up.
void MakeLogMemo(TPlusMemo& memo) {
    memo.SetReadOnly(true);
    memo.Setaaa_HighlightLog(true);
    // Has to come before Loaded, which turns the keyword rules into word marks.
    memo.Setaaa_Keywords({"cloudflare #yellow #red"});
    memo.Loaded();
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "éé" with its four bytes
// counts as 2.
std::size_t CodePoints(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The lines of a result that must use CR LF alone.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits at the full CR LF pair alone. A lone CR or LF stays inside its line, where the caller
    // can find it.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    // The rest after the last break is added even when empty, so the result has at least one line,
    // also for empty text.
    lines.push_back(text.substr(start));
    return lines;
}

TEST(PlusMemoLineColors, FirstMatchingLogRuleDecides) {
    // The background handed in by the caller. It comes back wherever a rule has no background of
    // its own, and it differs from the rules' colours so that a mix-up shows.
    constexpr TColor kColor = 0xF0E0D0;
    // TColor holds blue in the high byte and red in the low one (0xBBGGRR), so 0x0000FF is red and
    // 0x800000 is navy.
    constexpr TColor kNavy = 0x800000, kTeal = 0x808000, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x008000;
    // Blanks, tabs and a trailing CR are ignored when the start of a line is examined, and the
    // named markers match in either case. The sign rules need the sign at the start or, for the
    // angle brackets, after " - "; this is why "x -> y" stays plain.
    const struct {
        const char* line;
        TColor fg;
        TColor bg;
        // True as soon as a rule matched, even if the background stays the caller's.
        bool special;
    } cases[] = {
        {"   >x", kNavy, kColor, true},
        {"a - >b", kNavy, kColor, true},
        {"\t<x\r", kTeal, kColor, true},
        {"a - <b", kTeal, kColor, true},
        {"*x", kRed, kColor, true},
        {"!x", kRed, kColor, true},
        {"->x", kBlue, kColor, true},  // holds no " - >"
        {"+x", kGreen, kColor, true},
        {"#x", kGreen, kColor, true},
        {"  ;x", 0x808080, kColor, true},
        {"1 HDR> x", kTeal, kColor, true},
        {"1 cmd> x", 0x000080, kColor, true},
        {"1 Cookie> x", kRed, kColor, true},
        {"1 zov> x", 0x8000FF, kColor, true},
        {"xx ERROR> y", kRed, 0xCCCCFF, true},
        {"debug>", kRed, 0xD2FFD2, true},
        {"1 zovcrm> x", kNavy, kColor, true},
        {"1 ZovIE> x", kNavy, kColor, true},
        // Earlier rules win over later ones.
        {"1 cmd> error>", 0x000080, kColor, true},
        {"> error>", kNavy, kColor, true},
        {"1 cookie> hdr>", kTeal, kColor, true},
        {"1 error> debug>", kRed, 0xCCCCFF, true},
        // A marker that is not at the start after trimming, or none at all.
        {"x>y", clWindowText, kColor, false},
        {"x -> y", clWindowText, kColor, false},
        {"plain text", clWindowText, kColor, false},
        {"", clWindowText, kColor, false},
    };
    for (const auto& c : cases) {
        const TLineColors on = SpecialLineColors(c.line, true, kColor);
        EXPECT_EQ(on.Foreground, c.fg) << c.line;
        EXPECT_EQ(on.Background, c.bg) << c.line;
        EXPECT_EQ(on.Special, c.special) << c.line;
        // With highlighting off the same lines must fall back to the default text colour and the
        // caller's background, whatever marker they carry.
        const TLineColors off = SpecialLineColors(c.line, false, kColor);
        EXPECT_EQ(off.Foreground, clWindowText) << c.line;
        EXPECT_EQ(off.Background, kColor) << c.line;
        EXPECT_FALSE(off.Special) << c.line;
    }
}

TEST(PlusMemoKeywords, RulesBecomeWordMarksGroupedByColours) {
    using Marks = std::vector<TWordMarkup>;
    // An entry is a word, then "#" and a text colour, then optionally "#" and a background. The
    // "#" needs a blank before it, so "x#red" makes no rule, and neither does an entry without a
    // word or without a colour. In "a #b #red" the unknown "b" falls back to red as text colour;
    // an unknown or absent background gives clWindow.
    const struct {
        std::vector<std::string> entries;
        // Words with the same pair of colours share one mark. Of the four entries in the last
        // case, "a" and "c" land in the red mark, the second "a #red" adds nothing, and the groups
        // stand in order of first appearance.
        Marks expected;
    } cases[] = {
        {{"cloudflare #yellow #red"}, {{0x00FFFF, 0x0000FF, {"cloudflare"}}}},
        {{"x #00ff00"}, {{0x00FF00, clWindow, {"x"}}}},
        {{"x #zzzzzz"}, {{0x000000, clWindow, {"x"}}}},
        {{"x #pink"}, {{0x0000FF, clWindow, {"x"}}}},
        {{"x #purple"}, {{0x000000, clWindow, {"x"}}}},  // six letters: read as RRGGBB
        {{"x #RED #Lime"}, {{0x0000FF, 0x00FF00, {"x"}}}},
        {{"x #red #pink"}, {{0x0000FF, clWindow, {"x"}}}},
        {{"x #red #ffff00"}, {{0x0000FF, 0x00FFFF, {"x"}}}},
        {{"  Two Words  #  blue  #  aqua  "}, {{0xFF0000, 0xFFFF00, {"Two Words"}}}},
        {{"a #b #red"}, {{0x0000FF, 0x0000FF, {"a"}}}},
        {{"x"}, {}},
        {{" #red"}, {}},
        {{"x#red"}, {}},
        {{"a #red", "b #blue", "c #red", "a #red"}, {{0x0000FF, clWindow, {"a", "c"}}, {0xFF0000, clWindow, {"b"}}}},
    };
    for (const auto& c : cases) {
        // A new memo for each case, since Loaded is the step that translates the rules.
        TPlusMemo memo;
        memo.Setaaa_Keywords(c.entries);
        memo.Loaded();
        const Marks& marks = memo.WordMarkups();
        // Must hold before the loop, which uses the same index for both vectors.
        ASSERT_EQ(marks.size(), c.expected.size()) << c.entries.front();
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].Foreground, c.expected[i].Foreground) << c.entries.front();
            EXPECT_EQ(marks[i].Background, c.expected[i].Background) << c.entries.front();
            EXPECT_EQ(marks[i].Words, c.expected[i].Words) << c.entries.front();
        }
    }

    // Keywords set after loading are only stored.
    TPlusMemo memo;
    memo.Loaded();
    memo.Setaaa_Keywords({"late #red"});
    EXPECT_TRUE(memo.WordMarkups().empty());
}

TEST(PlusMemoKeywords, ColourWords) {
    // Names are tried before hexadecimal digits: "yellow" has six letters and still gives its
    // colour. Another word of six characters is read as RRGGBB and its bytes are swapped, so
    // "112233" becomes 0x332211, and "gg0000" becomes black because it is no number. Words of any
    // other length that are no known name give the fallback.
    const struct {
        const char* word;
        TColor fg;
        TColor bg;
    } cases[] = {
        {"red", 0x0000FF, 0x0000FF},     {"GREEN", 0x008000, 0x008000},  {"Blue", 0xFF0000, 0xFF0000},
        {"yellow", 0x00FFFF, 0x00FFFF},  {"lime", 0x00FF00, 0x00FF00},   {"aqua", 0xFFFF00, 0xFFFF00},
        {"magenta", 0xFF00FF, 0xFF00FF}, {"white", 0xFFFFFF, 0xFFFFFF},  {"black", 0x000000, 0x000000},
        {"112233", 0x332211, 0x332211},  {"gg0000", 0x000000, 0x000000}, {"", clRed, clWindow},
        {"navy", clRed, clWindow},       {"1122334", clRed, clWindow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyColorToColor(c.word), c.fg) << c.word;
        // The two functions differ in the fallback alone: red for text, the window colour for a
        // background.
        EXPECT_EQ(KeyBackColorToColor(c.word), c.bg) << c.word;
    }
}

TEST(PlusMemoBreaking, BreakLongLines) {
    std::string words;
    while (words.size() < 200) words += "abcd ";
    // Each group has 5 characters but 9 bytes. With the same bounds as the ASCII case, this shows
    // that the length is counted in characters: 80 bytes would hold fewer than the 60 characters
    // required of the longest line.
    std::string accents;
    while (CodePoints(accents) < 200) accents += "éééé ";
    std::string htmlBody;
    // Twelve characters per round and no blank, so the only places to break are after ">" and ";".
    for (int i = 0; i < 10; ++i) htmlBody += "<b>ab;cd</b>";
    const std::string unbroken(500, 'x');

    // Blanks are break points in all text, ">" and ";" just in text that starts as HTML: the same
    // markup without <html> comes back in one piece, as does a word of 500 letters. The separator
    // stays at the end of the line it closes, which is why "aaaa " keeps its blank.
    const struct {
        const char* name;
        std::string text;
        // Text shorter than this comes back untouched, including its lone LF. In longer text each
        // kind of line break becomes CR LF.
        int maxLen;
        // When empty, there is no exact comparison and the result must have more than one line
        // instead.
        std::string exact;          // the whole result, when given
        std::size_t below = 0;      // every line has fewer code points
        std::size_t longest = 0;    // the longest line has at least these
        std::string lineEnds = "";  // every line but the last ends in one of these
    } cases[] = {
        {"words", words, 80, "", 72, 60, " "},
        {"accented words", accents, 80, "", 72, 60, " "},
        {"no separators", unbroken, 80, unbroken},
        {"html", "<html><body>" + htmlBody, 30, "", 22, 10, ">;"},
        {"plain text with markup", htmlBody, 30, htmlBody},
        {"shorter than the limit", "ab\ncd", 80, "ab\ncd"},
        {"mixed line breaks", "aaaa\r\nbbbb\ncccc\rdddd", 10, "aaaa\r\nbbbb\r\ncccc\r\ndddd"},
        {"blanks at the ends", "  aaaa bbbb cccc  \r\n", 12, "aaaa \r\nbbbb \r\ncccc"},
    };
    for (const auto& c : cases) {
        const std::string result = TPlusMemo::BreakLines(c.text, c.maxLen);
        if (!c.exact.empty()) {
            EXPECT_EQ(result, c.exact) << c.name;
        }
        const std::vector<std::string> lines = CrLfLines(result);
        std::size_t longest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // An unchanged result may still hold a lone LF, as "ab\ncd" does, so this check is for
            // rewritten text.
            if (result != c.text) {
                EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << c.name;
            }
            if (c.below != 0) {
                EXPECT_LT(CodePoints(line), c.below) << c.name << ": " << line;
            }
            // The last line ends where the text ends, not at a break point, so it is left out.
            if (!c.lineEnds.empty() && i + 1 < lines.size()) {
                // Stops the test before back() is called on an empty string, which would be
                // undefined.
                ASSERT_FALSE(line.empty()) << c.name;
                EXPECT_NE(c.lineEnds.find(line.back()), std::string::npos) << c.name << ": " << line;
            }
            longest = std::max(longest, CodePoints(line));
        }
        // Guards against a breaker that passes the upper bound by cutting the text into tiny
        // pieces.
        EXPECT_GE(longest, c.longest) << c.name;
        if (c.exact.empty()) {
            EXPECT_GT(lines.size(), 1u) << c.name;
        }
        // Nothing is lost but the blanks where the lines were cut.
        std::string joined;
        for (const std::string& line : lines) joined += line;
        EXPECT_EQ(RemoveWhitespace(joined), RemoveWhitespace(c.text)) << c.name;
    }
}

TEST(PlusMemoBreaking, SetTextWrappedShowsShortLines) {
    TPlusMemo memo;
    memo.Loaded();
    std::string words;
    while (words.size() < 200) words += "wxyz ";
    // The two line feeds at the end must be dropped; otherwise the loop below would find empty
    // lines.
    memo.SetTextWrapped(words + "\n\n");
    ASSERT_GT(memo.GetLines()->Count(), 2);
    for (int i = 0; i < memo.GetLines()->Count(); ++i) {
        // size() counts bytes, which equals characters here because the text is plain ASCII.
        EXPECT_LT(memo.GetLines()->Get(i).size(), 72u);
        EXPECT_FALSE(memo.GetLines()->Get(i).empty()) << "line " << i;
    }
}

TEST(PlusMemoLines, ReadAndChangeLineByLine) {
    TPlusMemo memo;
    // Until Loaded runs there is no editor, so both pointers are null and the text reads as empty.
    // Callers must not dereference GetLines before that.
    EXPECT_EQ(memo.GetLines(), nullptr);
    EXPECT_EQ(memo.GetEditor(), nullptr);
    EXPECT_EQ(memo.GetText(), "");
    memo.Loaded();
    TMemoLines& lines = *memo.GetLines();
    // A Qt text document has one block even when it is empty, yet the memo has to report no lines.
    EXPECT_EQ(lines.Count(), 0);
    // The first Add fills that empty block. Appending a new one would give "\nfirst".
    lines.Add("first");
    EXPECT_EQ(memo.GetText(), "first");

    memo.SetText("a\r\nb\nc");
    EXPECT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Get(1), "b");
    // Index 3 is one past the last line and gives an empty string, not a failure.
    EXPECT_EQ(lines.Get(3), "");
    // From a, b, c the three calls lead to a, "B é", c, then z in front, then d at the end.
    lines.Set(1, "B é");
    lines.Insert(0, "z");
    lines.Add("d");
    EXPECT_EQ(memo.GetText(), "z\na\nB é\nc\nd");
    // Removes "d" first and then "z", so the earlier call does not shift the later index. Index 7
    // is past the end and changes nothing.
    lines.Delete(4);
    lines.Delete(0);
    lines.Delete(7);
    EXPECT_EQ(memo.GetText(), "a\nB é\nc");
    lines.Clear();
    EXPECT_EQ(lines.Count(), 0);
}

TEST(PlusMemoLines, UpdateBracketIsOneUndoStep) {
    TPlusMemo memo;
    memo.Loaded();
    memo.SetText("start");
    memo.BeginUpdate();
    // Brackets nest: the first EndUpdate below closes the inner one, and the edits after it still
    // belong to the same undo step.
    memo.BeginUpdate();
    memo.GetLines()->Add("one");
    memo.EndUpdate();
    // Edits the line that was there before the bracket, so the undo must restore a changed line as
    // well as remove the added ones.
    memo.GetLines()->Set(0, "changed");
    memo.GetLines()->Add("two");
    memo.EndUpdate();
    EXPECT_EQ(memo.GetText(), "changed\none\ntwo");
    memo.GetEditor()->undo();
    EXPECT_EQ(memo.GetText(), "start");
    // SetText leaves no undo step of its own, so after one undo the history is used up.
    EXPECT_FALSE(memo.GetEditor()->document()->isUndoAvailable());
}

TEST(PlusMemoDrawing, LogLinesAndMarkedWordsInTheirColours) {
    QWidget window;
    window.resize(420, 200);
    // The window owns the memo as its parent and deletes it at the end of the test.
    auto* memo = new TPlusMemo(&window);
    memo->setGeometry(0, 0, 420, 200);
    MakeLogMemo(*memo);
    // The lines are, in order: a rule with a text colour alone, one with a background, a mark in
    // mixed case inside a longer word, a plain line, and a mark on a line that has a background
    // itself.
    memo->SetText("> GET http://a.example/\nxx error> y\nxCloudFlarex\nnext line\nerror> via cloudflare");
    window.show();
    // The pixel checks need the window laid out and painted first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const std::string path = bvtest::SaveScreenshot(memo, "log_memo");
    ASSERT_FALSE(path.empty());
    const QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());

    QPlainTextEdit* editor = memo->GetEditor();
    QWidget* viewport = editor->viewport();
    QTextDocument* document = editor->document();
    // A point of the line's first row of pixels, in the memo's image.
    const auto at = [&](int line, int x, int column = -1) {
        QTextCursor cursor(document->findBlockByNumber(line));
        if (column >= 0) cursor.setPosition(cursor.position() + column);
        const QRect caret = editor->cursorRect(cursor);
        return viewport->mapTo(memo, QPoint(column >= 0 ? caret.left() + 2 : x, caret.top() + 1));
    };
    // Drops the alpha byte and leaves 0xRRGGBB, the reverse byte order of TColor: the rule's
    // background 0xCCCCFF is seen here as 0xFFCCCC.
    const auto rgb = [&](QPoint p) { return image.pixelColor(p).rgb() & 0xFFFFFF; };
    // Far right of the text, this shows whether a line's background fills the whole width.
    const int right = viewport->width() - 1;

    EXPECT_EQ(rgb(at(1, right)), 0xFFCCCCu) << "error line, right end";
    EXPECT_EQ(rgb(at(1, 2)), 0xFFCCCCu) << "error line, left end";
    // Characters 1 to 10 of the line are the marked word, so column 4 is inside it.
    EXPECT_EQ(rgb(at(2, 0, 4)), 0xFF0000u) << "behind cloudflare inside xCloudFlarex";
    EXPECT_EQ(rgb(at(2, right)), 0xFFFFFFu) << "rest of the marked line";
    EXPECT_EQ(rgb(at(3, right)), 0xFFFFFFu) << "line after it";
    // "error> via " takes 11 characters, so column 13 is inside the marked word. Its background
    // must win over the one of the line.
    EXPECT_EQ(rgb(at(4, 0, 13)), 0xFF0000u) << "the mark over the error line's colour";
    EXPECT_EQ(rgb(at(0, right)), 0xFFFFFFu) << "a rule without background";

    // Text colours: the request line navy, the marked word yellow.
    const auto inks = [&](int line, int fromColumn, int toColumn) {
        const QPoint a = at(line, 0, fromColumn), b = at(line, 0, toColumn);
        const QRect caret = editor->cursorRect(QTextCursor(document->findBlockByNumber(line)));
        std::vector<QRgb> found;
        for (int y = a.y(); y < a.y() + caret.height() - 2; ++y)
            for (int x = a.x(); x < b.x() - 2; ++x) found.push_back(image.pixelColor(x, y).rgb() & 0xFFFFFF);
        return found;
    };
    // Looks for the exact colour. Smoothed glyph edges are blends, so one fully covered pixel is
    // enough to prove the ink.
    const auto has = [](const std::vector<QRgb>& pixels, QRgb color) {
        return std::find(pixels.begin(), pixels.end(), color) != pixels.end();
    };
    EXPECT_TRUE(has(inks(0, 2, 5), 0x000080u)) << "navy request line";
    EXPECT_TRUE(has(inks(2, 1, 11), 0xFFFF00u)) << "yellow word";
    // The mark's background has to cover the word without gaps, so the scan across all ten letters
    // must meet no white.
    EXPECT_FALSE(has(inks(2, 1, 11), 0xFFFFFFu)) << "no window colour behind the word";
}

TEST(PlusMemoDrawing, PlainMemoCarriesNoColouring) {
    QWidget window;
    window.resize(300, 150);
    auto* plain = new TPlusMemo(&window);
    plain->Loaded();
    // Both lines would be coloured in a log memo, so a stray highlighter would show in the
    // picture.
    plain->SetText("xx error> y\n> navy?");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bvtest::SaveScreenshot(plain, "plain_memo");
    // A highlighter built on a document becomes its child, which makes this lookup enough to tell
    // whether one is attached.
    EXPECT_EQ(plain->GetEditor()->document()->findChild<QSyntaxHighlighter*>(), nullptr);
    const QImage image = plain->grab().toImage();
    QPlainTextEdit* editor = plain->GetEditor();
    const QRect line = editor->cursorRect(QTextCursor(editor->document()->firstBlock()));
    const QPoint rightEnd =
        editor->viewport()->mapTo(plain, QPoint(editor->viewport()->width() - 1, line.center().y()));
    EXPECT_EQ(image.pixelColor(rightEnd).rgb() & 0xFFFFFF, 0xFFFFFFu);

    // Turned on later, the log colours attach and show at once.
    TPlusMemo log;
    log.Loaded();
    log.Setaaa_HighlightLog(true);
    EXPECT_NE(log.GetEditor()->document()->findChild<QSyntaxHighlighter*>(), nullptr);
    // The highlighter must be gone from the document when the call returns, since no events are
    // processed before the check.
    log.Setaaa_HighlightLog(false);
    EXPECT_EQ(log.GetEditor()->document()->findChild<QSyntaxHighlighter*>(), nullptr);
}

TEST(PlusMemoEditor, SetupAndKeys) {
    QWidget window;
    // The line edits before and after the memo give the Tab key somewhere to move the focus.
    auto* before = new QLineEdit(&window);
    auto* memo = new TPlusMemo(&window);
    auto* after = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(memo);
    layout->addWidget(after);
    // The memo's own default size, read before the window is shown and the layout resizes it.
    EXPECT_EQ(memo->size(), QSize(300, 150));
    EXPECT_FALSE(memo->Focused());
    EXPECT_FALSE(memo->CanFocus());
    // Set while there is no editor yet, so the memo has to keep the colour and apply it in Loaded.
    // The value 0xE0FFFF is blue E0, green FF, red FF, hence the QColor expected further down.
    memo->SetColor(0xE0FFFF);
    memo->Loaded();
    memo->SetText("hello world\tx");
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window; without it the focus checks below would fail for
    // reasons outside the memo.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bvtest::SaveScreenshot(&window, "memo_in_form");

    QPlainTextEdit* editor = memo->GetEditor();
    EXPECT_EQ(editor->font().pointSize(), 10);
    // The memo needs every glyph as wide as every other (columns line up);
    // whether Qt flags the font as fixed-pitch depends on the installed font.
    const QFontMetricsF glyphs(editor->font());
    for (const QChar c : QStringLiteral("iWm.0_| "))
        EXPECT_DOUBLE_EQ(glyphs.horizontalAdvance(c), glyphs.horizontalAdvance('x')) << QString(c).toStdString();
    // A tab is as wide as one blank, so a tab character takes one column like any other character.
    EXPECT_EQ(editor->tabStopDistance(), QFontMetricsF(editor->font()).horizontalAdvance(' '));
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(editor->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE0));

    ASSERT_TRUE(memo->CanFocus());
    memo->SetFocus();
    EXPECT_TRUE(memo->Focused());
    QTextCursor caret = editor->textCursor();
    // Puts the caret after "he", in the middle of a word.
    caret.setPosition(2);
    editor->setTextCursor(caret);
    // The first key press deletes up to the end of the word and keeps the blank; the second takes
    // the blank.
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(memo->GetText(), "he world\tx");
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(memo->GetText(), "heworld\tx");
    // Tab must leave the memo for the next widget and insert nothing.
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(memo->GetText(), "heworld\tx");
    EXPECT_TRUE(after->hasFocus());

    memo->SetReadOnly(true);
    EXPECT_TRUE(editor->isReadOnly());
    // The Tab above moved the focus away, so it is brought back before keys are sent again.
    memo->SetFocus();
    // Read-only has to stop the word deletion as well as plain typing.
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_A);
    EXPECT_EQ(memo->GetText(), "heworld\tx");
}

TEST(PlusMemoMenu, CaptionsAndEditCommands) {
    TPlusMemo memo;
    EXPECT_STREQ(memo.metaObject()->className(), "TPlusMemo");
    // Fetched by name through Qt's property system, as code that knows just a QObject would do it.
    // The cast gives null if the property is absent or holds something else.
    QMenu* menu = qobject_cast<QMenu*>(memo.property("PopupMenu").value<QObject*>());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, memo.PopupMenu());
    std::vector<std::string> captions;
    for (QAction* item : menu->actions()) {
        captions.push_back(item->isSeparator() ? "-" : item->text().toStdString());
        EXPECT_TRUE(item->shortcut().isEmpty()) << captions.back();
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"Undo", "-", "Cut", "Copy", "Paste", "-", "Select all", "-",
                                                  "Alternative Editor...", "Alternative Editor (selected line)..."}));

    memo.Loaded();
    memo.SetText("alpha");
    // Triggers items by caption. A caption that matches no item does nothing, and the text checks
    // afterwards would then fail.
    const auto run = [&](const char* caption) {
        for (QAction* item : menu->actions())
            if (item->text() == caption) item->trigger();
    };
    run("Select all");
    run("Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
    // The selection made before Copy still stands, so Cut empties the memo and leaves "alpha" on
    // the clipboard for both pastes.
    run("Cut");
    EXPECT_EQ(memo.GetText(), "");
    run("Paste");
    run("Paste");
    EXPECT_EQ(memo.GetText(), "alphaalpha");
    // Each Paste is an undo step of its own, so one Undo takes back the second and leaves the
    // first.
    run("Undo");
    EXPECT_EQ(memo.GetText(), "alpha");
}

}  // namespace

// The QApplication has to exist before any test builds a widget, and it outlives them all because
// the tests run inside this function.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
