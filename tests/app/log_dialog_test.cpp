// The log window on real widgets: a GET through the real HTTP client
// against the test server, its log lines as they come, the page source, the
// Page tab, aborting and closing, and a browser test through the real
// helper program and headless Chromium.

#include "app/log_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/button.h"
#include "controls/page_control.h"
#include "controls/progress_form.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_label.h"
#include "controls/qv_status_bar.h"
#include "engine/check/check_lock.h"
#include "engine/check/check_test_world.h"
#include "engine/engine_state.h"
#include "engine/sources/program_settings.h"
#include "foundation/dpi_scaling.h"
#include "foundation/shell_open.h"
#include "foundation/string_routines.h"
#include "platform/answer_hook.h"
#include "support/http_test_server.h"
#include "support/screenshots.h"
#include "views/web_view_lite.h"
#include "views/web_view_lite_support.h"
#include "views/plus_memo.h"

namespace {

using bvtest::HttpResponseBytes;
using bvtest::THttpScript;
using bvtest::THttpTestServer;

// Processes events until the condition holds; False after timeoutMs.
bool Eventually(const std::function<bool()>& condition, int timeoutMs = 60000) {
    // The condition is looked at before the clock, so one that holds at once returns true without
    // any event being processed. Otherwise events run in slices of at most 20 ms between two
    // looks.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Returns a copy, so a caller can go on comparing while events change the memo.
std::vector<std::string> Lines(TPlusMemo* memo) {
    std::vector<std::string> lines;
    for (int i = 0; i < memo->GetLines()->Count(); ++i) lines.push_back(memo->GetLines()->Get(i));
    return lines;
}

// The memo's lines joined without breaks: a wrapped text as it came.
std::string Joined(TPlusMemo* memo) {
    // Breaks that belong to the text itself are lost as well, so expected texts are written
    // without their newlines.
    std::string text;
    for (const std::string& line : Lines(memo)) text += line;
    return text;
}

// Compares the whole line; HasLineStarting serves for lines whose end varies, such as a number
// after "#".
bool HasLine(TPlusMemo* memo, const std::string& line) {
    const std::vector<std::string> lines = Lines(memo);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool HasLineStarting(TPlusMemo* memo, const std::string& start) {
    for (const std::string& line : Lines(memo))
        if (line.starts_with(start)) return true;
    return false;
}

// A header block of a 200 answer whose body then drips in.
std::string HeadOf(int bodyLength, const std::string& type = "text/html") {
    // The length is only promised here: the script must send as many bytes afterwards. HeadOf(100)
    // followed by a stall leaves the client waiting for a body that does not come.
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(bodyLength) +
           "\r\n\r\n";
}

// The dialog's picture once its tab widths have settled (the first paint
// after a caption change fits them, the next one draws them).
std::string Snap(QWidget* dialog, const std::string& name) {
    dialog->grab();
    return bvtest::SaveScreenshot(dialog, name);
}

// The tests fill this by position, so {false, false, true} means that only Abort is enabled. The
// order must match the one Buttons() returns.
struct TButtons {
    bool get, edge, abort;
    bool operator==(const TButtons&) const = default;
};

// Holds one dialog per test, with message boxes and opened links caught in lists instead of
// reaching the desktop. Tests drive the dialog through its own buttons and wait in Eventually,
// because the work of a GET runs in a thread while the test must keep events flowing.
class LogDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each box is answered with OK at once, so no modal loop stops a test; its text is kept
        // for comparison.
        previousHook_ = SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        // Answering true tells the program that the address was opened, though no browser starts.
        previousOpener_ = SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url.toString().toStdString());
            return true;
        });
        dialog = std::make_unique<TdlgLog>();
    }
    void TearDown() override {
        // Some tests free the dialog themselves, so it may already be null here.
        if (dialog) {
            // A test that failed halfway leaves no worker behind.
            dialog->AbortRequested = true;
            Eventually([this] { return !dialog->Busy; });
            dialog.reset();
        }
        // The worker deletes itself once it has ended.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hooks capture this fixture, so they are put back before it goes, but only after the
        // dialog, which could still call them.
        SetDocumentOpener(std::move(previousOpener_));
        SetAnswerHook(std::move(previousHook_));
    }

    // Shows the dialog with the URL typed in.
    void ShowWith(const std::string& url) {
        // Can be called again on a dialog that is already shown; the typed text is then simply
        // replaced. A failed ASSERT leaves only this helper, not the test that called it.
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->dfUrl->setText(QString::fromStdString(url));
    }
    // GET on the URL, until the result is shown.
    void Get(const std::string& url) {
        ShowWith(url);
        dialog->pbGET->click();
        // Busy turns false when the result is in the window. The thread object may live a little
        // longer, so tests that care wait for RunningThread() separately.
        ASSERT_TRUE(Eventually([this] { return !dialog->Busy; }));
    }
    TButtons Buttons() const {
        return {dialog->pbGET->isEnabled(), dialog->pbEdge->isEnabled(), dialog->pbAbort->isEnabled()};
    }
    std::string LogCaption() const { return dialog->tsLog->Caption(); }
    std::string SourceCaption() const { return dialog->tsHtmlSource->Caption(); }
    TWebViewLite* Page() const { return dialog->WebViewLite1; }
    // The centre of the first piece of the page showing word, in the
    // viewer's panel; (-1, -1) when none is in view.
    QPoint PieceAt(const std::string& word) const {
        // Events and the repaint come first, so that the layout read below belongs to the page now
        // shown. A piece must equal the word exactly; a word with a full stop attached does not
        // match.
        TInnerPanel* panel = Page()->InnerPanel();
        QApplication::processEvents();
        panel->repaint();
        const TWVPars& visible = panel->VisibleLayout();
        for (int i = 0; i < visible.LineCount(); ++i)
            for (const TWVBlock& b : visible.GetLine(i)->Blocks)
                if (b.Text == word)
                    return {b.X - panel->ScrollX() + b.Width / 2,
                            i * panel->LineHeight() + panel->TopMargin() + panel->LineHeight() / 2};
        // A point outside the panel, so it cannot be mistaken for a real position.
        return {-1, -1};
    }
    // The page tab made active with the mouse, as the user does.
    void ClickPageTab() {
        // Clicks the middle of the tab: a tab from x = 60 to 120 is hit at 90. Tests that only
        // need the tab in front call SetActivePage instead.
        TQVPageControl* pc = dialog->QVPageControl1;
        const TRect r = pc->TabRect(pc->IndexOfPage(dialog->tsPage));
        QTest::mouseClick(pc, Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
        ASSERT_EQ(pc->ActivePage(), dialog->tsPage);
    }

    // Members are destroyed from the last to the first, so the dialog goes before the server and
    // the environment it works with, even if TearDown did not free it.
    bvtest::EngineTestEnv env;
    THttpTestServer server;
    std::unique_ptr<TdlgLog> dialog;
    std::vector<std::string> boxes;
    std::vector<std::string> opened;

private:
    TAnswerHook previousHook_;
    TDocumentOpener previousOpener_;
};

