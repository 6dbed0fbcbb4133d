// The viewer's drawing surface: what it paints, the selection by whole word
// pieces and its copy, link clicks against drags, and the selection while
// the page scrolls.

#include "views/wv_inner_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>

#include <string>
#include <vector>

#include "foundation/dpi_scaling.h"
#include "platform/answer_hook.h"
#include "support/image_checks.h"
#include "support/screenshots.h"
#include "web_view_lite_support.h"

using bvtest::ViewerWindow;

namespace {

// The system colour is resolved to plain RGB here, so that it can compare equal to the values
// PixelAt reads from an image.
const TColor kHighlight = ColorToRGB(clHighlight);

TColor PixelAt(const QImage& image, QPoint p) { return QColorToColor(image.pixelColor(p)); }

// How many pixels of the rectangle have the colour.
int CountColor(const QImage& image, const QRect& r, TColor color) {
    int n = 0;
    // QRect's right() and bottom() are the last column and row inside it, hence <=: a rectangle at
    // x 5 and 10 wide runs from 5 to 14. An empty rectangle gives 0.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += PixelAt(image, QPoint(x, y)) == color;
    return n;
}

// The rectangle of the piece around p (a point from ViewerWindow::At).
QRect PieceRect(ViewerWindow& w, QPoint p) {
    // p has to lie on a piece of the visible layout, since the hit's line and block are used as
    // indexes directly. Points from At meet this when the word was found.
    const TWVSelPoint hit = w.inner->HitTestVisible(p.x(), p.y());
    const TWVBlock& b = w.inner->VisibleLayout().GetLine(hit.Line)->Blocks[static_cast<std::size_t>(hit.Block)];
    // The hit's line counts from the top of the view, so the top line of the page plays no part in
    // y. A block's X counts from the left of the page, so the horizontal scroll is taken off it.
    const int y = hit.Line * w.inner->LineHeight() + w.inner->TopMargin();
    return {b.X - w.inner->ScrollX(), y, b.Width, w.inner->LineHeight()};
}

// "alpha<i> beta<i>" on line i.
std::string PairLines(int n) {
    // The number makes each word unique on the page. At compares the whole piece, so "beta1" does
    // not find "beta10".
    std::string html = "<html><body>";
    for (int i = 0; i < n; ++i) html += "alpha" + std::to_string(i) + " beta" + std::to_string(i) + "<br>";
    return html + "</body></html>";
}

// A capture of the boxes the viewer shows.
struct TBoxes {
    // The hook keeps a pointer to this object, so the object has to stay in place while the hook
    // is set. Answering IDOK at once lets the code that asked go on without a user.
    TBoxes() {
        previous = SetAnswerHook([this](const TMessageRequest& r) {
            texts.push_back(r.text);
            return IDOK;
        });
    }
    // Putting the former hook back here, before the members are destroyed, keeps a later box from
    // writing into a dead vector.
    ~TBoxes() { SetAnswerHook(previous); }
    std::vector<std::string> texts;
    TAnswerHook previous;
};

TEST(WebViewLiteSelection, DraggingBetweenTheMiddlesOfTwoWordsSelectsBothWhole) {
    ViewerWindow w;
    w.Load("<p>alpha bravo charlie delta</p>");
    const QColor highlight = ColorToQColor(clHighlight);
    for (bool backwards : {false, true}) {
        // Neither word is covered in full, 0.6 into the first and 0.4 into the second, so copying
        // both whole shows that the selection widens to the pieces it touches.
        const QPoint bravo = w.At("bravo", 0.6);
        const QPoint charlie = w.At("charlie", 0.4);
        if (backwards)
            w.Drag(charlie, bravo);
        else
            w.Drag(bravo, charlie);
        EXPECT_TRUE(w.inner->HasSelection());
        // The text comes out in page order for both directions of the drag.
        EXPECT_EQ(w.Copied(), "bravo charlie") << backwards;

        // Highlighted from the first letter of one to the last of the other,
        // and nothing of the words beside them.
        const QImage image = w.inner->grab().toImage();
        // from belongs to bravo in both passes, whichever way the drag went, so it is the left
        // piece and to the right one in the corner checks.
        const QRect from = PieceRect(w, bravo);
        const QRect to = PieceRect(w, charlie);
        const QRect alpha = PieceRect(w, w.At("alpha"));
        const QRect delta = PieceRect(w, w.At("delta"));
        EXPECT_EQ(image.pixelColor(from.left(), from.top()), highlight);
        EXPECT_EQ(image.pixelColor(to.right(), to.top()), highlight);
        // Letters are painted over the highlight, so only more than half of the area is asked for.
        // Two pieces of 40 by 15 pixels have 1200 pixels together and need over 600.
        EXPECT_GT(CountColor(image, from, kHighlight) + CountColor(image, to, kHighlight),
                  (from.width() * from.height() + to.width() * to.height()) / 2);
        EXPECT_EQ(CountColor(image, alpha, kHighlight), 0);
        EXPECT_EQ(CountColor(image, delta, kHighlight), 0);
        bvtest::SaveScreenshot(w.inner, backwards ? "backwards" : "forwards");
    }
}

TEST(WebViewLiteSelection, ThreeLinesCopyAsTailWholeMiddleAndHead) {
    ViewerWindow w;
    w.Load("<p>one two three<br>four five<br>six seven eight</p>");
    // The drag starts inside the second word of line one and ends inside the second word of line
    // three. The copy drops "one" and "eight", and puts a line break between lines but none after
    // the last.
    w.Drag(w.At("two", 0.3), w.At("seven", 0.7));
    EXPECT_EQ(w.Copied(), "two three\r\nfour five\r\nsix seven");

    // Copy and the C key put it on the clipboard.
    QApplication::clipboard()->clear();
    // The clipboard was emptied first, so the text found below can only come from this key press,
    // which needs the panel to have the focus.
    w.inner->setFocus();
    QTest::keyClick(w.inner, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), "two three\r\nfour five\r\nsix seven");

