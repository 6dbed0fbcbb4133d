// Finding top-level windows by title and program under a private X server:
// the test's own Qt windows (xcb platform) and a raw Xlib window.

#include "foundation/window_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "foundation/processes.h"
#include "platform/command_line.h"
#include "platform/processes.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"

// Xlib's macros (None, Bool, Status ...) break Qt and GoogleTest headers:
// it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

std::string g_noServer;  // why the tests cannot run; "" when the server runs

// Processes events until the condition holds (bounded).
bool Eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the clock, so one that already holds returns true without
    // processing an event. Otherwise it is retried after each round of events, given at most about
    // 10 ms, until 5 seconds have passed.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The caller owns the window; layout and label are its children and go with it. show() does not
// wait for the X server, so callers poll with Eventually before they rely on the window.
std::unique_ptr<QWidget> ShowWindow(const QString& title) {
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(title, window.get()));
    window->resize(320, 80);
    window->show();
    return window;
}

class WindowSearch : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_noServer.empty()) GTEST_SKIP() << "no private X server: " << g_noServer;
        // The two blanks at each end matter: the table test shows that the search trims them,
        // WhatAWindowTells that GetWindowTextUtf8 keeps them.
        window_ = ShowWindow(QString::fromUtf8("  Brokvine Window Search Ünï Test  "));
        // winId() makes the native window if there is none yet, so the id can be compared with
        // what the search returns.
        id_ = window_->winId();
        // The window turns up in the search only some time after show(). A failed ASSERT here also
        // keeps the test body from running.
        ASSERT_TRUE(Eventually([&] { return FindWindowByTitleAndExe("window search", "") == id_; }));
        bvtest::SaveScreenshot(window_.get(), "search_target");
    }

    std::unique_ptr<QWidget> window_;
    HWND id_ = 0;
};

TEST_F(WindowSearch, ByTitlePartAndProgram) {
    const std::string self = ProgramPath();
    std::string upper = self;
    // The cases that expect 0 for this name need a program path with a lower-case letter in it;
    // otherwise upper would equal self and match.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const struct {
        const char* title;
        std::string program;
        HWND expected;
    } cases[] = {
        {"window search", ProgramFileName(self), id_},
        {"window search", self, id_},
        {"WINDOW SEARCH ÜNÏ", "", id_},  // title case ignored, also beyond ASCII
        // A program file's case counts: file names are case-sensitive.
        {"window search", upper, 0},
        {"ünï test", ProgramFileName(upper), 0},
        {"brokvine window", "", id_},
        {"window search", "sleep", 0},  // another program
        {"window search", "/usr/bin/sleep", 0},
        {"window search", "/tmp/" + ProgramFileName(self), 0},  // same name, other path
        // The window's title is trimmed, the title part is not.
        {"  brokvine", "", 0},
        {"test  ", "", 0},
        {"no such window", "", 0},
        {"", "", 0},
        {" \t ", ProgramFileName(self), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWindowByTitleAndExe(c.title, c.program), c.expected) << c.title << " / " << c.program;
}

TEST_F(WindowSearch, WhatAWindowTells) {
    EXPECT_EQ(GetWindowTextUtf8(id_), "  Brokvine Window Search Ünï Test  ");
    EXPECT_EQ(GetWindowProcessPath(id_), ProgramPath());
    EXPECT_EQ(GetWindowTextUtf8(0), "");
    EXPECT_EQ(GetWindowProcessPath(0), "");
    EXPECT_EQ(GetWindowTextUtf8(0x7fffff01), "");  // no such window: no X error ends us
}

// Both titles contain the part searched for, so only the stacking order can decide. Raising the
// older window again shows that the answer follows the order and not the age of the windows.
TEST_F(WindowSearch, FrontWindowFirst) {
    auto second = ShowWindow("Brokvine Window Search Second");
    const HWND secondId = second->winId();
    bvtest::SaveScreenshot(second.get(), "second");
    second->raise();
    EXPECT_TRUE(Eventually([&] { return FindWindowByTitleAndExe("brokvine window search", "") == secondId; }));
    window_->raise();
    EXPECT_TRUE(Eventually([&] { return FindWindowByTitleAndExe("brokvine window search", "") == id_; }));
}

// A window manager's stacking list, when there is one, gives the order.
TEST_F(WindowSearch, StackingListOfAWindowManager) {
    auto second = ShowWindow("Brokvine Window Search Second");
    const HWND secondId = second->winId();
    // The real order is set to the opposite of the list written below: id_ is in front on the
    // server, secondId is last in the list. When secondId is found afterwards, the answer must
    // come from the list.
    window_->raise();
    ASSERT_TRUE(Eventually([&] { return FindWindowByTitleAndExe("brokvine window search", "") == id_; }));

    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display.get());
    const Atom stacking = XInternAtom(display.get(), "_NET_CLIENT_LIST_STACKING", False);
    // Xlib takes data of format 32 as an array of long, also where a long has 64 bits; an array of
    // 32-bit integers would be misread.
    const unsigned long bottomToTop[] = {id_, secondId};
    XChangeProperty(display.get(), root, stacking, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(bottomToTop), 2);
    // Xlib buffers requests. The search is not given this connection, so the change must have
    // reached the server before the search looks.
    XSync(display.get(), False);
    EXPECT_EQ(FindWindowByTitleAndExe("brokvine window search", ""), secondId);
    // Only the listed windows count.
    EXPECT_EQ(FindWindowByTitleAndExe("brokvine window search ünï", ""), id_);
    // The first window stays on the screen but is left out of the list, so a title part that only
    // it has must now find nothing.
    const unsigned long onlySecond[] = {secondId};
    XChangeProperty(display.get(), root, stacking, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(onlySecond), 1);
    XSync(display.get(), False);
    EXPECT_EQ(FindWindowByTitleAndExe("brokvine window search ünï", ""), 0u);
    // The property belongs to the root window and would outlast this test, steering the searches
    // of later ones. Without it the first window is found again.
    XDeleteProperty(display.get(), root, stacking);
    XSync(display.get(), False);
    EXPECT_EQ(FindWindowByTitleAndExe("brokvine window search ünï", ""), id_);
}