TEST_F(LogDialogTest, StartsAsDesigned) {
    ShowWith("https://");
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Show Log");
    // Designed sizes are given in unscaled pixels and pass through ScaleForDpi, so the
    // expectations hold at other screen densities too.
    EXPECT_EQ(dialog->minimumSize(), QSize(ScaleForDpi(520), ScaleForDpi(350)));
    EXPECT_EQ(dialog->Panel1->height(), ScaleForDpi(89));
    EXPECT_EQ(dialog->pbGET->text().toStdString(), "&GET");
    EXPECT_TRUE(dialog->pbGET->isDefault());
    EXPECT_EQ(Buttons(), (TButtons{true, true, false}));
    EXPECT_EQ(dialog->QVPageControl1->ActivePage(), dialog->tsLog);
    EXPECT_EQ(LogCaption(), "Log");
    EXPECT_EQ(SourceCaption(), "HTML-Source");
    EXPECT_EQ(dialog->tsPage->Caption(), "Page");
    EXPECT_EQ(LogDialog, dialog.get());
    EXPECT_EQ(dialog->focusWidget(), dialog->dfUrl);
    // The panel stays on top and the pages fill the rest at any size.
    dialog->resize(ScaleForDpi(800), ScaleForDpi(600));
    EXPECT_EQ(dialog->Panel1->geometry(), QRect(0, 0, ScaleForDpi(800), ScaleForDpi(89)));
    // The pages start where the panel ends and take the remaining height: at a scale of one, 600 -
    // 89 = 511 pixels.
    EXPECT_EQ(dialog->QVPageControl1->geometry(),
              QRect(0, ScaleForDpi(89), ScaleForDpi(800), ScaleForDpi(600) - ScaleForDpi(89)));
    // The status panel sits at the bottom of the page area.
    dialog->QVPageControl1->SetActivePage(dialog->tsPage);
    TWebViewLite* page = dialog->WebViewLite1;
    EXPECT_EQ(dialog->QVStatusBar1->geometry().bottom(), page->contentsRect().bottom());
    EXPECT_EQ(dialog->QVStatusBar1->width(), page->contentsRect().width());
    // The viewer's horizontal bar docks above the status panel.
    const QWidget* bar = page->HorzScrollBar()->parentWidget();
    // QRect::bottom() is the last row inside the rectangle. A bar in rows 0 to 9 above a panel
    // that starts at row 10 gives 9 <= 10 - 1, so touching is allowed and overlapping is not.
    EXPECT_LE(bar->geometry().bottom(), dialog->QVStatusBar1->geometry().top() - 1);
    EXPECT_FALSE(Page()->aaa_Border());
    EXPECT_TRUE(Page()->aaa_WrapAtBorder());
    Snap(dialog.get(), "empty_page_tab");
    // Freed here rather than in TearDown, to see that the destructor clears the global pointer.
    dialog.reset();
    EXPECT_EQ(LogDialog, nullptr);
}

