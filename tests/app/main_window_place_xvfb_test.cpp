// The main window keeps its place from start to start under a window
// manager, which frames the window with a title bar: the real program on a
// private X server with openbox, started and closed three times. Each time
// the frame stands where the settings say, and the close saves the same
// left, top, width and height again.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/ini_file.h"
#include "platform/processes.h"
#include "support/x11_close.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/xvfb_server.h"
// Xlib's macros break Qt and GoogleTest headers: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

std::string g_noServer;
std::string g_display;

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The display as the window manager's clients see it: the managed windows
// with their frames, closed as the window manager closes them.
class TDisplay {
public:
    explicit TDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
        // A window may go while it is looked at.
        XSetErrorHandler(IgnoreXErrors);
    }
    ~TDisplay() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    TDisplay(const TDisplay&) = delete;
    TDisplay& operator=(const TDisplay&) = delete;
    bool IsOpen() const { return display_ != nullptr; }

    // A window manager that follows the extended hints runs.
    bool WindowManagerRuns() { return !Cardinals(Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }

    // The process's managed, mapped window once the window manager has
    // framed it; 0 before.
    Window FramedWindowOf(pid_t pid) {
        for (const unsigned long window : Cardinals(Root(), "_NET_CLIENT_LIST", XA_WINDOW)) {
            const auto pids = Cardinals(window, "_NET_WM_PID", XA_CARDINAL);
            if (pids.size() != 1 || static_cast<pid_t>(pids[0]) != pid) continue;
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (Cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL).size() != 4 || FrameOf(window) == window) continue;
            return window;
        }
        return 0;
    }

    // The window's frame on the screen: the window manager's window that
    // holds it, title bar and borders included.
    QRect FrameRect(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, FrameOf(window), &attributes) == 0) return {-1, -1, 0, 0};
        const int border = attributes.border_width;
        return {attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
    }
    QPoint FramePosition(Window window) { return FrameRect(window).topLeft(); }

    // The whole screen's size.
    QSize ScreenSize() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, Root(), &attributes);
        return {attributes.width, attributes.height};
    }

    // The window has drawn itself: the middle of its client area is no
    // longer the black of a fresh window.
    bool Painted(Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
        XImage* image =
            XGetImage(display_, window, attributes.width / 2, attributes.height / 2, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return false;
        const bool painted = (XGetPixel(image, 0, 0) & 0xffffff) != 0;
        XDestroyImage(image);
        return painted;
    }

    void Close(Window window) { bvtest::SendCloseRequest(display_, window); }

    // The whole screen.
    QImage Grab() {
        const Window root = Root();
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, root, &attributes);
        XImage* image = XGetImage(display_, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (image == nullptr) return {};
        QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
        XDestroyImage(image);
        return picture;
    }

private:
    Window Root() const { return DefaultRootWindow(display_); }

    // The window's ancestor that is a child of the root.
    Window FrameOf(Window window) {
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return window;
            if (children != nullptr) XFree(children);
            if (parent == 0 || parent == root) return window;
            window = parent;
        }
    }

    std::vector<unsigned long> Cardinals(Window window, const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1024, False, type, &actual,
                               &format, &items, &after, &data) == Success &&
            data != nullptr && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.assign(longs, longs + items);
        }
        if (data != nullptr) XFree(data);
        return values;
    }

    Display* display_;
};

// Ends the program when the test leaves, also through a failed assertion.
struct TEndAtExit {
    TChildProcess& process;
    ~TEndAtExit() { process.Kill(); }
};

struct TPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TPlace&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TPlace& p) {
    return out << p.left << "," << p.top << " " << p.width << "x" << p.height;
}

TPlace SavedPlace(const std::string& ini) {
    const TMyIniFile file(ini);
    return {file.ReadInteger("Window", "left", -1), file.ReadInteger("Window", "top", -1),
            file.ReadInteger("Window", "width", -1), file.ReadInteger("Window", "height", -1)};
}

