// Text in rectangles with the system text flags, caption widths without
// accelerator marks and one-pixel outlines. Expected widths come from the
// canvas's own metrics, never from fixed pixel counts.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPainter>

#include <functional>

#include "foundation/text_drawing.h"
#include "support/image_checks.h"
#include "support/screenshots.h"

namespace {

using bvtest::InkBounds;
using bvtest::WhiteImage;

// A single "&" is dropped, also at the end of the text, while a doubled one keeps both characters
// in the measured width. "&Fish && &Chips&" is therefore as wide as "Fish && Chips".
TEST(TextDrawing, CaptionWidthDropsSingleAccelerators) {
    const TCanvas canvas = TCanvas::Measuring();
    EXPECT_EQ(GetCaptionTextWidth(canvas, "&Open"), canvas.TextWidth("Open"));
    EXPECT_EQ(GetCaptionTextWidth(canvas, "Save && Exit"), canvas.TextWidth("Save && Exit"));
    // Guards the check above it: if one and two ampersands had the same width in this font, that
    // check could not tell them apart.
    EXPECT_NE(canvas.TextWidth("Save && Exit"), canvas.TextWidth("Save & Exit"));
    EXPECT_EQ(GetCaptionTextWidth(canvas, "&Fish && &Chips&"), canvas.TextWidth("Fish && Chips"));
    EXPECT_EQ(GetCaptionTextWidth(canvas, ""), 0);
}

TEST(TextDrawing, WordEllipsisCutsAfterTheLastWholeWord) {
    const TCanvas canvas = TCanvas::Measuring();
    // The limits are widths of real texts, so each row sits exactly on the edge between fitting
    // and not fitting, whatever font is in use.
    auto w = [&](const char* s) { return canvas.TextWidth(s); };
    const std::string text = "Check all the links";
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    // A text as wide as the limit still fits; one pixel less drops the last word. The ellipsis
    // counts towards the width and follows the word without a blank, so "Two  blanks" becomes
    // "Two..." with both blanks gone.
    const Case cases[] = {
        {text, w("Check all the links"), "Check all the links"},
        {text, w("Check all the links") - 1, "Check all the..."},
        {text, w("Check all the..."), "Check all the..."},
        {text, w("Check all the...") - 1, "Check all..."},
        {text, w("Check..."), "Check..."},
        // A lone first word is cut at a character.
        {text, w("Check...") - 1, "Chec..."},
        {text, w("Ch..."), "Ch..."},
        {"Supercalifragilistic", w("Supercal..."), "Supercal..."},
        {"Two  blanks", w("Two  bl"), "Two..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElideAtWord(canvas, c.text, c.width), c.expected) << c.text << " in " << c.width;
}

TEST(TextDrawing, CalcRectMeasuresTheTextAsDrawn) {
    const TCanvas canvas = TCanvas::Measuring();
    const int h = canvas.TextHeight("Xp");
    // Tab stops lie eight average character widths apart. The "a" ends before the first stop, so
    // the "b" after the tab starts exactly there.
    const int tab = 8 * canvas.Metrics().averageCharWidth();
    struct Case {
        std::string text;
        unsigned flags;
        int width;  // of the rectangle going in
        int expectedWidth;
        int lines;
    };
    // A doubled "&" is measured as one character unless DT_NOPREFIX is set. The wrap limit equals
    // the width of "one two", so "three" moves to a second line. A single word wider than the
    // rectangle is not broken; the rectangle grows to hold it. CRLF and a lone LF each count as
    // one break.
    const Case cases[] = {
        {"&Open", DT_SINGLELINE, 500, canvas.TextWidth("Open"), 1},
        {"Save && Exit", DT_SINGLELINE, 500, canvas.TextWidth("Save & Exit"), 1},
        {"Save && Exit", DT_SINGLELINE | DT_NOPREFIX, 500, canvas.TextWidth("Save && Exit"), 1},
        {"one two three", DT_WORDBREAK, canvas.TextWidth("one two"), canvas.TextWidth("one two"), 2},
        {"Supercalifragilistic", DT_WORDBREAK, 10, canvas.TextWidth("Supercalifragilistic"), 1},
        {"a\r\nbb\nccc", 0, 500, canvas.TextWidth("ccc"), 3},
        {"a\tb", DT_SINGLELINE | DT_EXPANDTABS, 500, tab + canvas.TextWidth("b"), 1},
    };
    TCanvas measuring = TCanvas::Measuring();
    for (const Case& c : cases) {
        // The height of 3 going in is too small on purpose, since the call has to replace it.
        TRect r = Bounds(7, 5, c.width, 3);
        const int height = DrawTextOnCanvas(measuring, c.text, r, c.flags | DT_CALCRECT);
        EXPECT_EQ(height, c.lines * h) << c.text;
        // Only width and height change; the corner at 7, 5 must stay where it was.
        EXPECT_EQ(r, Bounds(7, 5, c.expectedWidth, c.lines * h)) << c.text;
    }
}

TEST(TextDrawing, AmpersandUnderlinesTheNextCharacter) {
    QImage marked = WhiteImage(120, 30);
    QImage plain = WhiteImage(120, 30);
    int underlineY = 0;
    int oWidth = 0;
    {
        // The inner block ends the life of both canvases before the images are saved and compared.
        TCanvas canvas(&marked);
        canvas.Font.Color = clBlack;
        canvas.Brush.Style = TBrushStyle::bsClear;
        TRect r = Bounds(4, 4, 110, 22);
        DrawTextOnCanvas(canvas, "&Open", r, 0);
        // The top of the rectangle plus the ascent is the baseline, and the font's underline
        // offset is added to that.
        underlineY = 4 + canvas.Metrics().ascent() + canvas.Metrics().underlinePos();
        oWidth = canvas.TextWidth("O");
        TCanvas other(&plain);
        other.Font.Color = clBlack;
        other.Brush.Style = TBrushStyle::bsClear;
        DrawTextOnCanvas(other, "Open", r, 0);
    }
    bvtest::SaveScreenshot(marked, "open_underlined");
    // Under the O the row is solid; after it the two pictures are the same.
    for (int x = 4; x < 4 + oWidth; ++x) EXPECT_EQ(marked.pixel(x, underlineY), qRgb(0, 0, 0)) << x;
    // From the end of the "O" on, the pictures must match, which shows that the "&" takes up no
    // width and the underline does not run on.
    EXPECT_EQ(marked.copy(4 + oWidth, 0, 100, 30), plain.copy(4 + oWidth, 0, 100, 30));
    EXPECT_NE(marked, plain);

    // Hidden and disabled prefixes draw no underline.
    QImage hidden = WhiteImage(120, 30);
    QImage literal = WhiteImage(120, 30);
    {
        TCanvas canvas(&hidden);
        canvas.Font.Color = clBlack;
        canvas.Brush.Style = TBrushStyle::bsClear;
        TRect r = Bounds(4, 4, 110, 22);
        DrawTextOnCanvas(canvas, "&Open", r, DT_HIDEPREFIX);
        TCanvas other(&literal);
        other.Font.Color = clBlack;
        other.Brush.Style = TBrushStyle::bsClear;
        DrawTextOnCanvas(other, "&Open", r, DT_NOPREFIX);
    }
    // With DT_HIDEPREFIX the "&" disappears but draws no line, so the result equals plain "Open".
    // DT_NOPREFIX draws the "&" itself, which makes the ink wider.
    EXPECT_EQ(hidden, plain);
    EXPECT_GT(InkBounds(literal).width(), InkBounds(plain).width());
}

TEST(TextDrawing, AlignmentPlacesTheFilledExtent) {
    const TCanvas measuring = TCanvas::Measuring();
    const int w = measuring.TextWidth("Align");
    const int h = measuring.TextHeight("Align");
    // The right edge is 10 + 100 = 110 and the bottom edge 6 + 40 = 46, the numbers the expected
    // corners are worked out from.
    const TRect box = Bounds(10, 6, 100, 40);
    struct Case {
        unsigned flags;
        QPoint topLeft;
    };
    const Case cases[] = {
        {DT_SINGLELINE, {10, 6}},
        {DT_SINGLELINE | DT_RIGHT, {110 - w, 6}},
        {DT_SINGLELINE | DT_CENTER, {10 + (100 - w) / 2, 6}},
        {DT_SINGLELINE | DT_VCENTER, {10, 6 + (40 - h) / 2}},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, {110 - w, 46 - h}},
        // Vertical placement applies to single lines only.
        {DT_VCENTER, {10, 6}},
    };
    for (const Case& c : cases) {
        QImage image = WhiteImage(130, 60);
        {
            TCanvas canvas(&image);
            // The brush fills the background of the text, so the coloured area is the full text
            // extent of w by h. The glyphs alone would leave a margin that depends on the font.
            canvas.Brush.Color = clAqua;
            // A fresh copy for each case, because the call takes the rectangle by reference and
            // can change it.
            TRect r = box;
            EXPECT_EQ(DrawTextOnCanvas(canvas, "Align", r, c.flags), h);
        }
        EXPECT_EQ(InkBounds(image), QRect(c.topLeft, QSize(w, h))) << std::hex << c.flags;
    }
}

TEST(TextDrawing, TextIsClippedToTheRectangleUnlessNoClip) {
    const std::string text = "A rather long caption";
    QImage clipped = WhiteImage(200, 30);
    QImage unclipped = WhiteImage(200, 30);
    // The box is only 40 pixels wide, so the caption runs past it and clipping makes a difference.
    const TRect box = Bounds(5, 5, 40, 20);
    {
        TCanvas canvas(&clipped);
        TRect r = box;
        DrawTextOnCanvas(canvas, text, r, DT_SINGLELINE);
        TCanvas other(&unclipped);
        r = box;
        DrawTextOnCanvas(other, text, r, DT_SINGLELINE | DT_NOCLIP);
    }
    EXPECT_TRUE(ToQRect(box).contains(InkBounds(clipped)));
    // Without clipping, the ink has to pass the right edge, which also shows that the text really
    // was too long for the box.
    EXPECT_GT(InkBounds(unclipped).right(), box.Right);
}

TEST(TextDrawing, EllipsisFlagsDrawTheShortenedText) {
    const std::string text = "Check all the links";
    const TCanvas measuring = TCanvas::Measuring();
    // Wide enough for part of "the" but not for the whole text, so both ways of shortening have to
    // act.
    const int width = measuring.TextWidth("Check all th");
    const int h = measuring.TextHeight(text);
    struct Case {
        std::function<void(TCanvas&, TRect&)> draw;
        std::string shown;
    };
    // The first case shortens at a word and the second at a character. The second takes its
    // expected text from the font metrics, since where it cuts depends on the font.
    const Case cases[] = {
        {[&](TCanvas& c, TRect& r) { DrawTextSingleLine(c, text, r); }, "Check all..."},
        {[&](TCanvas& c, TRect& r) { DrawTextOnCanvas(c, text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS); },
         measuring.Metrics().elidedText(QString::fromStdString(text), Qt::ElideRight, width).toStdString()},
    };
    QImage sheet = WhiteImage(width + 10, 2 * (h + 20));
    int row = 0;
    for (const Case& c : cases) {
        QImage drawn = WhiteImage(width + 10, h + 20);
        QImage expected = WhiteImage(width + 10, h + 20);
        {
            TCanvas canvas(&drawn);
            canvas.Brush.Style = TBrushStyle::bsClear;
            TRect r = Bounds(5, 2, width, h + 16);
            c.draw(canvas, r);
            TCanvas other(&expected);
            other.Brush.Style = TBrushStyle::bsClear;
            // The rectangle is 16 pixels taller than the text, so vertical centring puts the text
            // 8 pixels below its top at 2.
            other.TextOut(5, 2 + 8, c.shown);
        }
        EXPECT_EQ(drawn, expected) << c.shown;
        // The sheet has room for exactly two rows, one for each case; another case needs a taller
        // sheet.
        QPainter(&sheet).drawImage(0, row++ * (h + 20), drawn);
    }
    bvtest::SaveScreenshot(sheet, "ellipsis");
}

TEST(TextDrawing, OutlineIncludesTheRightAndBottomEdges) {
    QImage image = WhiteImage(30, 30);
    {
        TCanvas canvas(&image);
        // A wide pen is set first to show that the outline does not depend on it. The call sets
        // its own colour and a width of 1 and leaves both on the canvas, so callers must set the
        // pen again afterwards.
        canvas.Pen.Width = 3;
        DrawRectOutline(canvas, Rect(4, 5, 20, 15), clRed);
        EXPECT_EQ(canvas.Pen.Color, clRed);
        EXPECT_EQ(canvas.Pen.Width, 1);
    }
    bvtest::SaveScreenshot(image, "outline");
    // A QRect made from two points includes both corners, so this expects ink in column 20 and in
    // row 15.
    EXPECT_EQ(InkBounds(image), QRect(QPoint(4, 5), QPoint(20, 15)));
    EXPECT_EQ(image.pixel(20, 15), qRgb(255, 0, 0));
    // A point inside the outline stays white, because the rectangle is not filled.
    EXPECT_EQ(image.pixel(12, 10), qRgb(255, 255, 255));
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts and their metrics need a QGuiApplication, so it is created before the tests run and
    // lives until they have finished.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