TEST_F(LogDialogTest, PresetUrlIsShownOnlyWhenItIsAnHttpUrl) {
    const struct {
        const char* preset;
        const char* shown;
    } cases[] = {
        {"ftp://x/", "https://"},
        {"", "https://"},
        {"/home/a/page.htm", "https://"},
        {"http://h/", "http://h/"},
        {"HTTPS://h/x?y=1", "HTTPS://h/x?y=1"},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each case, with the preset set before show(), as a caller would do
        // it.
        TdlgLog d;
        d.PresetUrl = c.preset;
        d.show();
        EXPECT_EQ(d.dfUrl->text().toStdString(), c.shown) << c.preset;
    }
}

TEST_F(LogDialogTest, GetRequestsTheCleanedUrlAndShowsEachLineWhileTheBodyStillComes) {
    // 12 + 990 + 14 characters and the newline make 1017 bytes, sent as ten pieces of 100 and one
    // of 17.
    const std::string body = "<html><body>" + std::string(990, 'x') + "</body></html>\n";
    // The body drips for about a second and a half.
    server.Answer("/a%20b/x.htm?q=1&amp;r=2",
                  THttpScript().Send(HeadOf(static_cast<int>(body.size()))).Drip(body, 100, 150));
    const std::string port = std::to_string(server.Port());
    // Each part of this address tests one step of the cleaning: the capital scheme, the blank that
    // must become "%20", and the fragment that must not reach the server.
    ShowWith("HTTP://127.0.0.1:" + port + "/a b/x.htm?q=1&amp;r=2#frag");
    dialog->pbGET->click();

    // This line comes while the body is still dripping, which gives the checks below their time
    // window.
    ASSERT_TRUE(Eventually([this] { return HasLine(dialog->MemoLog, "cmd> Send request done"); }));
    // The body has not ended: the result is still to come.
    EXPECT_TRUE(dialog->Busy);
    EXPECT_FALSE(HasLineStarting(dialog->MemoLog, "cmd> Read file"));
    EXPECT_EQ(Buttons(), (TButtons{false, false, true}));
    // Count and caption are read with no events processed in between, so a line arriving from the
    // thread cannot make them differ.
    EXPECT_EQ(LogCaption(), "Logfile  (" + std::to_string(dialog->MemoLog->GetLines()->Count()) + ")  ");
    // The source count already reads 0 although no source has arrived.
    EXPECT_EQ(SourceCaption(), "HTML Sourcecode  (0)  ");
    // Asserted, since the next line uses the pointer.
    ASSERT_NE(dialog->RunningThread(), nullptr);
    EXPECT_EQ(dialog->RunningThread()->stackSize(), 4u * 1024 * 1024);
    // The window stays open meanwhile.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(Eventually([this] { return !dialog->Busy; }));
    // Asserted, because the lines below take the first request; it also shows that the GET was
    // sent just once.
    ASSERT_EQ(server.RequestCount(), 1);
    // A typed address is no HTML: its "&amp;" is asked for as it stands.
    EXPECT_EQ(server.Requests()[0].target, "/a%20b/x.htm?q=1&amp;r=2");
    EXPECT_EQ(server.Requests()[0].Header("accept-language"), "en");
    EXPECT_EQ(server.Requests()[0].Header("user-agent"), GetCheckUserAgent());
    EXPECT_TRUE(HasLine(dialog->MemoLog, "Statuscode: 200"));
    EXPECT_TRUE(HasLineStarting(dialog->MemoLog, "cmd> Read file, total len=" + std::to_string(body.size())));
    const int logLines = dialog->MemoLog->GetLines()->Count();
    EXPECT_EQ(LogCaption(), "Logfile  (" + std::to_string(logLines) + ")  ");
    // The body's final newline is missing here because Joined drops line breaks.
    EXPECT_EQ(Joined(dialog->MemoSource), "<html><body>" + std::string(990, 'x') + "</body></html>");
    EXPECT_EQ(SourceCaption(), "HTML Sourcecode  (" + std::to_string(dialog->MemoSource->GetLines()->Count()) + ")  ");
    EXPECT_EQ(Buttons(), (TButtons{true, true, false}));
    // The worker deletes itself once it has ended.
    EXPECT_TRUE(Eventually([this] { return dialog->RunningThread() == nullptr; }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LogDialogTest, TextThatIsNoHttpUrlGivesTheBoxAndChangesNothing) {
    for (const char* typed : {"not a url", "ftp://127.0.0.1/x", ""}) {
        ShowWith(typed);
        // Known old texts make it visible if a refused address cleared or replaced anything.
        dialog->MemoLog->SetText("old log");
        dialog->MemoSource->SetText("old source");
        // Emptied for each round, so exactly one box is expected for each typed text.
        boxes.clear();
        dialog->pbGET->click();
        EXPECT_EQ(boxes, (std::vector<std::string>{"Error in URL"})) << typed;
        EXPECT_FALSE(dialog->Busy) << typed;
        EXPECT_EQ(Buttons(), (TButtons{true, true, false})) << typed;
        EXPECT_EQ(dialog->MemoLog->GetText(), "old log") << typed;
        EXPECT_EQ(dialog->MemoSource->GetText(), "old source") << typed;
        // The caption gains its line count only with a request; the plain "Log" shows that none
        // was started.
        EXPECT_EQ(LogCaption(), "Log") << typed;
    }
    EXPECT_EQ(server.RequestCount(), 0);
}

// Characters of the source tab without its line breaks.
std::size_t SourceChars(TPlusMemo* memo) {
    // For 50 lines of 99 characters this gives 4950, not the 5000 bytes of the body, since the 50
    // newlines are not counted.
    std::size_t n = 0;
    for (const std::string& line : Lines(memo)) n += line.size();
    return n;
}

TEST_F(LogDialogTest, DownloadFilesAndBinaryBodiesShowAtMostAThousandBytes) {
    // 50 lines of 99 characters.
    std::string body;
    for (int i = 0; i < 50; ++i) body += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
    ASSERT_EQ(body.size(), 5000u);
    // The first case is cut for its file extension although its type is text, the second for its
    // type although its name has no extension. The third is plain text and must come whole.
    const struct {
        const char* target;
        const char* type;
        std::size_t maxChars;
    } cases[] = {
        {"/file.zip", "text/plain", 1000},
        {"/data", "application/octet-stream", 1000},
        {"/notes.txt", "text/plain", 4950},
    };
    for (const auto& c : cases) {
        server.Answer(c.target, THttpScript::Response(200, {std::string("Content-Type: ") + c.type}, body));
        Get(server.Url(c.target));
        EXPECT_TRUE(HasLine(dialog->MemoLog, std::string("hdr> Content-Type: ") + c.type)) << c.target;
        // The header states the full length even when the source tab shows only the beginning.
        EXPECT_TRUE(HasLine(dialog->MemoLog, "hdr> Content-Length: 5000")) << c.target;
        EXPECT_LE(SourceChars(dialog->MemoSource), c.maxChars) << c.target;
        // Allows for the breaks that SourceChars does not count: a body cut at 1000 bytes must
        // still show at least 901 characters.
        EXPECT_GE(SourceChars(dialog->MemoSource), c.maxChars - 99) << c.target;
    }
}

TEST_F(LogDialogTest, ALongOneLineSourceIsBrokenIntoShortLines) {
    std::string body = "<html><body><p>";
    while (body.size() < 290) body += "ab cde f ";
    body += "</p></body></html>";
    // 15 characters and 31 fillers of nine make 294, and the closing tags bring it to 312. Cutting
    // at 300 gives a body without any newline that ends inside those tags.
    body.resize(300, ' ');
    server.Answer("/one-line", THttpScript::Response(200, {"Content-Type: text/html"}, body));
    Get(server.Url("/one-line"));
    const std::vector<std::string> lines = Lines(dialog->MemoSource);
    // The body came as one line, so more than three lines can only come from the breaking; the
    // loop below then bounds their length.
    ASSERT_GT(lines.size(), 3u);
    for (const std::string& line : lines) EXPECT_LT(line.size(), 72u) << line;
    EXPECT_EQ(SourceCaption(), "HTML Sourcecode  (" + std::to_string(lines.size()) + ")  ");
}

TEST_F(LogDialogTest, AbortEndsADrippingBodyWithATimeoutLine) {
    // 8000 bytes in pieces of 100, one each second, take 80 pieces and so eighty seconds.
    const std::string body(8000, 'z');
    // Eighty seconds of body unless aborted.
    server.Answer("/slow", THttpScript().Send(HeadOf(8000, "text/plain")).Drip(body, 100, 1000));
    ShowWith(server.Url("/slow"));
    // Wherever the abort lands after the send, among the header lines or
    // while the body is awaited, it ends in the same line.
    for (const std::string shown : {"cmd> Send request done", "Statuscode: 200"}) {
        // Both rounds use the same dialog, so the second also shows that a GET can start again
        // after an aborted one.
        SCOPED_TRACE(shown);
        dialog->pbGET->click();
        ASSERT_TRUE(Eventually([&] { return HasLine(dialog->MemoLog, shown); }));
        QElapsedTimer timer;
        timer.start();
        dialog->pbAbort->click();
        ASSERT_TRUE(Eventually([this] { return !dialog->Busy; }));
        // Far sooner than the body's eighty seconds, also on a busy machine.
        EXPECT_LT(timer.elapsed(), 30000);
        // Only the start is compared, because what follows "#" is not fixed by this test.
        EXPECT_TRUE(HasLineStarting(dialog->MemoLog, "error> timeout #"));
        EXPECT_EQ(Buttons(), (TButtons{true, true, false}));
        EXPECT_EQ(LogCaption(), "Logfile  (" + std::to_string(dialog->MemoLog->GetLines()->Count()) + ")  ");
    }

    // The next GET starts without the old abort request.
    server.Answer("/quick", THttpScript::Response(200, {"Content-Type: text/plain"}, "done"));
    Get(server.Url("/quick"));
    // Finding no error line also shows that the log was replaced: the aborted round had left one
    // in it.
    EXPECT_FALSE(HasLineStarting(dialog->MemoLog, "error> "));
    EXPECT_EQ(dialog->MemoSource->GetText(), "done");
}

TEST_F(LogDialogTest, TheWindowStaysOpenDuringAStalledGetAndClosesAfterAbort) {
    // The header promises 100 bytes and the server then sends nothing, so the GET stays busy until
    // it is aborted.
    server.Answer("/stall", THttpScript().Send(HeadOf(100)).Stall());
    ShowWith(server.Url("/stall"));
    dialog->pbGET->click();
    ASSERT_TRUE(Eventually([this] { return HasLine(dialog->MemoLog, "cmd> Send request done"); }));
    // Closing, the Escape key and reject() are separate ways out of a dialog, and each must be
    // refused while the GET runs.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    EXPECT_TRUE(dialog->isVisible());

    dialog->pbAbort->click();
    ASSERT_TRUE(Eventually([this] { return !dialog->Busy; }));
    // The result of close() tells whether the window accepted it, so the earlier refusal must have
    // ended with the GET.
    EXPECT_TRUE(dialog->close());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LogDialogTest, FreeingTheDialogDuringAGetEndsTheWorkerFirst) {
    server.Answer("/stall", THttpScript().Send(HeadOf(100)).Stall());
    ShowWith(server.Url("/stall"));
    dialog->pbGET->click();
    ASSERT_TRUE(Eventually([this] { return HasLine(dialog->MemoLog, "cmd> Send request done"); }));
    // QPointer turns null when the thread object is deleted. It is needed because the dialog,
    // which would otherwise be asked for its thread, is gone by then.
    QPointer<TLogThread> thread = dialog->RunningThread();
    ASSERT_NE(thread, nullptr);
    // No abort is requested beforehand: the destructor itself has to deal with the running GET.
    dialog.reset();
    EXPECT_EQ(LogDialog, nullptr);
    // The thread object is deleted through the event loop, so events must be processed before the
    // pointer turns null.
    ASSERT_TRUE(Eventually([&] { return thread == nullptr; }));
}

TEST_F(LogDialogTest, PageTabShowsTheSourceWithoutScriptsAndReportsItsLinks) {
    server.Answer("/p", THttpScript::Response(200, {"Content-Type: text/html"},
                                              "<html><head><script>alert('boo');</script></head>\n"
                                              "<body><h1>Title</h1><p>Go <a href=\"https://127.0.0.1/next\">next "
                                              "page</a> now.</p></body></html>"));
    Get(server.Url("/p"));
    TWebViewLite* page = Page();
    ClickPageTab();
    EXPECT_TRUE(page->IsHtml());
    // Looks at what the viewer was given, not at what it draws: the script must already be gone
    // from the text, while the link below is kept as written.
    EXPECT_EQ(page->Content().find("alert"), std::string::npos);
    EXPECT_NE(page->Content().find("<a href=\"https://127.0.0.1/next\">next page</a>"), std::string::npos);
    EXPECT_EQ(page->PageUrl(), "");
    // No base folder: the viewer's folder of relative images is the root.
    EXPECT_EQ(page->BaseFolder(), "/");
    EXPECT_EQ(PieceAt("alert"), QPoint(-1, -1));

    // The link under the mouse shows in the status panel; a click opens it.
    TInnerPanel* panel = page->InnerPanel();
    // The link text "next page" is laid out in separate pieces, so its first word is enough to
    // find a point on the link.
    const QPoint link = PieceAt("next");
    ASSERT_NE(link, QPoint(-1, -1));
    QTest::mouseMove(panel, link);
    ASSERT_TRUE(Eventually([this] { return dialog->QVStatusBar1->Text() == "https://127.0.0.1/next"; }));
    Snap(dialog.get(), "page_tab_link_hover");
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, link);
    // Comparing the whole list also shows that one click opens the address once.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://127.0.0.1/next"}));
    // Leaving the link empties the status panel.
    QTest::mouseMove(panel, QPoint(panel->width() - 5, panel->height() - 5));
    EXPECT_TRUE(Eventually([this] { return dialog->QVStatusBar1->Text().isEmpty(); }));
}

TEST_F(LogDialogTest, PageTabLaysOutThePageTextNotTheSourceBrokenForReading) {
    // Source lines that the source tab breaks into short lines; with fillers
    // of every length one of its breaks falls right after the link, where
    // the page has no blank.
    std::string body = "<html><body>\n";
    // Filler lengths 0 to 79 move the link one character further in each line, so the source's
    // breaking column meets each part of the sentence in turn.
    for (int filler = 0; filler < 80; ++filler)
        body += "<p>" + std::string(filler, 'f') + "</p><p>See <a href=\"x\">the other page</a>. Done</p>\n";
    body += "</body></html>";
    server.Answer("/links", THttpScript::Response(200, {"Content-Type: text/html"}, body));
    Get(server.Url("/links"));
    ASSERT_GT(dialog->MemoSource->GetLines()->Count(), 80);
    ClickPageTab();
    int sentences = 0;
    for (const std::string& line : bvtest::PageTextLines(Page())) {
        // Skips the filler paragraphs, which hold nothing but the letter f.
        if (line.find("See") == std::string::npos) continue;
        ++sentences;
        // A break taken over from the source tab would appear as an extra blank, for example
        // before the full stop.
        EXPECT_EQ(line, "See the other page. Done");
    }
    // Without this count the loop would also pass on a page that shows no sentence at all.
    EXPECT_EQ(sentences, 80);
}

TEST_F(LogDialogTest, PageTabWithAnEmptySourceIsOnlyCleared) {
    ShowWith("https://");
    TWebViewLite* page = Page();
    // Puts a page into the viewer directly, past the source tab, which stays empty. Opening the
    // tab must then remove it.
    page->LoadHtml("<p>left over</p>", "https://x/", "/tmp");
    ASSERT_TRUE(page->IsHtml());
    ClickPageTab();
    EXPECT_FALSE(page->IsHtml());
    EXPECT_EQ(page->Content(), "");
    EXPECT_EQ(PieceAt("left"), QPoint(-1, -1));
}

// The marked word's background in the log, behind its first letters.
QRgb BackgroundBehindWord(TdlgLog& dialog, const std::string& path, const std::string& word) {
    // Reads the colour from a saved picture, so the path must show the dialog as it is now, with
    // the log tab in front and not scrolled since; the positions are taken from the live editor.
    const QImage image(QString::fromStdString(path));
    QPlainTextEdit* editor = dialog.MemoLog->GetEditor();
    for (QTextBlock block = editor->document()->firstBlock(); block.isValid(); block = block.next()) {
        // Only header lines count, and case is ignored. In "hdr> Server: cloudflare" the word
        // starts at column 13.
        const qsizetype column = block.text().indexOf(QString::fromStdString(word), 0, Qt::CaseInsensitive);
        if (!block.text().startsWith("hdr> ") || column < 0) continue;
        QTextCursor cursor(block);
        // A position counts from the start of the document: in a block that begins at 120, column
        // 13 is position 133.
        cursor.setPosition(block.position() + static_cast<int>(column));
        const QRect caret = editor->cursorRect(cursor);
        // The caret's rectangle is relative to the viewport and must be mapped to the dialog,
        // which is what the picture shows. Two pixels in and one down lies near the top edge of
        // the line, above the small letters.
        const QPoint p = editor->viewport()->mapTo(&dialog, QPoint(caret.left() + 2, caret.top() + 1));
        // Drops the alpha byte, so an opaque red 0xFFFF0000 compares equal to 0xFF0000.
        return image.pixelColor(p).rgb() & 0xFFFFFF;
    }
    ADD_FAILURE() << "no hdr> line holds " << word;
    // Black, which differs from the expected red; the failure recorded above names the cause.
    return 0;
}

TEST_F(LogDialogTest, CloudflareInTheHeadersIsMarkedRed) {
    server.Answer("/cf", THttpScript::Response(200, {"Content-Type: text/html", "Server: cloudflare"},
                                               "<html><body><p>Behind the wall.</p></body></html>"));
    Get(server.Url("/cf"));
    ASSERT_TRUE(HasLine(dialog->MemoLog, "hdr> Server: cloudflare"));
    const std::string path = Snap(dialog.get(), "log_after_get");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(BackgroundBehindWord(*dialog, path, "cloudflare"), 0xFF0000u);
    // The colour is checked before this switch, since the log's picture has to be taken while its
    // tab is in front.
    dialog->QVPageControl1->SetActivePage(dialog->tsHtmlSource);
    Snap(dialog.get(), "source_after_get");
}

// The progress window on screen with that caption, if any.
bool ProgressShownWith(const std::string& caption) {
    // The list of top-level widgets includes hidden ones, so a progress window that still exists
    // but was closed must be told apart by isVisible().
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<TQVProgress*>(w); progress != nullptr && progress->isVisible())
            if (progress->labelCaption->text().toStdString() == caption) return true;
    return false;
}

