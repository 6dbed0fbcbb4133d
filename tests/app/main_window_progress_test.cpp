// The main window while results come in, each in a turn of the event loop of
// its own as the workers hand them back: the rows and bookmarks hold each
// result at once, the grid and the status bar's progress are painted at most
// once per interval, and the window ends with the last values.

#include <QElapsedTimer>
#include <QScreen>
#include <QTreeView>

#include <string>

#include "support/paint_count.h"
#include "controls/coalesced_update.h"
#include "engine/check/result_classification.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "main_window_fixture.h"

namespace {

using bvtest::MainWindowTest;
using bvtest::PaintCount;

// Whether the window's backing store (what the screen shows) holds what the
// window draws afresh from its data now; waits for it.
bool ScreenShowsTheData(QWidget& window) {
    return QTest::qWaitFor(
        [&] {
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
            const QImage drawn = window.grab().toImage();
            return shown.convertToFormat(QImage::Format_RGB32) == drawn.convertToFormat(QImage::Format_RGB32);
        },
        5000);
}

struct TExpectedResult {
    std::int32_t code;
    const char* statusCode;
    const char* statusText;
};

// Results that complete a row without a worker or a recheck: an error, a
// warning and an OK.
const TExpectedResult kResults[] = {{kResultLocalMissing, "404", "file not found"},
                                    {kResultNotChecked, "", "not checked"},
                                    {kResultLocalFound, "", "OK"}};

TEST_F(MainWindowTest, ResultsOfARunningCheckArePaintedOncePerInterval) {
    TfrmMain& w = Open();
    constexpr int kRows = 20;
    for (int i = 0; i < kRows; ++i) {
        const std::string url = "http://127.0.0.1:9/page" + std::to_string(i);
        AddBookmark("", url, "Page " + std::to_string(i), "", "", "");
    }
    w.SetStatusText("");
    // Every row is dispatched and waits for its result; more are to come.
    TEngineState& s = Engine();
    s.IsCheckRunning = true;
    s.CheckTotal = 100;
    s.CheckRunningCount = kRows;
    s.CheckDone = 0;
    ASSERT_TRUE(ScreenShowsTheData(w));

    const TGridColumns c = w.Columns();
    PaintCount gridPaints(w.ngBookmarks->Tree()->viewport());
    PaintCount statusPaints(w.StatusPanel1);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i + 1 < kRows; ++i) {
        const TExpectedResult& r = kResults[i % 3];
        HandleResult(i, "", 0, r.code);
        // The row and its bookmark hold the result at once.
        const TNextGridItem* row = w.ngBookmarks->GetItem(i);
        EXPECT_EQ(row->GetCellText(c.colStatus), r.statusCode);
        EXPECT_EQ(row->GetCellText(c.colStatusText), r.statusText);
        EXPECT_EQ(BookmarkOfRow(row)->StatusText, r.statusText);
        // The next result comes in a later turn of the event loop.
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    const qint64 intervals = elapsed / kCoalescedUpdateMs + 2;
    EXPECT_LE(gridPaints.Count, intervals) << kRows - 1 << " results in " << elapsed << " ms";
    EXPECT_LE(statusPaints.Count, intervals) << kRows - 1 << " results in " << elapsed << " ms";

    // After the interval the status bar shows the last progress: 19 rows
    // done, the 20th running.
    EXPECT_TRUE(bvtest::WaitInLoop([&] { return Panel(1) == "Check: 20/100"; }, 5000));
    EXPECT_EQ(Panel(0), "Bookmarks: 20");
    EXPECT_TRUE(ScreenShowsTheData(w));

    // The last result ends the check: "OK" at once, and no progress text
    // waits to replace it.
    HandleResult(kRows - 1, "", 0, kResultLocalFound);
    EXPECT_FALSE(s.IsCheckRunning);
    EXPECT_EQ(Panel(1), "OK");
    EXPECT_FALSE(w.ProgressTextPending());
    EXPECT_EQ(w.ngBookmarks->GetItem(kRows - 1)->GetCellText(c.colStatusText), "OK");
    EXPECT_TRUE(ScreenShowsTheData(w));
    bvtest::SaveScreenshot(&w, "after_the_check");
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunMainWindowTests(argc, argv); }
