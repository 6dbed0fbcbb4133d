// The light viewer as a control: its wrap width, its scroll bars, the keys
// and the wheel, the context menu, and what the log window's page tab shows.

#include "views/web_view_lite.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "controls/qv_status_bar.h"
#include "platform/answer_hook.h"
#include "support/developer_machine.h"
#include "foundation/dpi_scaling.h"
#include "support/screenshots.h"
#include "web_view_lite_support.h"

using bvtest::NumberedLines;
using bvtest::ViewerWindow;

namespace {

// Words enough to fill many lines at any wrap width.
std::string LongParagraph() {
    // The words are all five characters long and end in a digit that repeats every ten, so 13
    // gives "word3". Equal lengths let the wrapped lines come out nearly full.
    std::string text = "<p>";
    for (int i = 0; i < 400; ++i) text += "word" + std::to_string(i % 10) + " ";
    return text + "</p>";
}

// The width of "x" in the fixed font at 10 points on the panel's screen.
int FixedXWidth(QWidget* on) {
    QFont font(QString::fromStdString(WVFontName(true)));
    font.setPointSize(10);
    // The metrics are taken for the given widget, so that its screen's resolution counts, as a
    // size in points needs.
    return QFontMetrics(font, on).horizontalAdvance(QLatin1Char('x'));
}

TEST(WebViewLiteWrap, WrapPosIsCountedInFixedXWidthsWithinFortyAndTwoHundred) {
    ViewerWindow w(1600, 400);
    const int x = FixedXWidth(w.inner);
    const struct {
        int wrapPos;
        // Positions below 40 are raised to it and those above 200 are cut to it: 10 gives 40 and
        // 500 gives 200, while 100 stays.
        int chars;
    } cases[] = {{10, 40}, {40, 40}, {100, 100}, {200, 200}, {500, 200}};
    for (const auto& c : cases) {
        w.viewer->Setaaa_WrapPos(c.wrapPos);
        w.Load(LongParagraph());
        const TWVPars& page = w.inner->PageLayout();
        EXPECT_EQ(page.WidthPx, c.chars * x) << c.wrapPos;
        // The lines fill the width without passing it.
        EXPECT_LE(page.MaxLineWidth(), c.chars * x) << c.wrapPos;
        // A line breaks before the word that no longer fits, so it ends short by up to about one
        // word. At 40 characters the check asks for more than 32.
        EXPECT_GT(page.MaxLineWidth(), c.chars * x * 8 / 10) << c.wrapPos;
    }
}

TEST(WebViewLiteWrap, AtBorderANarrowViewerWrapsAtItsInnerWidthUntilTheNextLoad) {
    ViewerWindow w(300, 300);
    w.viewer->Setaaa_WrapAtBorder(true);
    // The inner width at the load, before the vertical bar takes its room.
    const int narrow = w.inner->width() - w.viewer->VertScrollBar()->width() - ScaleForDpi(25);
    // The expected width was worked out before this call because loading shows the vertical bar,
    // which makes the panel narrower.
    w.Load(LongParagraph());
    ASSERT_TRUE(w.viewer->VertScrollBar()->isVisible());
    EXPECT_EQ(w.inner->PageLayout().WidthPx, narrow);
    EXPECT_LE(w.inner->PageLayout().MaxLineWidth(), narrow);
    const int lines = w.inner->PageLayout().LineCount();

    // Wider: the page keeps its lines, the bars follow the new size.
    w.window.resize(900, 200);
    QApplication::processEvents();
    // Resizing alone does not wrap the page again; the width and line count of the last load stay.
    // Only the bar's page size follows the new height.
    EXPECT_EQ(w.inner->PageLayout().WidthPx, narrow);
    EXPECT_EQ(w.inner->PageLayout().LineCount(), lines);
    EXPECT_EQ(w.viewer->VertScrollBar()->PageSize(), w.inner->VisibleLineCount());

    const int wide = w.inner->width() - w.viewer->VertScrollBar()->width() - ScaleForDpi(25);
    w.Load(LongParagraph());
    // Wrapping at the border is still capped by the wrap position. This test sets none, so the 100
    // is the value the viewer starts with.
    EXPECT_EQ(w.inner->PageLayout().WidthPx, std::min(wide, 100 * FixedXWidth(w.inner)));
    EXPECT_LT(w.inner->PageLayout().LineCount(), lines);
}

TEST(WebViewLiteBars, ShortPageHidesBothLongPageShowsTheVerticalClearHidesBoth) {
    ViewerWindow w(400, 300);
    TWVScrollBar* vert = w.viewer->VertScrollBar();
    TWVScrollBar* horz = w.viewer->HorzScrollBar();
    // Read while no page is loaded and no bar takes any room, as the full width for the
    // comparisons below.
    const int panelWidth = w.inner->width();

    w.Load(NumberedLines(3));
    EXPECT_FALSE(vert->isVisible());
    EXPECT_FALSE(horz->isVisible());
    EXPECT_EQ(w.inner->width(), panelWidth);

    w.Load(NumberedLines(100));
    const int lines = w.inner->PageLayout().LineCount();
    ASSERT_GE(lines, 100);
    const int visible = w.inner->VisibleLineCount();
    EXPECT_TRUE(vert->isVisible());
    EXPECT_FALSE(horz->isVisible());
    EXPECT_EQ(vert->maximum(), lines - visible + 1);
    EXPECT_EQ(vert->pageStep(), visible);
    // The large step is eight lines less than the view but at least 1, so a very low window can
    // still move: 18 visible lines give 10.
    EXPECT_EQ(vert->LargeChange(), std::max(1, visible - 8));
    // The panel gave the bar its room.
    EXPECT_EQ(w.inner->width(), panelWidth - vert->width());

    w.viewer->Clear();
    w.Paint();
    EXPECT_FALSE(vert->isVisible());
    EXPECT_FALSE(horz->isVisible());
    // Clearing drops the laid-out page as well as the text, so nothing remains that would need a
    // bar.
    EXPECT_EQ(w.inner->PageLayout().LineCount(), 0);
    EXPECT_FALSE(w.viewer->IsHtml());
    EXPECT_TRUE(w.viewer->Content().empty());
}

TEST(WebViewLiteBars, AWideLineShowsTheHorizontalBarEndingShortOfTheVerticalOne) {
    ViewerWindow w(400, 300);
    // The unbroken line in the pre block cannot wrap and calls for the horizontal bar, while the
    // 60 lines after it call for the vertical one.
    std::string html = "<pre>" + std::string(300, 'm') + "</pre>" + NumberedLines(60);
    w.Load(html);
    TWVScrollBar* vert = w.viewer->VertScrollBar();
    TWVScrollBar* horz = w.viewer->HorzScrollBar();
    ASSERT_TRUE(horz->isVisible());
    ASSERT_TRUE(vert->isVisible());
    const int widest = w.inner->PageLayout().MaxLineWidth();
    // The range goes past the widest line by the vertical bar's width and a small margin, so the
    // end of that line can be scrolled fully into view.
    EXPECT_EQ(horz->Max(), widest + vert->width() + ScaleForDpi(10));
    EXPECT_EQ(horz->PageSize(), w.inner->width());
    // Max is the end of the range and maximum() the largest position the bar can take, one page
    // less plus one. A Max of 2400 with a panel 400 wide gives 2001.
    EXPECT_EQ(horz->maximum(), horz->Max() - w.inner->width() + 1);
    // 17 high at the bottom, 17 short of the right edge; the vertical bar
    // 17 wide at the right above it.
    const QRect h(horz->mapTo(w.viewer, QPoint(0, 0)), horz->size());
    // Both rectangles are mapped to the viewer, so that they share one origin with its contents
    // rectangle.
    const QRect v(vert->mapTo(w.viewer, QPoint(0, 0)), vert->size());
    const QRect inside = w.viewer->contentsRect();
    EXPECT_EQ(h.height(), 17);
    EXPECT_EQ(h.bottom(), inside.bottom());
    // The vertical bar covers the last 17 columns, right - 16 to right, so right - 17 is the
    // column just beside it.
    EXPECT_EQ(h.right(), inside.right() - 17);
    EXPECT_EQ(v.width(), 17);
    EXPECT_EQ(v.right(), inside.right());
    // The bars touch without overlapping: the vertical one ends in the row above the horizontal
    // one.
    EXPECT_EQ(v.bottom(), h.top() - 1);
    bvtest::SaveScreenshot(&w.window, "both_bars");
}

TEST(WebViewLiteKeys, NavigationKeysAndTheWheelMoveByTheirAmounts) {
    ViewerWindow w(400, 300);
    w.Load("<pre>" + std::string(300, 'm') + "</pre>" + NumberedLines(300));
    const int lines = w.inner->PageLayout().LineCount();
    const int visible = w.inner->VisibleLineCount();
    // The greatest top line, the same value as the vertical bar's maximum; End and the wheel stop
    // there.
    const int last = lines - visible + 1;
    w.inner->setFocus();
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(w.inner, k);
        return w.inner->TopLine();
    };
    const auto wheel = [&](int delta) {
        const QPoint p(10, 10);
        // The pixel delta is left empty and only the angle delta is given, where 120 is one notch
        // and a negative value turns towards the end of the page.
        QWheelEvent e(p, w.inner->mapToGlobal(p), {}, QPoint(0, delta), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.inner, &e);
        return w.inner->TopLine();
    };