// A private world for the program: home, config and runtime folders, and
// openbox running on the X server.
class MainWindowPlace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_noServer.empty()) GTEST_SKIP() << g_noServer;
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (openbox.isEmpty()) GTEST_SKIP() << "no window manager: openbox is missing (scripts/install-deps.sh)";
        for (const char* sub : {"home", "config", "runtime"}) fs::create_directories(dir.File(sub));
        fs::permissions(dir.File("runtime"), fs::perms::owner_all, fs::perm_options::replace);
        environment = {"HOME=" + dir.File("home"), "XDG_CONFIG_HOME=" + dir.File("config"),
                       "XDG_RUNTIME_DIR=" + dir.File("runtime"), "DISPLAY=" + g_display};
        display = std::make_unique<TDisplay>(g_display);
        ASSERT_TRUE(display->IsOpen());
        TProgramStart wm{openbox.toStdString(), "--sm-disable", "", environment};
        wm.ownProcessGroup = true;
        ASSERT_TRUE(windowManager.Start(wm));
        ASSERT_TRUE(bvtest::SleepUntil([&] { return display->WindowManagerRuns(); }, 30000))
            << "openbox did not come up";
        const std::string data = dir.File("config") + "/tollav/QV-Brokvine";
        fs::create_directories(data);
        ini = data + "/brokvine.ini";
        start = {BV_BROKVINE_PATH, "", "", environment};
        start.environment.push_back("QT_QPA_PLATFORM=xcb");
    }
    void TearDown() override { windowManager.Kill(); }

    // Starts the program; its main window once the window manager framed
    // it, 0 when none showed.
    Window StartProgram(TChildProcess& program) {
        Window window = 0;
        if (program.Start(start))
            bvtest::SleepUntil([&] { return (window = display->FramedWindowOf(program.Pid())) != 0; }, 30000);
        return window;
    }

    // The bounds the user left the window at last time.
    void SaveBounds(const TPlace& place) {
        std::ofstream(ini) << "[Window]\r\nstate=1\r\nleft=" << place.left << "\r\ntop=" << place.top
                           << "\r\nwidth=" << place.width << "\r\nheight=" << place.height << "\r\n";
    }

    bvtest::TempDir dir;
    std::vector<std::string> environment;
    std::unique_ptr<TDisplay> display;
    TChildProcess windowManager;
    std::string ini;
    TProgramStart start;
};

TEST_F(MainWindowPlace, FrameStaysWhereItWasFromStartToStart) {
    const TPlace place{100, 80, 700, 500};
    SaveBounds(place);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("start " + std::to_string(round));
        // Whatever the close saves replaces this.
        TMyIniFile(ini).WriteInteger("General", "version", 0);
        TChildProcess program;
        const TEndAtExit endProgram{program};
        const Window window = StartProgram(program);
        ASSERT_NE(window, 0u) << "the main window did not show";
        // The window manager places the frame as the program asks.
        const QPoint wanted(place.left, place.top);
        const bool placed = bvtest::SleepUntil([&] { return display->FramePosition(window) == wanted; }, 5000);
        bvtest::SleepUntil([&] { return display->Painted(window); }, 5000);
        bvtest::SaveScreenshot(display->Grab(), "start-" + std::to_string(round));
        EXPECT_TRUE(placed) << "frame at " << display->FramePosition(window).x() << ","
                            << display->FramePosition(window).y() << ", saved at " << wanted.x() << "," << wanted.y();

        display->Close(window);
        ASSERT_TRUE(bvtest::SleepUntil([&] { return program.HasEnded(); }, 30000)) << "the program did not end";
        EXPECT_EQ(TMyIniFile(ini).ReadInteger("General", "version", 0), 400) << "the close saved nothing";
        EXPECT_EQ(SavedPlace(ini), place);
    }
}

// Bounds saved on a larger screen, or at another scale: the window opens
// whole on this one, title bar included.
TEST_F(MainWindowPlace, BoundsOffTheScreenOpenTheWindowWholeOnIt) {
    const QRect screen(QPoint(0, 0), display->ScreenSize());
    const struct {
        const char* what;
        TPlace saved;
    } cases[] = {
        {"past the right and bottom edges", {screen.width() - 200, screen.height() - 150, 800, 600}},
        {"larger than the screen", {-30, -20, screen.width() + 400, screen.height() + 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveBounds(c.saved);
        TChildProcess program;
        const TEndAtExit endProgram{program};
        const Window window = StartProgram(program);
        ASSERT_NE(window, 0u) << "the main window did not show";
        const bool whole = bvtest::SleepUntil([&] { return screen.contains(display->FrameRect(window)); }, 5000);
        bvtest::SleepUntil([&] { return display->Painted(window); }, 5000);
        bvtest::SaveScreenshot(display->Grab(), std::string("off-screen-") + (c.saved.left < 0 ? "large" : "edges"));
        const QRect frame = display->FrameRect(window);
        EXPECT_TRUE(whole) << "frame at " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                           << frame.height() << " on " << screen.width() << "x" << screen.height();
        display->Close(window);
        ASSERT_TRUE(bvtest::SleepUntil([&] { return program.HasEnded(); }, 30000)) << "the program did not end";
    }
}

}  // namespace

int main(int argc, char** argv) {
    bvtest::XvfbServer server;
    if (!server.Start())
        g_noServer = "no X server: " + server.Error();
    else
        g_display = server.DisplayName();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
