// Caption HTML is laid out word by word: sizes, line breaks, links and
// colours follow from the canvas's own measurements of the words.

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "diagnostics/trace_desktop.h"
#include "foundation/default_font.h"
#include "foundation/dpi_scaling.h"
#include "foundation/simple_html.h"
#include "support/screenshots.h"

namespace {

// A font unlike the default one, so the default-font wrapper shows.
TFont TestFont() { return TFont{"Liberation Serif", 12, 0, clBlack}; }
TFont DefaultFont() { return TFont{GetDefaultFontName(), GetDefaultFontSize(), 0, clBlack}; }
TFont Styled(TFont font, TFontStyles style) {
    font.Style = style;
    return font;
}

class SimpleHtml : public ::testing::Test {
protected:
    SimpleHtml() : image_(400, 240, QImage::Format_ARGB32) { image_.fill(Qt::white); }

    // Width and height of a text in a font, on the device drawn on.
    int W(const std::string& text, const TFont& font) const {
        TCanvas m = TCanvas::Measuring(&image_);
        m.Font = font;
        return m.TextWidth(text);
    }
    int H(const TFont& font) const {
        TCanvas m = TCanvas::Measuring(&image_);
        m.Font = font;
        return m.TextHeight("Pp");
    }

    // Measures with the test font (the canvas is discarded afterwards).
    TMyDrawHtmlInfo Measure(const std::string& text, const TRect& rect, int margin = 0, QPoint mouse = {},
                            bool wordWrap = true) {
        TCanvas canvas = TCanvas::Measuring(&image_);
        canvas.Font = TestFont();
        TMyDrawHtmlInfo info;
        info.Link = "stale";
        DrawSimpleHtml(info, canvas, rect, text, wordWrap, mouse, margin, false);
        return info;
    }
    int Bottom(int margin) const { return std::max(ScaleForDpi(4), margin); }

