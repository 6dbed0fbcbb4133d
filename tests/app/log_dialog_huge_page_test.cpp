// The log window on pages as large as the HTTP client accepts (its 32 MiB
// body cap): every tab shows the page or its beginning with the line that
// says how much was left out, the window goes on working, and the memory is
// given back when the window goes.

#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/log_dialog.h"
#include "controls/button.h"
#include "controls/page_control.h"
#include "engine/engine_state.h"
#include "engine/http/my_win_inet.h"
#include "engine/check/check_test_world.h"
#include "engine/engine_test_env.h"
#include "platform/answer_hook.h"
#include "support/http_test_server.h"
#include "support/rows_page.h"
#include "support/screenshots.h"
#include "views/plus_memo.h"
#include "views/web_view_lite.h"
#include "views/web_view_lite_support.h"
#include "support/sanitizer.h"

namespace {

using bvtest::THttpScript;
using bvtest::THttpTestServer;

constexpr std::size_t kPageBytes = kMyWinInetTextBodyCap;

bool Eventually(const std::function<bool()>& condition, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

std::string HugePage(bool oneLine) { return bvtest::RowsPage(kPageBytes, oneLine); }

std::vector<std::string> MemoLines(TPlusMemo* memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo->GetLines()->Count(); ++i) lines.push_back(memo->GetLines()->Get(i));
    return lines;
}

#ifndef BV_UNDER_ASAN
// Bytes the program holds from the heap now, freed memory given back first.
std::size_t HeapInUse() {
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

class LogDialogHugePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousHook_ = SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        CloseDialog();
        SetAnswerHook(std::move(previousHook_));
    }