    // A click clears the selection; copying then gives nothing.
    const QPoint p = w.At("four");
    // Press and release at the same point make a click without any drag, which leaves no new
    // selection in place of the old one.
    QTest::mousePress(w.inner, Qt::LeftButton, {}, p);
    QTest::mouseRelease(w.inner, Qt::LeftButton, {}, p);
    EXPECT_FALSE(w.inner->HasSelection());
    EXPECT_EQ(w.Copied(), "");
}

TEST(WebViewLiteSelection, AClickOnALinkReportsItAndADragFromItSelects) {
    // A hand that wobbles while clicking moves the pointer before the
    // release: moves within the click distance keep the link.
    const struct {
        // The distances lie on both sides of the click limit: 2 still counts as a click and 5 as a
        // drag. Each is tried with and without a move before the release, so the release position
        // alone has to decide too.
        int dx;
        bool moveBetween;
        bool clicked;
    } cases[] = {{0, false, true}, {2, false, true}, {2, true, true}, {5, false, false}, {5, true, false}};
    for (const auto& c : cases) {
        // A new window for each case keeps a selection or hovered link from reaching the next one.
        ViewerWindow w;
        w.Load("<p>go <a href=\"https://example.invalid/target\">somewhere else</a> now</p>");
        std::vector<std::pair<QObject*, std::string>> clicks;
        w.viewer->aaa_OnLinkClick = [&](QObject* sender, const std::string& url) { clicks.emplace_back(sender, url); };
        // Starting 0.3 into the word leaves room for the longest shift to end in the same word, so
        // a drag selects "somewhere" and not "else".
        const QPoint from = w.At("somewhere", 0.3);
        const QPoint to = from + QPoint(ScaleForDpi(c.dx), 0);
        // From elsewhere: a move to where the pointer already is goes unseen.
        QTest::mouseMove(w.inner, QPoint(1, 1));
        QTest::mouseMove(w.inner, from);
        EXPECT_EQ(w.inner->HoverLink(), "https://example.invalid/target");
        EXPECT_EQ(w.inner->cursor().shape(), Qt::PointingHandCursor);
        QTest::mousePress(w.inner, Qt::LeftButton, {}, from);
        if (c.moveBetween) QTest::mouseMove(w.inner, to);
        QTest::mouseRelease(w.inner, Qt::LeftButton, {}, to);
        if (c.clicked) {
            ASSERT_EQ(clicks.size(), 1u) << c.dx;
            // The handler is set on the viewer, but the sender it receives is the inner panel.
            EXPECT_EQ(clicks[0].first, w.inner);
            EXPECT_EQ(clicks[0].second, "https://example.invalid/target");
            EXPECT_FALSE(w.inner->HasSelection());
        } else {
            EXPECT_TRUE(clicks.empty()) << c.dx;
            EXPECT_TRUE(w.inner->HasSelection());
            EXPECT_EQ(w.Copied(), "somewhere");
        }
    }
}