    QImage image_;
};

TEST_F(SimpleHtml, PlainWordsUseTheDefaultFontAndTagsTheCanvasFont) {
    const TFont def = DefaultFont();
    const TFont test = TestFont();
    ASSERT_NE(W("Hello world", def), W("Hello world", test));
    struct Case {
        std::string text;
        int width;       // without rectangle left and margin
        int lines;       // text lines above the last one
        int nameHeight;  // the last tag name's height in the font at the end
    };
    const int tagged = H(test);
    const int untagged = 0;
    const Case cases[] = {
        {"Hello world", W("Hello ", def) + W("world", def), 0, tagged},
        {"<b>Hello</b>", W("Hello", Styled(test, fsBold)), 0, tagged},
        {"<B>Hello</b>", W("Hello", Styled(test, fsBold)), 0, tagged},
        // CR and LF are deleted, not turned into blanks.
        {"one\r\ntwo", W("onetwo", def), 0, tagged},
        {"one<br>two", std::max(W("one", def), W("two", def)), 1, tagged},
        // Unknown tags and openers without their blank are text.
        {"<p>x", W("<p>x", test), 0, untagged},
        {"<br/>x", W("<br/>x", test), 0, untagged},
        {"<a>x", W("<a>x", test), 0, untagged},
        // An escaped tag is text, in the default font as it starts with "&".
        {"&lt;b&gt;x", W("<b>x", def), 0, tagged},
        // A named reference is a character; a numeric one within the last
        // eight bytes of its word stays as written.
        {"&bull;", W("\xE2\x80\xA2", def), 0, tagged},
        {"&#8226;", W("&#8226;", def), 0, tagged},
        {"<b><li>x</b>", W("\xE2\x80\xA2 ", Styled(test, fsBold)) + W("x", Styled(test, fsBold)), 0, tagged},
        // A closing tag restores the state on top, whoever saved it.
        {"<b><i>x</b>y</i>z", W("x", Styled(test, fsBold | fsItalic)) + W("y", Styled(test, fsBold)) + W("z", test), 0,
         tagged},
        {"<font face=\"Liberation Sans\" size=\"20\">x</font>y",
         W("x", {"Liberation Sans", 20, 0, clBlack}) + W("y", test), 0, tagged},
        // A size without digits changes nothing.
        {"<font size=\"big\">x</font>", W("x", test), 0, tagged},
        // ">" ends a tag inside quotes; the rest is text.
        {"<font face=\"Liberation Sans>x", W("x", {"Liberation Sans", 12, 0, clBlack}), 0,
         H({"Liberation Sans", 12, 0, clBlack})},
    };
    for (const Case& c : cases) {
        for (int margin : {0, 3}) {
            const TMyDrawHtmlInfo info = Measure(c.text, Rect(10, 5, 390, 200), margin);
            EXPECT_EQ(info.Width, 10 + margin + c.width) << c.text;
            EXPECT_EQ(info.Height, margin + c.lines * H(def) + c.nameHeight + Bottom(margin)) << c.text;
            EXPECT_EQ(info.Link, "") << c.text;
        }
    }
}

TEST_F(SimpleHtml, FontSizesOutsideOneToFiveHundredPointsAreIgnored) {
    // Measured from the default font, the plain text's own wrapper.
    const auto measure = [this](const std::string& text) {
        TCanvas canvas = TCanvas::Measuring(&image_);
        canvas.Font = DefaultFont();
        TMyDrawHtmlInfo info;
        DrawSimpleHtml(info, canvas, Rect(0, 0, 390, 200), text, false, {}, 2, false);
        return info;
    };
    struct Form {
        std::string tagged;  // behind the font tag
        std::string plain;   // the same text without it
    };
    // Left open, the tag's font measures the end; closed after a break, the
    // first line.
    const Form forms[] = {{"Hello world", "Hello world"}, {"Hello<br>world</font>", "Hello<br>world"}};
    const auto font = [](const std::string& size, const Form& form) {
        return "<font size=" + size + ">" + form.tagged;
    };
    for (const Form& form : forms) {
        const TMyDrawHtmlInfo plain = measure(form.plain);
        for (const char* size : {"16000", "44555", "-5", "0", "501", "99999999999", "\"big\""}) {
            const TMyDrawHtmlInfo info = measure(font(size, form));
            EXPECT_EQ(info.Width, plain.Width) << font(size, form);
            EXPECT_EQ(info.Height, plain.Height) << font(size, form);
        }
        const TMyDrawHtmlInfo largest = measure(font("500", form));
        const TMyDrawHtmlInfo ten = measure(font("10", form));
        EXPECT_GT(largest.Height, ten.Height) << font("500", form);
        EXPECT_GT(largest.Width, ten.Width) << font("500", form);
        EXPECT_GT(ten.Height, 0) << font("10", form);
    }
    EXPECT_EQ(measure(font("500", forms[0])).Height, 2 + H({DefaultFont().Name, 500, 0, clBlack}) + Bottom(2));
    EXPECT_EQ(measure(font("1", forms[0])).Height, 2 + H({DefaultFont().Name, 1, 0, clBlack}) + Bottom(2));
}

TEST_F(SimpleHtml, AHugeCanvasFontMeasuresNoNegativeExtent) {
    // The caller's starting font is used as it is; metrics that overflow
    // still measure no negative extent.
    TCanvas canvas = TCanvas::Measuring(&image_);
    canvas.Font = {DefaultFont().Name, 16000, 0, clBlack};
    TMyDrawHtmlInfo info;
    DrawSimpleHtml(info, canvas, Rect(0, 0, 390, 200), "<b>Hello</b><br>world", true, {}, 2, false);
    EXPECT_GE(info.Width, 0);
    EXPECT_GE(info.Height, 0);
}

TEST_F(SimpleHtml, EmptyTextNeedsTheMarginAndTheHeightOfTheWrapper) {
    const TMyDrawHtmlInfo info = Measure("", Rect(7, 5, 100, 50));
    EXPECT_EQ(info.Width, 7);
    EXPECT_EQ(info.Height, H(TestFont()) + ScaleForDpi(4));
    // The margin counts above the text and below it.
    const TMyDrawHtmlInfo withMargin = Measure("", Rect(7, 5, 100, 50), 9);
    EXPECT_EQ(withMargin.Width, 7 + 9);
    EXPECT_EQ(withMargin.Height, 9 + H(TestFont()) + 9);
}

TEST_F(SimpleHtml, LineBreaksOnAnEmptyLineAdvanceByTheTextHeight) {
    const TFont test = TestFont();
    // The first line's words set its height; empty lines take "Pp".
    const TMyDrawHtmlInfo twoEmpty = Measure("<b><br><br>x</b>", Rect(0, 0, 300, 100));
    EXPECT_EQ(twoEmpty.Height, 2 * H(Styled(test, fsBold)) + H(test) + ScaleForDpi(4));
    const TMyDrawHtmlInfo big = Measure("<font size=\"30\">X</font><br><br>x", Rect(0, 0, 300, 100));
    EXPECT_EQ(big.Height, H({test.Name, 30, 0, clBlack}) + H(test) + H(test) + ScaleForDpi(4));
    // An unclosed font tag measures the last name in its own font.
    const TMyDrawHtmlInfo unclosed = Measure("<font size=\"30\">x", Rect(0, 0, 300, 100));
    EXPECT_EQ(unclosed.Height, H({test.Name, 30, 0, clBlack}) + ScaleForDpi(4));
}

TEST_F(SimpleHtml, TextHeightIsTheLinesWithoutTheMargins) {
    const TFont test = TestFont();
    const int h = H(test);
    const int big = H({test.Name, 30, 0, clBlack});
    const int narrow = W("aaa ", test);
    struct Case {
        const char* text;
        int margin;
        int right;  // of a rectangle from x = 0; its height is never used
        int textHeight;
    };
    const Case cases[] = {
        {"<b></b>one line", 0, 300, h},
        {"<b></b>one line", 7, 300, h},
        // The tallest word sets its line's height.
        {"<b></b>small <font size=\"30\">BIG</font> small", 3, 300, big},
        {"<b></b>first<br>second", 2, 300, 2 * h},
        // A break at the end leaves an empty line that adds nothing.
        {"<b></b>first<br>", 2, 300, h},
        // Wrapped lines count.
        {"<b></b>aaa bbb", 2, 2 * 2 + narrow, 2 * h},
    };
    for (const Case& c : cases) {
        const TMyDrawHtmlInfo info = Measure(c.text, Rect(0, 11, c.right, 12), c.margin);
        EXPECT_EQ(info.TextHeight, c.textHeight) << c.text << " margin " << c.margin;
    }
}

TEST_F(SimpleHtml, WordWrapMovesWordsDropsBlanksAndLetsLongWordsOverflow) {
    const TFont test = TestFont();
    const int h = H(test);
    const int m = 2;
    // Room for "aaa " exactly.
    const TRect narrow = Rect(10, 0, 10 + 2 * m + W("aaa ", test), 100);
    const TMyDrawHtmlInfo two = Measure("<b></b>aaa bbbbbbbbb", narrow, m);
    EXPECT_EQ(two.Height, m + h + h + Bottom(m));
    EXPECT_EQ(two.Width, 10 + m + W("bbbbbbbbb", test));
    // The second blank does not fit and is dropped: "b..." starts the line.
    const TMyDrawHtmlInfo blanks = Measure("<b></b>aaa  bbbbbbbbb", narrow, m);
    EXPECT_EQ(blanks.Height, two.Height);
    EXPECT_EQ(blanks.Width, two.Width);
    // A word wider than the line stands alone on its line, overflowing.
    const TMyDrawHtmlInfo wide = Measure("<b></b>a wwwwwwwwwwww b", narrow, m);
    EXPECT_EQ(wide.Height, m + 3 * h + Bottom(m));
    EXPECT_EQ(wide.Width, 10 + m + W("wwwwwwwwwwww ", test));
    // Without word wrap everything stays on one line.
    const TMyDrawHtmlInfo unwrapped = Measure("<b></b>aaa bbbbbbbbb", narrow, m, {}, false);
    EXPECT_EQ(unwrapped.Height, m + h + Bottom(m));
    EXPECT_EQ(unwrapped.Width, 10 + m + W("aaa bbbbbbbbb", test));
    // Lines may break after a slash.
    const TMyDrawHtmlInfo url = Measure("<b></b>aaa/bbbbbbbbb", narrow, m);
    EXPECT_EQ(url.Height, m + h + h + Bottom(m));
}

TEST_F(SimpleHtml, LinksAreHitOnEverySegmentAndNowhereElse) {
    const TFont link = Styled(TFont{"Liberation Serif", 12, 0, clBlack}, fsUnderline);
    const TFont test = TestFont();
    const int h = H(test);
    const std::string text = "<b></b>go <A HREF=\"http://x.test/\">aaa bbb</A> ccc ddd";
    const int go = W("go ", test);
    const int aaa = W("aaa ", link);
    const int bbb = W("bbb", link);
    // One line: "go aaa bbb ccc ddd".
    struct Case {
        QPoint mouse;
        std::string link;
    };
    const Case oneLine[] = {
        {{go, 0}, "http://x.test/"},  // left edge inside
        {{go + aaa + bbb - 1, h - 1}, "http://x.test/"},
        {{go - 1, 2}, ""},              // before the link
        {{go + aaa + bbb, 2}, ""},      // right edge outside
        {{go + 2, h}, ""},              // bottom edge outside
        {{go + aaa + bbb + 5, 2}, ""},  // "ccc"
    };
    for (const Case& c : oneLine)
        EXPECT_EQ(Measure(text, Rect(20, 10, 390, 200), 0, c.mouse).Link, c.link) << c.mouse.x() << "," << c.mouse.y();

    // One word per line: the link has a segment on lines 2 and 3; "ccc"
    // and "ddd" behind "</a>" hit nothing.
    const TRect narrow = Rect(20, 10, 20 + std::max({go, aaa, bbb, W("ccc ", test)}), 200);
    const Case wrapped[] = {
        {{0, 2}, ""},         {{1, h + 2}, "http://x.test/"}, {{1, 2 * h + 2}, "http://x.test/"},
        {{1, 3 * h + 2}, ""}, {{1, 4 * h + 2}, ""},
    };
    for (const Case& c : wrapped)
        EXPECT_EQ(Measure(text, narrow, 0, c.mouse).Link, c.link) << c.mouse.x() << "," << c.mouse.y();

    // Two links side by side: the shared edge belongs to the second.
    const std::string pair = "<a href=\"u\">aa</a><a href=v>bb</a>";
    EXPECT_EQ(Measure(pair, Rect(0, 0, 300, 100), 0, {W("aa", link) - 1, 1}).Link, "u");
    EXPECT_EQ(Measure(pair, Rect(0, 0, 300, 100), 0, {W("aa", link), 1}).Link, "v");
}

TEST_F(SimpleHtml, DrawingPaintsButNeverReportsALink) {
    const std::string text = "<a href=\"u\">link</a>";
    TMyDrawHtmlInfo info;
    {
        TCanvas canvas(&image_);
        canvas.Font = TestFont();
        DrawSimpleHtml(info, canvas, Rect(0, 0, 300, 100), text, true, {2, 2}, 0, true);
        EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsSolid);
    }
    EXPECT_EQ(info.Link, "");
    EXPECT_EQ(info.Width, Measure(text, Rect(0, 0, 300, 100)).Width);
    bool blue = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < info.Width; ++x) blue = blue || image_.pixel(x, y) == qRgb(0, 0, 255);
    EXPECT_TRUE(blue);
    bvtest::SaveScreenshot(image_, "link");
}