    EXPECT_EQ(key(Qt::Key_End), last);
    EXPECT_EQ(key(Qt::Key_Home), 0);
    // The amounts add up from here to the next Home. With 18 visible lines, Page Down goes to 17,
    // Space adds 12 for 29, Down makes 30, Up returns to 29, and Page Up takes 17 off for 12.
    EXPECT_EQ(key(Qt::Key_PageDown), visible - 1);
    EXPECT_EQ(key(Qt::Key_Space), visible - 1 + visible * 2 / 3);
    EXPECT_EQ(key(Qt::Key_Down), visible + visible * 2 / 3);
    EXPECT_EQ(key(Qt::Key_Up), visible - 1 + visible * 2 / 3);
    EXPECT_EQ(key(Qt::Key_PageUp), visible * 2 / 3);
    EXPECT_EQ(key(Qt::Key_Home), 0);
    // At the first line Up has nowhere to go, and the top line stays 0 instead of turning
    // negative.
    EXPECT_EQ(key(Qt::Key_Up), 0);
    // One wheel step is 6 lines whatever its size; half steps add up.
    EXPECT_EQ(wheel(-120), 6);
    // Half a notch moves nothing yet but is remembered, so the next half completes the step from 6
    // to 12.
    EXPECT_EQ(wheel(-60), 6);
    EXPECT_EQ(wheel(-60), 12);
    EXPECT_EQ(wheel(120), 6);
    EXPECT_EQ(key(Qt::Key_End), last);
    // At the end a further step down is held at the last position.
    EXPECT_EQ(wheel(-120), last);

