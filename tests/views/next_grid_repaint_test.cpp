// Row changes that come faster than a screen shows them: their data is there
// at once, the rows are painted together at most once per interval, and the
// screen ends with the last values wherever the rows are by then.

#include "support/paint_count.h"
#include "views/next_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "controls/coalesced_update.h"
#include "grid_fixture.h"
#include "support/screenshots.h"

using bvtest::GridWindow;
using bvtest::PaintCount;

namespace {

// What the window's backing store holds: what the screen shows.
QImage OnScreen(QWidget& window) {
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window drawn afresh from the grid's data as it is now.
QImage Rendered(QWidget& window) { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }

bool ScreenShowsTheData(QWidget& window) {
    return QTest::qWaitFor([&] { return OnScreen(window) == Rendered(window); }, 5000);
}

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("row " + std::to_string(i));
    return names;
}

TEST(NextGridRepaint, ChangesInSeparateEventLoopTurnsArePaintedOncePerInterval) {
    GridWindow w({60, 140, 40});
    const std::vector<TNextGridItem*> rows = w.AddRows(w.columns[0], Names(10));
    w.Show();
    ASSERT_TRUE(ScreenShowsTheData(w.window));

    PaintCount paints(w.Tree()->viewport());
    constexpr int kChanges = 200;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kChanges; ++i) {
        const int shown = i % static_cast<int>(rows.size());
        TNextGridItem* row = rows[static_cast<std::size_t>(shown)];
        const std::string text = "result " + std::to_string(i);
        row->SetCellText(w.columns[1], text);
        row->SetCellImageIndex(w.columns[2], i % 5);
        // Callers and the view read the new values at once.
        EXPECT_EQ(row->GetCellText(w.columns[1]), text);
        EXPECT_EQ(row->GetCellImageIndex(w.columns[2]), i % 5);
        EXPECT_EQ(w.Tree()->model()->index(shown, w.columns[1]).data().toString().toStdString(), text);
        // The next change comes in a later turn of the event loop, as the
        // next result of a check does.
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    // At most one paint per interval begun, and one for the last changes.
    EXPECT_LE(paints.Count, elapsed / kCoalescedUpdateMs + 2) << kChanges << " changes in " << elapsed << " ms";

    EXPECT_TRUE(ScreenShowsTheData(w.window));
    EXPECT_EQ(w.Shown(w.columns[1]).back(), "result 199");
    bvtest::SaveScreenshot(&w.window, "after_changes");
}

// A row changes and, before its repaint is due, the rows move: the screen
// still ends with every row's new value at its new place.
TEST(NextGridRepaint, ARepaintDueAfterTheRowsMovedLandsWhereTheRowIsThen) {
    const struct {
        const char* name;
        std::function<void(GridWindow&)> move;
    } cases[] = {
        {"scrolled", [](GridWindow& w) { w.Tree()->verticalScrollBar()->setValue(3); }},
        {"sorted", [](GridWindow& w) { w.grid->TreeHeaderClick(w.columns[1]); }},
        {"cleared_and_refilled",
         [](GridWindow& w) {
             w.grid->Clear();
             for (TNextGridItem* row : w.AddRows(w.columns[0], Names(30))) row->SetCellText(w.columns[1], "again");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridWindow w({60, 140, 40}, true, true, QSize(400, 200));
        const std::vector<TNextGridItem*> rows = w.AddRows(w.columns[0], Names(30));
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->SetCellText(w.columns[1], "b" + std::to_string(i));
        w.Show();
        ASSERT_TRUE(ScreenShowsTheData(w.window));

        rows[4]->SetCellText(w.columns[1], "a changed");
        rows[5]->SetCellImageIndex(w.columns[2], 3);
        c.move(w);
        EXPECT_TRUE(ScreenShowsTheData(w.window));
        bvtest::SaveScreenshot(&w.window, c.name);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
