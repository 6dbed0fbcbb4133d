// The helper's form beyond the pages: its error reporting, developer mode
// and what it does without a browser engine.

#include <gtest/gtest.h>

#include <QColor>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <string>
#include <vector>

#include "controls/qv_edit.h"
#include "diagnostics/crash_dialog.h"
#include "diagnostics/freeze_watchdog.h"
#include "diagnostics/trace_thread.h"
#include "edge_form_fixture.h"
#include "platform/answer_hook.h"
#include "support/http_test_server.h"
#include "support/screenshots.h"

namespace {

using bvtest::THttpScript;
using bvtest::THttpTestServer;

// The condition is tested before the clock is read, so even a wait of 0 ms gives it one try.
// Events are pumped on this thread between tries, because work that arrives as Qt events could not
// move on while the test only slept.
bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// Message boxes are answered with IDOK through the hook and their texts kept in boxes, so no box
// can hold up a test and each test can check what was said and how often.
class EdgeFormDiagnosticsTest : public bvtest::EdgeFormTest {
protected:
    void SetUp() override {
        server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html"}, "<p>The whole page.</p>"));
        SetAnswerHook([this](const TMessageRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override {
        // The answer hook holds a pointer to this fixture and a crash hook may hold references to
        // locals of a test body that has ended, so both are cleared before the base class tears
        // down.
        SetAnswerHook({});
        SetCrashDialogHook({});
        bvtest::EdgeFormTest::TearDown();
    }

    THttpTestServer server;
    std::vector<std::string> boxes;
};

TEST_F(EdgeFormDiagnosticsTest, ExceptionOfABrowserEventIsReportedOnceAndTheJobStillEnds) {
    std::vector<TCrashDialogRequest> crashes;
    bool autoContinueAtCrash = false;
    SetCrashDialogHook([&](const TCrashDialogRequest& r) {
        crashes.push_back(r);
        // Sampled inside the hook, as the flag's value at the moment of the fault is what counts,
        // not its value after the run.
        autoContinueAtCrash = AutoContinueEnabled;
        return TCrashChoice::Continue;
    });
    const std::string url = server.Url("/page");
    bool watched = false;
    const bvtest::TEdgeOutcome r = Run(url, bvtest::ShortWaits(), [&](TfrmBVEdgeMain& form, TWVLoader& loader) {
        // The handler is set up as the form is created.
        EXPECT_EQ(FreezeTimeoutSeconds.load(), 120);
        EXPECT_TRUE(AutoContinueEnabled);
        EXPECT_TRUE(TraceThreadRunning());
        EXPECT_EQ(form.windowTitle().toStdString(), "[BVEDGE-" + Crc32Text(ProgramDir()) + "]");
        watched = true;
        int thrown = 0;
        // The counter lives in the lambda itself, hence mutable. It goes up only for matching
        // messages: the first finds 0 and throws, the second finds 1 and passes, so exactly one
        // fault is raised.
        loader.Pipe().SetObserver([thrown](const QJsonObject& m) mutable {
            if (m.value("method").toString() == "Network.requestWillBeSent" && thrown++ == 0)
                throw std::runtime_error("observer fault");
        });
    });
    // Without this check, a callback that was never called would skip its expectations unnoticed.
    ASSERT_TRUE(watched);
    ASSERT_TRUE(r.closed);
    ASSERT_EQ(crashes.size(), 1u);
    // The dialog would continue by itself: no warning stops its count-down.
    EXPECT_TRUE(autoContinueAtCrash);
    EXPECT_TRUE(crashes[0].continueEnabled);
    EXPECT_EQ(crashes[0].notice, "");
    EXPECT_NE(crashes[0].report.find("observer fault"), std::string::npos);
    EXPECT_NE(crashes[0].report.find("URL: " + url), std::string::npos);
    EXPECT_TRUE(r.marker);
    EXPECT_EQ(r.status, 200);
    EXPECT_NE(r.html.find("The whole page."), std::string::npos);
    // A job's close leaves the reporter ending the process at the next fault.
    EXPECT_TRUE(MyExcept->TerminateMode);
}

TEST_F(EdgeFormDiagnosticsTest, NoEngineWritesTheEmptyResultAtOnceInAJob) {
    browserProgram = "no-such-browser-program";
    QElapsedTimer timer;
    timer.start();
    const bvtest::TEdgeOutcome r =
        Run(server.Url("/page"), bvtest::ShortWaits(),
            [](TfrmBVEdgeMain&, TWVLoader& loader) { ASSERT_TRUE(loader.InitializationError()); }, 45000);
    // A bound in seconds tells an answer given at once from one that came only after some wait ran
    // out.
    EXPECT_LT(timer.elapsed(), 5000);
    ASSERT_TRUE(r.closed);
    EXPECT_TRUE(r.marker);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.finalUrl, "");
    EXPECT_EQ(r.rawHeader, "Og==");
    EXPECT_EQ(r.rawMem, "Og==");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("was not found on PATH"), std::string::npos) << boxes[0];
}

// The form is built by hand here instead of through Run, since the test has to look at a window
// that stays open after its result.
TEST_F(EdgeFormDiagnosticsTest, DeveloperModeShowsTheResultAndWritesNothing) {
    ForceDirs(dir.File("temp"));
    const std::string devFile = dir.File("temp/bvedge_dev.ini");
    const std::string url = server.Url("/page");
    // Kept as a string so that the file can be compared byte for byte at the end; a result written
    // over it would show.
    const std::string request = "cachedir=" + CacheDir() + "\r\nurl=" + url + "\r\n";
    bvtest::WriteFileBytes(devFile, request);
    TEdgeRun run;
    run.jobFileName = devFile;
    run.devMode = true;
    run.jobCacheDir = CacheDir();
    run.jobUrl = url;
    run.waits = bvtest::ShortWaits();
    TWVLoader loader;
    loader.UserDataFolder = CacheDir();
    loader.StartWebView2();
    bool closed = false;
    {
        TfrmBVEdgeMain form(run, loader);
        // One flag serves two checks: still false after the result is shown, and true straight
        // after close(), with no event pass between, so the signal must come from within that
        // call.
        QObject::connect(&form, &TfrmBVEdgeMain::closed, [&] { closed = true; });
        form.show();
        ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }, 45000));
        EXPECT_EQ(boxes[0], "StatusCode: 200\r\nUrlAfterCheck: " + url);
        // The window stays for more tries.
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(closed);
        EXPECT_EQ(form.dfUrl->text().toStdString(), url);
        bvtest::SaveScreenshot(&form, "developer_mode");
        // The window draws its own frame: borderless, the blue-grey edge.
        EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        // Pixel (1, 1) lies just inside the top left corner. QColor drops the alpha of the grabbed
        // pixel, so only red, green and blue are compared.
        EXPECT_EQ(QColor(form.grab().toImage().pixel(1, 1)), QColor(194, 208, 222));
        form.close();
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(bvtest::ReadFileBytes(devFile), request);
    EXPECT_FALSE(MyFileExists(dir.File("temp/bvedge_dev.done")));
    // Unlike the close of a job, which leaves this flag set, closing the developer window must not
    // change how later faults are handled.
    EXPECT_FALSE(MyExcept->TerminateMode);
}

TEST_F(EdgeFormDiagnosticsTest, DeveloperModeWithoutEngineShowsTheMessageOnly) {
    ForceDirs(dir.File("temp"));
    const std::string devFile = dir.File("temp/bvedge_dev.ini");
    const std::string request = "url=" + server.Url("/page") + "\r\n";
    bvtest::WriteFileBytes(devFile, request);
    TEdgeRun run;
    run.jobFileName = devFile;
    run.devMode = true;
    run.jobUrl = server.Url("/page");
    TWVLoader loader;
    loader.BrowserProgram = "no-such-browser-program";
    loader.StartWebView2();
    TfrmBVEdgeMain form(run, loader);
    form.show();
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }, 5000));
    EXPECT_NE(boxes[0].find("\"no-such-browser-program\" was not found on PATH"), std::string::npos) << boxes[0];
    // A condition that never holds turns WaitFor into 300 ms of event handling; a second box or a
    // late write would turn up in that time. The result is false by design and ignored.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(bvtest::ReadFileBytes(devFile), request);
    EXPECT_FALSE(MyFileExists(dir.File("temp/bvedge_dev.done")));
}

}  // namespace
