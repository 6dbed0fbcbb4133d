// The progress window's timer under a real X server: while it keeps on top,
// a window raised above it is below it again within a timer tick or two;
// with keep-on-top off, and while a task dialog is up, it stays where the
// other window put it.

#include "controls/progress_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "controls/main_form.h"
#include "controls/progress_form.h"
#include "controls/task_dialog.h"
#include "foundation/message_boxes.h"
#include "support/screenshots.h"
#include "support/xvfb_server.h"

// Xlib's macros (None, Bool, Status ...) break Qt and GoogleTest headers:
// it comes last.
#include <X11/Xlib.h>

namespace {

std::string g_noServer;  // why the tests cannot run; "" when the server runs

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};

// The longest wait for an effect: generous, so that a machine busy with
// other work (and its slow X server) still passes; an effect that comes
// ends the wait at once.
constexpr int kWaitMs = 15000;

// Processes events until the condition holds or ms have passed.
bool Within(int ms, const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

class ProgressOnTop : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_noServer.empty()) GTEST_SKIP() << g_noServer;
        display_.reset(XOpenDisplay(qgetenv("DISPLAY").constData()));
        ASSERT_NE(display_, nullptr);
        SetApplicationTitle("QV-Brokvine");
        mainForm_ = std::make_unique<QWidget>();
        mainForm_->setGeometry(100, 100, 600, 400);
        SetMainForm(mainForm_.get());
        mainForm_->show();
        other_.setWindowTitle("other");
        other_.setGeometry(150, 150, 500, 350);
        other_.show();
        ASSERT_TRUE(Within(kWaitMs, [&] { return Index(mainForm_.get()) >= 0 && Index(&other_) >= 0; }));
        mainForm_->activateWindow();
        ASSERT_TRUE(Within(kWaitMs, [&] { return QApplication::activeWindow() == mainForm_.get(); }));
    }
    void TearDown() override {
        HideProgressWindow();
        SetMainForm(nullptr);
        mainForm_.reset();
        SetApplicationTitle("");
    }

    // The window's place in the X server's stacking order (bottom first);
    // -1 when it is not a child of the root window.
    int Index(QWidget* w) {
        const Window id = static_cast<Window>(w->winId());
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XSync(display_.get(), False);
        if (XQueryTree(display_.get(), DefaultRootWindow(display_.get()), &root, &parent, &children, &count) == 0)
            return -1;
        int index = -1;
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == id) index = int(i);
        if (children != nullptr) XFree(children);
        return index;
    }
    bool IsAbove(QWidget* a, QWidget* b) { return Index(a) > Index(b); }
    // Qt sends the raise with its next traffic; sync sends it now.
    void RaiseOther() {
        other_.raise();
        QGuiApplication::sync();
    }

    std::unique_ptr<Display, DisplayCloser> display_;
    std::unique_ptr<QWidget> mainForm_;
    QWidget other_;
};

TEST_F(ProgressOnTop, TimerRaisesItAboveAnotherWindowOnlyWhileKeepingOnTop) {
    ShowProgressWindow(mainForm_.get(), "Checking", "One URL in the browser");
    TQVProgress* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TQVProgress*>(top)) w = p;
    ASSERT_NE(w, nullptr);
    // A faster tick; the wait below still allows the designed 1 s and more.
    w->Timer1->setInterval(100);
    int ticks = 0;
    QObject::connect(w->Timer1, &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(Within(kWaitMs, [&] { return Index(w) >= 0; }));
    // Shown without taking the focus from the main form.
    EXPECT_FALSE(Within(300, [&] { return QApplication::activeWindow() != mainForm_.get(); }));

    // The timer waits while the other window is raised: on a busy machine
    // its next tick could otherwise raise the window back before the test
    // sees the other one on top.
    w->Timer1->stop();
    RaiseOther();
    ASSERT_TRUE(Within(kWaitMs, [&] { return IsAbove(&other_, w); }));
    w->Timer1->start();
    EXPECT_TRUE(Within(kWaitMs, [&] { return IsAbove(w, &other_); }));
    bvtest::SaveScreenshot(w, "progress-on-top");

    // Off: three ticks later the other window is still above it.
    EXPECT_TRUE(SetProgressStayOnTop(false));
    RaiseOther();
    ASSERT_TRUE(Within(kWaitMs, [&] { return IsAbove(&other_, w); }));
    ticks = 0;
    ASSERT_TRUE(Within(kWaitMs, [&] { return ticks >= 3; }));
    EXPECT_TRUE(IsAbove(&other_, w));

    // On again: back on top.
    EXPECT_FALSE(SetProgressStayOnTop(true));
    EXPECT_TRUE(Within(kWaitMs, [&] { return IsAbove(w, &other_); }));
    // Raised, never activated.
    EXPECT_EQ(QApplication::activeWindow(), mainForm_.get());
}

TEST_F(ProgressOnTop, TimerLeavesItBelowAnOpenTaskDialog) {
    ShowProgressWindow(mainForm_.get(), "Checking", "One URL in the browser");
    TQVProgress* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TQVProgress*>(top)) w = p;
    ASSERT_NE(w, nullptr);
    w->Timer1->setInterval(100);
    int ticks = 0;
    QObject::connect(w->Timer1, &QTimer::timeout, [&] { ++ticks; });
    ASSERT_TRUE(Within(kWaitMs, [&] { return Index(w) >= 0; }));

    bool dialogSeen = false;
    bool belowAfterTicks = false;
    int waits = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TMyTaskDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (!dialog->isVisible() || Index(dialog) < 0 || !IsAbove(dialog, w)) {
            // Never above it: the test fails instead of waiting for ever.
            if (++waits > kWaitMs / 10) dialog->done(0);
            return;
        }
        driver.stop();
        dialogSeen = true;
        ticks = 0;
        Within(kWaitMs, [&] { return ticks >= 5; });
        belowAfterTicks = IsAbove(dialog, w);
        bvtest::SaveScreenshot(dialog, "dialog-over-progress");
        dialog->done(0);
    });
    driver.start(10);
    MyTaskDlgButtons("Title", "Text", {"Yes", "No"});
    ASSERT_TRUE(dialogSeen);
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(belowAfterTicks);
}

}  // namespace

int main(int argc, char** argv) {
    // The server outlives the application that draws on it.
    bvtest::XvfbServer server;
    g_noServer = bvtest::StartXvfbForQt(server, "progress window tests");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