TEST(WebViewLiteSelection, ScrollingKeepsTheHighlightOnItsWordsUntilTheStartLeavesTheView) {
    ViewerWindow w(400, 200);
    w.Load(PairLines(60));
    ASSERT_TRUE(w.viewer->VertScrollBar()->isVisible());
    const int lh = w.inner->LineHeight();
    w.Drag(w.At("beta1"), w.At("alpha2"));
    ASSERT_EQ(w.Copied(), "beta1\r\nalpha2");
    // Taken before scrolling, as the place from which the word is expected to move up by one line
    // height.
    QRect beta = PieceRect(w, w.At("beta1"));

    w.inner->setFocus();
    QTest::keyClick(w.inner, Qt::Key_Down);
    w.Paint();
    EXPECT_EQ(w.inner->TopLine(), 1);
    // The selection's line is counted from the top of the view and follows the scrolling: 1 at
    // first, 0 after one line down, -1 after two.
    EXPECT_EQ(w.inner->SelectionStart().Line, 0);
    EXPECT_EQ(w.Copied(), "beta1\r\nalpha2");
    const QImage image = w.inner->grab().toImage();
    bvtest::SaveScreenshot(image, "scrolled_one_line");
    beta.translate(0, -lh);
    EXPECT_EQ(PieceRect(w, w.At("beta1")), beta);
    EXPECT_GT(CountColor(image, beta, kHighlight), beta.width() * beta.height() / 2);
    // Where the word was, the next line's word shows unselected.
    EXPECT_EQ(CountColor(image, beta.translated(0, lh), kHighlight), 0);

    // One line further the start lies above the view: the copy refuses
    // with a box and leaves the clipboard alone.
    QTest::keyClick(w.inner, Qt::Key_Down);
    w.Paint();
    EXPECT_EQ(w.inner->SelectionStart().Line, -1);
    // The selection still exists with its start out of view; only copying it is refused.
    EXPECT_TRUE(w.inner->HasSelection());
    // A known text is put there so that a refused copy which still wrote to the clipboard, or
    // emptied it, would show.
    QApplication::clipboard()->setText("before");
    TBoxes boxes;
    QTest::keyClick(w.inner, Qt::Key_C);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0],
              "Error: Selection not visible.\r\n\r\nPlease make the whole selection visible, then try again.");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST(WebViewLiteSelection, DraggingPastTheSidesScrollsTenPixelsPerMove) {
    ViewerWindow w(400, 300);
    w.Load("<pre>" + std::string(300, 'm') + "</pre><p>some words</p>");
    ASSERT_TRUE(w.viewer->HorzScrollBar()->isVisible());
    const int step = ScaleForDpi(10);
    const int y = w.At("some").y();
    // The panel's width is the first x outside it on the right, as its last column is width - 1.
    const int right = w.inner->width();
    QTest::mousePress(w.inner, Qt::LeftButton, {}, QPoint(50, y));
    // How far outside the pointer is makes no difference: 20, 21 and 22 pixels past the edge
    // scroll one step each, three in all. The positions differ because a move to the same place
    // would go unseen.
    QTest::mouseMove(w.inner, QPoint(right + 20, y));
    EXPECT_EQ(w.inner->ScrollX(), step);
    QTest::mouseMove(w.inner, QPoint(right + 21, y));
    QTest::mouseMove(w.inner, QPoint(right + 22, y));
    EXPECT_EQ(w.inner->ScrollX(), 3 * step);
    // Inside the panel nothing scrolls; left of it back by as much.
    QTest::mouseMove(w.inner, QPoint(right - 5, y));
    EXPECT_EQ(w.inner->ScrollX(), 3 * step);
    QTest::mouseMove(w.inner, QPoint(-4, y));
    EXPECT_EQ(w.inner->ScrollX(), 2 * step);
    QTest::mouseRelease(w.inner, Qt::LeftButton, {}, QPoint(-4, y));
    EXPECT_FALSE(w.inner->Dragging());
}

// The first line of the page layout with the given marks; -1 when none.
int FindLine(const TWVPars& page, bool rule, bool boxBottom, int level) {
    // The rule and bottom marks must both match exactly, while a negative level accepts a line of
    // any box level.
    for (int i = 0; i < page.LineCount(); ++i) {
        const TWVLine& l = *page.GetLine(i);
        if (l.RuleAtTop == rule && l.BoxBottom == boxBottom && (level < 0 || l.BoxLevel == level)) return i;
    }
    return -1;
}