    EXPECT_EQ(w.inner->ScrollX(), 0);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(w.inner->ScrollX(), 2 * ScaleForDpi(10));
    key(Qt::Key_Left);
    EXPECT_EQ(w.inner->ScrollX(), ScaleForDpi(10));
}

TEST(WebViewLiteKeys, AHandlerThatSetsHandledStopsPageDown) {
    ViewerWindow w(400, 300);
    w.Load(NumberedLines(200));
    std::vector<int> seen;
    w.viewer->aaa_OnKeyDown = [&](QObject* sender, int& key, Qt::KeyboardModifiers, bool& handled) {
        EXPECT_EQ(sender, w.inner);
        EXPECT_FALSE(handled);
        seen.push_back(key);
        handled = key == Qt::Key_PageDown;
    };
    w.inner->setFocus();
    QTest::keyClick(w.inner, Qt::Key_PageDown);
    EXPECT_EQ(w.inner->TopLine(), 0);
    QTest::keyClick(w.inner, Qt::Key_Down);
    EXPECT_EQ(w.inner->TopLine(), 1);
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_PageDown, Qt::Key_Down}));
}

// Opens the context menu at p and returns the state of "Copy" as shown.
bool CopyEnabledInMenu(ViewerWindow& w, QPoint p) {
    QMenu* menu = w.inner->PopupMenu();
    bool enabled = false;
    bool shown = false;
    // The timer has to be started before the menu opens, because opening it runs an event loop of
    // its own until the menu closes. The timer fires inside that loop, reads the state and closes
    // the menu, which lets sendEvent return.
    QTimer::singleShot(0, menu, [&] {
        shown = menu->isVisible();
        enabled = menu->actions().at(0)->isEnabled();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, w.inner->mapToGlobal(p));
    QApplication::sendEvent(w.inner, &event);
    // This fails if the menu was not open when the timer ran, in which case the state of "Copy"
    // would mean nothing.
    EXPECT_TRUE(shown);
    return enabled;
}

TEST(WebViewLiteMenu, CopyIsGreyedWithoutASelectionAndOpeningForgetsTheHoveredLink) {
    ViewerWindow w(400, 300);
    w.Load("<p>alpha <a href=\"https://example.invalid/x\">bravo</a> charlie delta</p>");
    QMenu* menu = w.inner->PopupMenu();
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), "Copy");
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    EXPECT_EQ(w.inner->property("PopupMenu").value<QMenu*>(), menu);
    // On an ordinary machine the panel has no developer menu at all, not just a hidden one.
    EXPECT_EQ(w.inner->DeveloperMenu(), nullptr);

    std::vector<std::pair<QObject*, std::string>> hovers;
    w.viewer->aaa_OnLinkHover = [&](QObject* sender, const std::string& url) { hovers.emplace_back(sender, url); };
    const QPoint link = w.At("bravo");
    QTest::mouseMove(w.inner, link);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].second, "https://example.invalid/x");
    EXPECT_FALSE(CopyEnabledInMenu(w, link));
    ASSERT_EQ(hovers.size(), 2u);
    // The empty address that ends the hover comes from the viewer, not from the inner panel.
    EXPECT_EQ(hovers[1].first, w.viewer);
    EXPECT_EQ(hovers[1].second, "");
    EXPECT_TRUE(w.inner->HoverLink().empty());

    // The pointer jumps from "alpha" to "charlie" without an event over the link between them, so
    // the drag adds no hover.
    w.Drag(w.At("alpha"), w.At("charlie"));
    EXPECT_TRUE(CopyEnabledInMenu(w, w.At("delta")));
    // With no link hovered, opening the menu again has nothing to forget and sends no second empty
    // address.
    EXPECT_EQ(hovers.size(), 2u);
}