// A window of plain Xlib with only the old Latin-1 title and the process id.
TEST_F(WindowSearch, OldStyleTitle) {
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display.get());
    const Window raw = XCreateSimpleWindow(display.get(), root, 0, 0, 100, 40, 0, 0, 0xffffff);
    // XStoreName sets WM_NAME to these bytes as they are; \xe9 is é in Latin-1, and the result
    // expected below is its UTF-8 form.
    XStoreName(display.get(), raw, "Caf\xe9 Fenster");
    // The window claims this test's own process, which is why ProgramPath() is the program
    // expected for it.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display.get(), raw, XInternAtom(display.get(), "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapRaised(display.get(), raw);
    XSync(display.get(), False);
    EXPECT_EQ(GetWindowTextUtf8(raw), "Café Fenster");
    EXPECT_EQ(FindWindowByTitleAndExe("CAFÉ", ProgramPath()), raw);
    EXPECT_EQ(GetWindowProcessPath(raw), ProgramPath());
    XDestroyWindow(display.get(), raw);
    // The window must be gone on the server before the last search, which expects 0.
    XSync(display.get(), False);
    EXPECT_EQ(FindWindowByTitleAndExe("café", ""), 0u);
}

// Two programs whose paths differ only in case, each with a window of the
// same title: each path finds the window of its own process.
TEST_F(WindowSearch, ProgramsWhosePathsDifferOnlyInCase) {
    // Declared before the processes, so the folder is removed only after their objects are
    // destroyed.
    bvtest::TempDir dir;
    const std::string lower = dir.File("Search Helper");
    const std::string upper = dir.File("SEARCH HELPER");
    // Real copies are needed: on Linux, symbolic links would lead both processes back to one image
    // path.
    std::filesystem::copy_file(std::filesystem::canonical("/bin/sleep"), lower);
    std::filesystem::copy_file(std::filesystem::canonical("/bin/sleep"), upper);
    TChildProcess lowerProcess, upperProcess;
    // Each helper sleeps for 30 seconds, well beyond the 5 seconds Eventually may take, and ends
    // by itself if the test stops early.
    ASSERT_TRUE(lowerProcess.Start({lower, "30", ""}));
    ASSERT_TRUE(upperProcess.Start({upper, "30", ""}));
    // A child shows its own image path only once the new program has been loaded, so the paths are
    // awaited before windows refer to these processes.
    ASSERT_TRUE(Eventually([&] {
        return GetProcessImagePath(lowerProcess.Pid()) == lower && GetProcessImagePath(upperProcess.Pid()) == upper;
    }));

    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(display);
    const Window root = DefaultRootWindow(display.get());
    // The window of the upper-case program is made last: it is in front.
    const auto windowOf = [&](pid_t pid) {
        // The sleeping programs open no windows. The test makes one for each and ties it to the
        // process by _NET_WM_PID alone.
        const Window window = XCreateSimpleWindow(display.get(), root, 0, 0, 100, 40, 0, 0, 0xffffff);
        XStoreName(display.get(), window, "Case Helper");
        const unsigned long id = static_cast<unsigned long>(pid);
        XChangeProperty(display.get(), window, XInternAtom(display.get(), "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
        XMapRaised(display.get(), window);
        return window;
    };
    const Window lowerWindow = windowOf(lowerProcess.Pid());
    const Window upperWindow = windowOf(upperProcess.Pid());
    XSync(display.get(), False);

    // The all-lower-case name fits neither "Search Helper" nor "SEARCH HELPER" and finds nothing.
    // An empty program leaves both windows as candidates, and the front one wins.
    const struct {
        std::string program;
        HWND expected;
    } cases[] = {
        {lower, lowerWindow},
        {upper, upperWindow},
        {ProgramFileName(lower), lowerWindow},
        {ProgramFileName(upper), upperWindow},
        {dir.File("search helper"), 0},
        {"search helper", 0},
        {"", upperWindow},
    };
    for (const auto& c : cases) EXPECT_EQ(FindWindowByTitleAndExe("CASE helper", c.program), c.expected) << c.program;
    EXPECT_EQ(GetWindowProcessPath(lowerWindow), lower);
    EXPECT_EQ(GetWindowProcessPath(upperWindow), upper);

    // The windows belong to this connection, so killing the helpers would not remove them.
    XDestroyWindow(display.get(), lowerWindow);
    XDestroyWindow(display.get(), upperWindow);
    XSync(display.get(), False);
    lowerProcess.Kill();
    upperProcess.Kill();
}

// The window behind id_ still exists and Qt stays connected, so the empty results come from the
// missing DISPLAY alone. The variable is put back because other tests open displays through it.
TEST_F(WindowSearch, NoDisplay) {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_EQ(FindWindowByTitleAndExe("window search", ""), 0u);
    EXPECT_EQ(GetWindowTextUtf8(id_), "");
    EXPECT_EQ(GetWindowProcessPath(id_), "");
    qputenv("DISPLAY", display);
}

}  // namespace

int main(int argc, char** argv) {
    // The server outlives the application that draws on it.
    bvtest::XvfbServer server;
    // This comes before QApplication, which connects to its display when constructed. A failure is
    // only recorded here; SetUp then skips each test and gives the reason.
    g_noServer = bvtest::StartXvfbForQt(server, "window search tests");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