TEST(WebViewLitePainting, RulesAndBoxBordersInTheirColours) {
    ViewerWindow w(400, 300);
    w.Load(
        "<p>above</p><hr><p>below</p>"
        "<table border=1><tr><td>outer cell<table border=1><tr><td>inner cell</td></tr>"
        "<tr><td>second</td></tr></table></td></tr></table><p>after</p>");
    const TWVPars& page = w.inner->PageLayout();
    const int lh = w.inner->LineHeight();
    const int top = w.inner->TopMargin();
    const QImage image = w.inner->grab().toImage();
    bvtest::SaveScreenshot(image, "rule_and_boxes");

    const int rule = FindLine(page, true, false, -1);
    ASSERT_GE(rule, 0);
    // The rule lies on the top pixel row of its line, so no half line height is added. The second
    // check, at the last column, shows that it reaches the right edge.
    EXPECT_EQ(PixelAt(image, QPoint(20, rule * lh + top)), 0xC0C0C0u);
    EXPECT_EQ(PixelAt(image, QPoint(w.inner->width() - 1, rule * lh + top)), 0xC0C0C0u);

    const int bottom2 = FindLine(page, false, true, 2);
    ASSERT_GE(bottom2, 0);
    // Half a line down, the point is clear of horizontal borders at the line's edges, so only the
    // vertical ones can be hit.
    const int y = bottom2 * lh + top + lh / 2;
    const int level2X = w.inner->SpaceWidth();  // left(2) = 1 space in
    EXPECT_EQ(PixelAt(image, QPoint(0, y)), WVBoxLineColor());
    // The inner table's side border stops before the middle of its bottom line, while the outer
    // table's border at x 0 goes on.
    EXPECT_NE(PixelAt(image, QPoint(level2X, y)), WVBoxLineColor());
    // On the lines of the inner table above it both borders are drawn.
    const TWVLine& above = *page.GetLine(bottom2 - 1);
    ASSERT_EQ(above.BoxLevel, 2);
    ASSERT_FALSE(above.BoxBottom);
    const int yAbove = (bottom2 - 1) * lh + top + lh / 2;
    EXPECT_EQ(PixelAt(image, QPoint(0, yAbove)), WVBoxLineColor());
    EXPECT_EQ(PixelAt(image, QPoint(level2X, yAbove)), WVBoxLineColor());
}

TEST(WebViewLitePainting, PaintingIntoAnImageDrawsOnlyTheVisibleWindow) {
    ViewerWindow w(400, 200);
    w.Load(PairLines(500));
    w.inner->ScrollToLine(250);
    QImage image = bvtest::WhiteImage(w.inner->width(), w.inner->height());
    {
        // The inner braces end the canvas before the image is read and compared.
        TCanvas canvas(&image);
        w.inner->PaintTo(canvas);
    }
    EXPECT_EQ(w.inner->VisibleLayout().LineCount(), w.inner->VisibleLineCount() + 1);
    EXPECT_EQ(w.inner->VisibleLayout().GetLine(0)->Blocks.front().Text, "alpha250");
    // Images of different formats may compare unequal even with the same picture, so the grab is
    // converted first.
    EXPECT_EQ(image, w.inner->grab().toImage().convertToFormat(image.format()));
}

TEST(WebViewLitePainting, TheImageMessageRepaints) {
    ViewerWindow w;
    w.Load("<p>text</p>");
    // Paints still pending from the load are handled before the counter is installed and so are
    // not counted.
    QApplication::processEvents();
    int paints = 0;
    struct TCounter : QObject {
        int* n;
        explicit TCounter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++*n;
            // Returning false passes the event on, so the panel still paints.
            return false;
        }
    } counter(&paints);
    w.inner->installEventFilter(&counter);
    // Qt takes ownership of a posted event and deletes it, which is why it is made with new.
    QCoreApplication::postEvent(w.inner, new QEvent(kWVImageDoneEvent));
    // The first round delivers the posted event; a paint that it only requests can arrive in the
    // second.
    QApplication::processEvents();
    QApplication::processEvents();
    w.inner->removeEventFilter(&counter);
    EXPECT_GE(paints, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The application object has to exist before any test makes a widget, and the font is set
    // before the first viewer is built.
    QApplication app(argc, argv);
    bvtest::UseViewerTestFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