    // GET on the URL in a new dialog, until the result is shown.
    void Get(const std::string& url) {
        if (!dialog) {
            dialog = std::make_unique<TdlgLog>();
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        dialog->dfUrl->setText(QString::fromStdString(url));
        dialog->pbGET->click();
        ASSERT_TRUE(Eventually([this] { return !dialog->Busy; }));
    }
    void ShowTab(TQVTabSheet* sheet) {
        TQVPageControl* pc = dialog->QVPageControl1;
        const TRect r = pc->TabRect(pc->IndexOfPage(sheet));
        QTest::mouseClick(pc, Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        ASSERT_EQ(pc->ActivePage(), sheet);
        QApplication::processEvents();
    }
    void CloseDialog() {
        if (!dialog) return;
        dialog->AbortRequested = true;
        Eventually([this] { return !dialog->Busy; });
        dialog->close();
        dialog.reset();
        // The worker deletes itself once it has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every tab of the window after a GET of `page`.
    void ExpectEveryTabShowsTheBeginning(const std::string& page, const std::string& name) {
        // The source tab shows 2 MiB of it, the Page tab lays out 1 MiB.
        const std::string leftOut = "--- " + std::to_string(kPageBytes - 2 * 1024 * 1024) + " more bytes left out ---";
        const std::string pageLeftOut = "--- " + std::to_string(kPageBytes - 1024 * 1024) + " more bytes left out ---";

        const std::vector<std::string> log = MemoLines(dialog->MemoLog);
        EXPECT_NE(std::find(log.begin(), log.end(), "cmd> Read file, total len=" + std::to_string(kPageBytes)),
                  log.end());

        ShowTab(dialog->tsHtmlSource);
        const std::vector<std::string> source = MemoLines(dialog->MemoSource);
        ASSERT_GT(source.size(), 2u);
        EXPECT_EQ(source.front().substr(0, 24), page.substr(0, 24));
        EXPECT_EQ(source.back(), leftOut);
        std::size_t shownChars = 0;
        for (const std::string& line : source) shownChars += line.size();
        EXPECT_LE(shownChars, 2u * 1024 * 1024 + leftOut.size());
        EXPECT_GT(shownChars, 2u * 1024 * 1024 - source.size() * 2);
        // The end of the source is reached like any other line.
        QPlainTextEdit* editor = dialog->MemoSource->GetEditor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(editor->textCursor().blockNumber(), static_cast<int>(source.size()) - 1);
        dialog->grab();
        bvtest::SaveScreenshot(dialog.get(), name + "_source_end");

        ShowTab(dialog->tsPage);
        const std::vector<std::string> shown = bvtest::PageTextLines(dialog->WebViewLite1);
        ASSERT_GT(shown.size(), 2u);
        EXPECT_EQ(shown.front().substr(0, 19), "Row 0000000 next xx");
        EXPECT_EQ(shown.back(), pageLeftOut);
        TInnerPanel* panel = dialog->WebViewLite1->InnerPanel();
        panel->setFocus();
        QTest::keyClick(panel, Qt::Key_End);
        EXPECT_GT(dialog->WebViewLite1->VertScrollBar()->Position(), 1000);
        // The viewer keeps no more of the page than it lays out.
        EXPECT_LE(dialog->WebViewLite1->Content().size(), 1024u * 1024);
        dialog->grab();
        bvtest::SaveScreenshot(dialog.get(), name + "_page_end");
    }

    THttpTestServer server;
    bvtest::EngineTestEnv env;
    std::unique_ptr<TdlgLog> dialog;
    std::vector<std::string> boxes;

private:
    TAnswerHook previousHook_;
};

TEST_F(LogDialogHugePageTest, EveryTabShowsTheBeginningOfAPageAtTheBodyCap) {
    const std::string page = HugePage(false);
    server.Answer("/huge", THttpScript::Response(200, {"Content-Type: text/html"}, page));
    server.Answer("/small", THttpScript::Response(200, {"Content-Type: text/html"}, "<p>Small <b>page</b></p>"));
    Get(server.Url("/huge"));
    ExpectEveryTabShowsTheBeginning(page, "lines");

    // The rest of the window works: the next GET replaces everything.
    Get(server.Url("/small"));
    EXPECT_EQ(MemoLines(dialog->MemoSource), (std::vector<std::string>{"<p>Small <b>page</b></p>"}));
    ShowTab(dialog->tsPage);
    EXPECT_EQ(bvtest::PageTextLines(dialog->WebViewLite1), (std::vector<std::string>{"Small page"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LogDialogHugePageTest, EveryTabShowsTheBeginningOfAOneLinePage) {
    const std::string page = HugePage(true);
    ASSERT_EQ(page.find('\n'), std::string::npos);
    server.Answer("/one-line", THttpScript::Response(200, {"Content-Type: text/html"}, page));
    Get(server.Url("/one-line"));
    ExpectEveryTabShowsTheBeginning(page, "one_line");
    // Broken for reading into short lines.
    for (const std::string& line : MemoLines(dialog->MemoSource)) ASSERT_LT(line.size(), 80u) << line;
}

TEST_F(LogDialogHugePageTest, TheMemoryOfAHugePageGoesBackWhenTheWindowCloses) {
#ifdef BV_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's allocator keeps no heap statistics";
#else
    server.Answer("/huge", THttpScript::Response(200, {"Content-Type: text/html"}, HugePage(false)));
    server.Answer("/small", THttpScript::Response(200, {"Content-Type: text/html"}, "<p>Small <b>page</b></p>"));
    // A window of a small page first, so that what any window keeps for
    // good (fonts, styles, the thread pool) is in the count before.
    Get(server.Url("/small"));
    ShowTab(dialog->tsHtmlSource);
    ShowTab(dialog->tsPage);
    CloseDialog();
    const std::size_t before = HeapInUse();

    Get(server.Url("/huge"));
    ShowTab(dialog->tsHtmlSource);
    ShowTab(dialog->tsPage);
    EXPECT_GT(HeapInUse(), before + kPageBytes);
    CloseDialog();
    // The test server's connection may still be letting go of its copy.
    std::size_t after = 0;
    EXPECT_TRUE(Eventually([&] { return (after = HeapInUse()) <= before + before / 10; }, 20000))
        << "before " << before << ", after " << after;
#endif
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