TEST_F(LogDialogTest, EdgeShowsTheBrowsersHeadersStatusAndPageDespiteALeftOverAbort) {
    env.UseHelperProgram(BV_EDGE_PROGRAM);
    const std::string html =
        "<html><head><title>Edge page</title></head><body><h1>Seen by the browser</h1>"
        "<p>See <a href=\"https://127.0.0.1/other\">the other page</a>.</p></body></html>";
    server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html", "X-Marker: edge-test"}, html));
    // A cancelled check left the abort flag set.
    SetCheckAbort(true);

    ShowWith(server.Url("/page"));
    bool progressSeen = false;
    bool closedWhileRunning = false;
    QTimer watch;
    // The click below returns only when the helper has finished, so what happens meanwhile can be
    // seen only from a timer that runs in the events processed during it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!dialog->Busy) return;
        // Unlike during a GET, Abort is disabled here too.
        EXPECT_EQ(Buttons(), (TButtons{false, false, false}));
        // Once true, this stays true: the progress window need only be up at one of the ticks, and
        // it is gone again by the end.
        progressSeen = progressSeen || ProgressShownWith("Check via Browser");
        // Tried at each tick while busy; one successful close would be remembered in the flag
        // below.
        dialog->close();
        closedWhileRunning = closedWhileRunning || !dialog->isVisible();
    });
    watch.start(20);
    // The helper runs on the main thread, events processed meanwhile.
    dialog->pbEdge->click();
    watch.stop();
    // The flag is global to the process, so it is cleared for the tests that follow.
    SetCheckAbort(false);

    EXPECT_TRUE(progressSeen);
    EXPECT_FALSE(closedWhileRunning);
    EXPECT_FALSE(ProgressShownWith("Check via Browser"));
    EXPECT_FALSE(dialog->Busy);
    EXPECT_EQ(Buttons(), (TButtons{true, true, false}));
    const std::vector<std::string> log = Lines(dialog->MemoLog);
    ASSERT_GE(log.size(), 3u);
    // The last two lines are the status and the address, all before them headers: of seven lines,
    // 0 to 4 are checked here. Writing i + 2 on the left avoids an unsigned subtraction that could
    // wrap.
    for (std::size_t i = 0; i + 2 < log.size(); ++i) EXPECT_TRUE(log[i].starts_with("hdr> ")) << log[i];
    EXPECT_EQ(log[log.size() - 2], "Statuscode: 200");
    EXPECT_EQ(log.back(), "Url=" + server.Url("/page"));
    EXPECT_TRUE(HasLineStarting(dialog->MemoLog, "hdr> ")) << dialog->MemoLog->GetText();
    EXPECT_EQ(LogCaption(), "Logfile  (" + std::to_string(log.size()) + ")  ");
    const std::string source = Joined(dialog->MemoSource);
    // Searched for rather than compared as a whole, because the source comes from the browser and
    // need not match the sent bytes.
    EXPECT_NE(source.find("<h1>Seen by the browser</h1>"), std::string::npos) << source;
    EXPECT_EQ(SourceCaption(), "HTML Sourcecode  (" + std::to_string(dialog->MemoSource->GetLines()->Count()) + ")  ");
    Snap(dialog.get(), "log_after_edge");

    ClickPageTab();
    // The browser's page must reach the viewer as well; "Seen" is the first word of its heading.
    EXPECT_NE(PieceAt("Seen"), QPoint(-1, -1));
    Snap(dialog.get(), "page_after_edge");
}

}  // namespace

int main(int argc, char** argv) { return bvtest::RunCheckTests(argc, argv); }