QAction* DeveloperItem(TInnerPanel* inner, const QString& caption) {
    // Items are found by their visible caption. The result is null without a developer menu or
    // when no caption matches.
    if (inner->DeveloperMenu() == nullptr) return nullptr;
    for (QAction* a : inner->DeveloperMenu()->actions())
        if (a->text() == caption) return a;
    return nullptr;
}

TEST(WebViewLiteMenu, DeveloperItemsReloadAtTheirWidthAndKeepTheTopLine) {
    // Declared before the window, so that it is in force while the viewer builds its menus and is
    // undone only after the viewer is gone.
    bvtest::TDeveloperMachine developer;
    ViewerWindow w(1600, 300);
    ASSERT_NE(w.inner->DeveloperMenu(), nullptr);
    QMenu* menu = w.inner->PopupMenu();
    EXPECT_TRUE(menu->actions().at(2)->isSeparator());
    EXPECT_EQ(menu->actions().at(3)->menu(), w.inner->DeveloperMenu());

    // Wrapping at the border is switched on first, so that the check after "Wrap at 60" shows the
    // item turning it off.
    w.viewer->Setaaa_WrapAtBorder(true);
    w.Load(LongParagraph() + NumberedLines(80));
    w.inner->ScrollToLine(20);
    QAction* wrap60 = DeveloperItem(w.inner, "Wrap at 60");
    ASSERT_NE(wrap60, nullptr);
    wrap60->trigger();
    EXPECT_FALSE(w.viewer->aaa_WrapAtBorder());
    EXPECT_EQ(w.viewer->aaa_WrapPos(), 60);
    EXPECT_EQ(w.inner->PageLayout().WidthPx, 60 * FixedXWidth(w.inner));
    // The reload wraps the text anew, yet the top line keeps its number.
    EXPECT_EQ(w.inner->TopLine(), 20);

    // Characters instead of words: the selection goes, the page stays.
    w.Paint();
    // The two occurrences are the first and second "line" in view, which stand on successive
    // lines.
    w.Drag(w.At("line", 0.5, 0), w.At("line", 0.5, 1));
    ASSERT_TRUE(w.inner->HasSelection());
    DeveloperItem(w.inner, "Word or character selection")->trigger();
    EXPECT_FALSE(w.inner->WordSelection());
    EXPECT_FALSE(w.inner->HasSelection());
    EXPECT_EQ(w.inner->TopLine(), 20);
    w.Paint();
    // In character selection each character is a piece of its own, so the first piece of the top
    // line is one character long.
    EXPECT_EQ(w.inner->VisibleLayout().GetLine(0)->Blocks.front().Text.size(), 1u);

    std::vector<std::string> boxes;
    TAnswerHook previous = SetAnswerHook([&](const TMessageRequest& r) {
        boxes.push_back(r.text);
        return IDOK;
    });
    DeveloperItem(w.inner, "Item count...")->trigger();
    // The hook refers to a vector of this test, so the former one is put back as soon as the box
    // has been answered.
    SetAnswerHook(previous);
    ASSERT_EQ(boxes.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves the rest open.
    EXPECT_EQ(boxes[0].rfind("Items: " + std::to_string(w.inner->PageLayout().ItemCount()) + "\r\n\r\n", 0), 0u)
        << boxes[0];
}

// The page the log window shows for a checked URL.
std::string FixturePage() {
    std::string html =
        "<html><head><title>Fixture</title></head><body>"
        "<h1>Broken links of the week</h1>"
        "<p>This page lists the links that failed their last check, with the status that each "
        "one answered. See the <a href=\"https://example.invalid/help\">help page</a> for how the "
        "check works &amp; what the codes mean.</p>"
        "<h2>Sources</h2><ul><li>Bookmarks of the office browser</li>"
        "<li>The <a href=\"https://example.invalid/site\">company web site</a>, crawled to depth 2</li>"
        "<li>A list of links kept by hand</li></ul>"
        "<h2>Results</h2><table border=\"1\">"
        "<tr><td>URL</td><td>Status</td><td>Text</td></tr>"
        "<tr><td>https://example.invalid/old</td><td>404</td><td>file not found</td></tr>"
        "<tr><td>https://example.invalid/slow</td><td>0</td><td>timeout</td></tr>"
        "<tr><td>https://example.invalid/gone</td><td>410</td><td>error</td></tr>"
        "</table>"
        "<h2>Raw answer</h2><pre>HTTP/1.1 404 Not Found\nContent-Type: text/html\n"
        "Content-Length: 1024</pre><hr>";
    // The repeated notes make the page much longer than the view, so that it has a middle to
    // scroll to.
    for (int i = 1; i <= 12; ++i)
        html += "<p>Note " + std::to_string(i) +
                ": the link was checked again later and gave the same answer, so it stays on the list.</p>";
    html += "<p>Last words with a <a href=\"https://example.invalid/end\">final link</a>.</p></body></html>";
    return html;
}

TEST(WebViewLitePageTab, ScreenshotsAtTheTopAndScrolledWithASelection) {
    // The log window's page tab: the viewer without border, wrapping at the
    // border, its status line docked at its bottom.
    QWidget tab;
    tab.resize(682, 424);
    // The tab owns the viewer and the viewer owns the status line, so both are deleted with the
    // tab at the end of the test.
    auto* viewer = new TWebViewLite(&tab);
    viewer->Setaaa_Border(false);
    viewer->Setaaa_WrapAtBorder(true);
    SetAlign(viewer, TAlign::alClient);
    viewer->Loaded();
    auto* status = new TQVStatusBar(viewer);
    status->Setaaa_IsStatusPanel(true);
    status->SetMyHeaderHeight(23);
    status->Loaded();
    // The status line is placed at the viewer's bottom edge before it is aligned there. As the
    // viewer's child it takes its room from the bars and the page.
    status->setGeometry(0, viewer->height() - status->height(), viewer->width(), status->height());
    SetAlign(status, TAlign::alBottom);
    // An empty address, sent when a hover ends, empties the status line by the same path.
    viewer->aaa_OnLinkHover = [status](QObject*, const std::string& url) {
        status->SetText(QString::fromStdString(url));
    };
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    TInnerPanel* inner = viewer->InnerPanel();
    viewer->LoadHtml(FixturePage(), "", "");
    QApplication::processEvents();

    // The status line lies below the page, the bars and the page above it.
    const QRect line(status->mapTo(viewer, QPoint(0, 0)), status->size());
    EXPECT_EQ(line.bottom(), viewer->contentsRect().bottom());
    // The panel's height is the first row below it, so it may equal the top of the status line but
    // not pass it.
    EXPECT_LE(inner->mapTo(viewer, QPoint(0, inner->height())).y(), line.top());
    EXPECT_TRUE(viewer->VertScrollBar()->isVisible());
    EXPECT_LE(inner->PageLayout().MaxLineWidth(), inner->width());

    // The visible layout is read next to find a link, and painting brings it up to date with the
    // page just loaded.
    inner->repaint();
    const auto hoverFirstLink = [&] {
        const TWVPars& visible = inner->VisibleLayout();
        for (int i = 0; i < visible.LineCount(); ++i)
            for (const TWVBlock& b : visible.GetLine(i)->Blocks)
                if (!b.Link.empty()) {
                    // The page is not scrolled sideways here, so the block's X serves as the
                    // panel's x unchanged.
                    QTest::mouseMove(inner, QPoint(b.X + b.Width / 2, i * inner->LineHeight() + inner->TopMargin() +
                                                                          inner->LineHeight() / 2));
                    return;
                }
    };
    hoverFirstLink();
    inner->repaint();
    // This also shows that a link was found: without one in view the pointer would not have moved
    // and the text would be empty.
    EXPECT_FALSE(status->Text().isEmpty());
    bvtest::SaveScreenshot(tab.grab().toImage(), "page_tab_top");

    // The middle, with three lines selected from the middle of a word.
    inner->ScrollToLine(inner->PageLayout().LineCount() / 2 - inner->VisibleLineCount() / 2);
    // The scroll puts the middle of the page in the middle of the view: 60 lines with 20 visible
    // give a top line of 20.
    inner->repaint();
    const int lh = inner->LineHeight();
    // The middle of the fifth visible line. The drag ends two line heights lower, so it touches
    // three lines whatever words stand there.
    const int y0 = inner->TopMargin() + 4 * lh + lh / 2;
    QTest::mouseMove(inner, QPoint(120, y0));
    QTest::mousePress(inner, Qt::LeftButton, {}, QPoint(120, y0));
    QTest::mouseMove(inner, QPoint(200, y0 + 2 * lh));
    QTest::mouseRelease(inner, Qt::LeftButton, {}, QPoint(200, y0 + 2 * lh));
    inner->repaint();
    EXPECT_TRUE(inner->HasSelection());
    bvtest::SaveScreenshot(tab.grab().toImage(), "page_tab_middle_selected");
}

}  // namespace

int main(int argc, char** argv) {
    // The viewer's widgets need the application object and the fixed font before the first test
    // runs, so the tests have a main of their own.
    QApplication app(argc, argv);
    bvtest::UseViewerTestFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