// The colours of the pixels inside the rectangle.
std::set<QRgb> ColoursIn(const QImage& image, const QRect& r) {
    std::set<QRgb> colours;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

TEST_F(SimpleHtml, FontColoursAndBackgrounds) {
    const TFont big{"DejaVu Sans", 28, fsBold, clBlack};
    const std::string red = "<font color=\"#ff0000\">IH</font>";
    const std::string named = "<font color=\"red\">IH</font>";
    const std::string green = "<background color=\"#00FF00\">IH </background>IH";
    const int row = H(big) + 4;
    TColor brushAfter = clNone;
    {
        TCanvas canvas(&image_);
        canvas.Font = big;
        canvas.Brush.Color = clYellow;
        TMyDrawHtmlInfo info;
        DrawSimpleHtml(info, canvas, Rect(0, 0, 400, 80), red, true, {}, 0, true);
        DrawSimpleHtml(info, canvas, Rect(0, row, 400, 160), named, true, {}, 0, true);
        DrawSimpleHtml(info, canvas, Rect(0, 2 * row, 400, 240), green, true, {}, 0, true);
        brushAfter = canvas.Brush.Color;
        EXPECT_EQ(canvas.Font, big);
    }
    bvtest::SaveScreenshot(image_, "colours");
    const int ih = W("IH", big);
    EXPECT_TRUE(ColoursIn(image_, QRect(0, 0, ih, row)).count(qRgb(255, 0, 0)));
    const std::set<QRgb> namedColours = ColoursIn(image_, QRect(0, row, ih, row));
    EXPECT_TRUE(namedColours.count(qRgb(0, 0, 0)));
    for (QRgb c : namedColours) EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << std::hex << c;
    // The words inside the background stand on it, those behind do not.
    const std::set<QRgb> inside = ColoursIn(image_, QRect(0, 2 * row, W("IH ", big), H(big)));
    EXPECT_TRUE(inside.count(qRgb(0, 255, 0)));
    EXPECT_FALSE(inside.count(qRgb(255, 255, 255)));
    const std::set<QRgb> behind = ColoursIn(image_, QRect(W("IH ", big), 2 * row, ih, H(big)));
    EXPECT_FALSE(behind.count(qRgb(0, 255, 0)));
    EXPECT_TRUE(behind.count(qRgb(255, 255, 255)));
    EXPECT_EQ(brushAfter, clYellow);
}

TEST_F(SimpleHtml, WordsSitOnTheBottomOfTheirLine) {
    const TFont small{"DejaVu Sans", 10, 0, clBlack};
    const TFont big{"DejaVu Sans", 26, 0, clBlack};
    const std::string text = "<font size=\"26\">Big </font>x";
    TMyDrawHtmlInfo info;
    {
        TCanvas canvas(&image_);
        canvas.Font = small;
        DrawSimpleHtml(info, canvas, Rect(4, 6, 400, 200), text, true, {}, 2, true);
    }
    QImage expected(image_.size(), QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        TCanvas canvas(&expected);
        canvas.Font = big;
        canvas.TextOut(6, 8, "Big ");
        canvas.Font = small;
        canvas.TextOut(6 + W("Big ", big), 8 + H(big) - H(small), "x");
    }
    bvtest::SaveScreenshot(image_, "bottom_aligned");
    EXPECT_EQ(image_, expected);
}

TEST_F(SimpleHtml, UnclosedTagsLeaveTheCanvasFontChanged) {
    struct Case {
        std::string text;
        TFontStyles style;
    };
    const Case cases[] = {
        {"<b>x", fsBold},
        {"<b>x</b>", 0},
        {"<b><i>x</i>", fsBold},
        {"<u>x</u></b>", 0},  // a closing tag without a saved state changes nothing
        {"<a href=\"u\">x", fsUnderline},
    };
    for (const Case& c : cases) {
        TCanvas canvas = TCanvas::Measuring(&image_);
        canvas.Font = TestFont();
        TMyDrawHtmlInfo info;
        DrawSimpleHtml(info, canvas, Rect(0, 0, 200, 100), c.text, true, {}, 0, false);
        EXPECT_EQ(canvas.Font.Style, c.style) << c.text;
        EXPECT_EQ(canvas.Brush.Style, TBrushStyle::bsSolid) << c.text;
    }
}

TEST_F(SimpleHtml, GridFormMeasuresWrapsAndSkipsLinkTests) {
    const std::string text = "<b></b>aaa <a href=\"u\">bbb</a>";
    const TFont test = TestFont();
    const TRect narrow = Rect(0, 0, 2 * 3 + W("aaa ", test), 100);
    TCanvas canvas = TCanvas::Measuring(&image_);
    canvas.Font = test;
    const QPoint onLink(4, 3 + H(test) + 2);
    TMyDrawHtmlInfo info;
    DrawSimpleHtml(info, canvas, narrow, text, true, onLink, 3, false, false);
    EXPECT_EQ(info.Link, "u");
    EXPECT_EQ(info.Height, 3 + 2 * H(test) + ScaleForDpi(4));
    DrawSimpleHtml(info, canvas, narrow, text, true, onLink, 3, false, true);
    EXPECT_EQ(info.Link, "");
    // Drawing: pixels appear where the offset puts them.
    TMyDrawHtmlInfo drawn;
    {
        TCanvas painter(&image_);
        painter.Font = test;
        DrawSimpleHtml(drawn, painter, narrow, text, false, onLink, 3, true, false);
    }
    EXPECT_EQ(drawn.Link, "");
    QRect ink;
    for (int y = 0; y < image_.height(); ++y)
        for (int x = 0; x < image_.width(); ++x)
            if (image_.pixel(x, y) != qRgb(255, 255, 255)) ink |= QRect(x, y, 1, 1);
    EXPECT_GE(ink.left(), 3);
    EXPECT_GE(ink.top(), 3);
    EXPECT_GT(ink.bottom(), 3 + H(test));
}

TEST_F(SimpleHtml, MarginsScaleOnlyThroughTheBottomMinimum) {
    SetScreenPixelsPerInchOverride(144);
    const TMyDrawHtmlInfo info = Measure("<b>x</b>", Rect(0, 0, 100, 100), 1);
    SetScreenPixelsPerInchOverride(0);
    EXPECT_EQ(info.Height, 1 + H(TestFont()) + 6);
    EXPECT_EQ(info.Width, 1 + W("x", Styled(TestFont(), fsBold)));
}

// One call of a control's paint: measured on a measuring canvas, then
// drawn on a canvas over a fresh image, with or without a kept layout.
struct TPaintStep {
    const char* what;
    std::string text;
    TFont font;
    TRect rect;
    bool wordWrap;
    int margin;
    QPoint mouse;
    int dpi;
    TColor brush;
};

struct TPaintResult {
    TMyDrawHtmlInfo measured;
    TMyDrawHtmlInfo drawn;
    QImage image;
    TFont measuredFont;
    TBrush measuredBrush;
    TFont drawnFont;
    TBrush drawnBrush;
};

TPaintResult Paint(const TPaintStep& s, TSimpleHtmlKeptLayout* kept) {
    TPaintResult r;
    r.image = QImage(400, 240, QImage::Format_ARGB32);
    r.image.fill(Qt::white);
    r.image.setDotsPerMeterX(qRound(s.dpi / 0.0254));
    r.image.setDotsPerMeterY(qRound(s.dpi / 0.0254));
    const auto call = [&](TMyDrawHtmlInfo& info, TCanvas& canvas, bool draw) {
        canvas.Font = s.font;
        canvas.Brush.Color = s.brush;
        if (kept != nullptr)
            DrawSimpleHtml(info, canvas, s.rect, s.text, s.wordWrap, s.mouse, s.margin, draw, *kept);
        else
            DrawSimpleHtml(info, canvas, s.rect, s.text, s.wordWrap, s.mouse, s.margin, draw);
    };
    TCanvas measuring = TCanvas::Measuring(&r.image);
    call(r.measured, measuring, false);
    r.measuredFont = measuring.Font;
    r.measuredBrush = measuring.Brush;
    TCanvas canvas(&r.image);
    call(r.drawn, canvas, true);
    r.drawnFont = canvas.Font;
    r.drawnBrush = canvas.Brush;
    return r;
}

void ExpectSameInfo(const TMyDrawHtmlInfo& a, const TMyDrawHtmlInfo& b, const std::string& what) {
    EXPECT_EQ(a.Link, b.Link) << what;
    EXPECT_EQ(a.Width, b.Width) << what;
    EXPECT_EQ(a.Height, b.Height) << what;
    EXPECT_EQ(a.TextHeight, b.TextHeight) << what;
}

void ExpectSameBrush(const TBrush& a, const TBrush& b, const std::string& what) {
    EXPECT_EQ(a.Color, b.Color) << what;
    EXPECT_EQ(a.Style, b.Style) << what;
}

TEST_F(SimpleHtml, AKeptLayoutAnswersAsAFreshCallWhateverInputChanges) {
    const TFont test = TestFont();
    const TFont big{"Liberation Serif", 14, 0, clBlack};
    const TFont red{"Liberation Serif", 12, 0, clRed};
    const TFont bold = Styled(test, fsBold);
    const std::string linked = "<a href=\"u1\">link words</a> then <b>plain</b> words that wrap onto more lines";
    const std::string nested = "<background color=\"#00ff00\"><b>x </background>left open";
    const std::string closed = "<background color=\"#00ff00\">x </background>closed";
    // One kept layout through every step, in this order: each step changes
    // one input of the step before, or none.
    // clang-format off
    const TPaintStep steps[] = {
        {"first", linked, test, Rect(0, 0, 200, 240), true, 2, {3, 3}, 96, clWhite},
        {"the same again", linked, test, Rect(0, 0, 200, 240), true, 2, {3, 3}, 96, clWhite},
        {"the mouse off the link", linked, test, Rect(0, 0, 200, 240), true, 2, {195, 3}, 96, clWhite},
        {"the rectangle moved", linked, test, Rect(30, 20, 230, 240), true, 2, {3, 3}, 96, clWhite},
        {"a narrower rectangle", linked, test, Rect(30, 20, 130, 240), true, 2, {3, 3}, 96, clWhite},
        {"no wrap", linked, test, Rect(30, 20, 130, 240), false, 2, {3, 3}, 96, clWhite},
        {"no wrap, another width", linked, test, Rect(0, 0, 60, 240), false, 2, {3, 3}, 96, clWhite},
        {"another margin", linked, test, Rect(0, 0, 200, 240), true, 5, {3, 3}, 96, clWhite},
        {"a larger font", linked, big, Rect(0, 0, 200, 240), true, 5, {3, 3}, 96, clWhite},
        {"a font colour", linked, red, Rect(0, 0, 200, 240), true, 5, {3, 3}, 96, clWhite},
        {"a font style", linked, bold, Rect(0, 0, 200, 240), true, 5, {3, 3}, 96, clWhite},
        {"144 dpi", linked, bold, Rect(0, 0, 200, 240), true, 5, {3, 3}, 144, clWhite},
        {"96 dpi again", linked, bold, Rect(0, 0, 200, 240), true, 5, {3, 3}, 96, clWhite},
        {"plain words", "plain words in the default font", test, Rect(0, 0, 200, 240), true, 2, {}, 96, clWhite},
        {"a nested background", nested, test, Rect(0, 0, 200, 240), true, 2, {}, 96, clYellow},
        {"it under another brush", nested, test, Rect(0, 0, 200, 240), true, 2, {}, 96, clAqua},
        {"a closed background", closed, test, Rect(0, 0, 200, 240), true, 2, {}, 96, clAqua},
        {"it under another brush", closed, test, Rect(0, 0, 200, 240), true, 2, {}, 96, clFuchsia},
    };
    // clang-format on
    TSimpleHtmlKeptLayout kept;
    for (const TPaintStep& step : steps) {
        const TPaintResult fresh = Paint(step, nullptr);
        const TPaintResult reused = Paint(step, &kept);
        ExpectSameInfo(reused.measured, fresh.measured, std::string(step.what) + ", measured");
        ExpectSameInfo(reused.drawn, fresh.drawn, std::string(step.what) + ", drawn");
        EXPECT_TRUE(reused.image == fresh.image) << step.what;
        EXPECT_EQ(reused.measuredFont, fresh.measuredFont) << step.what;
        EXPECT_EQ(reused.drawnFont, fresh.drawnFont) << step.what;
        ExpectSameBrush(reused.measuredBrush, fresh.measuredBrush, step.what);
        ExpectSameBrush(reused.drawnBrush, fresh.drawnBrush, step.what);
    }
    bvtest::SaveScreenshot(Paint(steps[0], &kept).image, "kept_layout");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
