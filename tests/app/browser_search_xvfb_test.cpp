// The bookmark-manager search typing into a browser window on a private X
// server. The "browser" is a plain Xlib window of the test, on its own
// connection and thread: it notes every key it gets with the modifiers held,
// and on Ctrl+V fetches the clipboard's text as a real browser would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_control.h"
#include "engine/engine_state.h"
#include "foundation/clipboard.h"
#include "platform/answer_hook.h"
#include "support/xvfb_server.h"

// Xlib's macros break Qt and GoogleTest headers: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Lets OpenBookmarkManagerSearch type into a window run by a second thread and compares the keys
// and pasted texts that arrive there. main starts the X server and fills both globals before any
// test runs; a reason in g_noServer makes SetUp skip the test. On Ctrl+V the window's thread asks
// for the clipboard, which this process owns, so the test must process Qt events in WaitForPastes
// or the text never arrives. The noted lists pass between the threads under a mutex.
std::string g_noServer;
// Written once in main and then read by each window's thread when it connects.
std::string g_display;

// The browser stand-in. Keys are noted as "C-S-A-key" (modifiers held
// while pressed); modifier keys themselves are counted, not noted.
class FakeBrowserWindow {
public:
    // The thread starts in the body, not in the initializer list, because Run uses members
    // declared after thread_. The constructor returns only when the window is mapped or the
    // connection has failed, so callers check Ok() first.
    FakeBrowserWindow(const std::string& title, const char* instance, const char* cls, bool hidden = false)
        : title_(title), instance_(instance), class_(cls), hidden_(hidden) {
        thread_ = std::thread([this] { Run(); });
        while (!ready_) std::this_thread::yield();
    }
    // Joined before the members go, as Run uses them until it returns. An idle thread sees stop_
    // after about a millisecond.
    ~FakeBrowserWindow() {
        stop_ = true;
        thread_.join();
    }
    FakeBrowserWindow(const FakeBrowserWindow&) = delete;
    FakeBrowserWindow& operator=(const FakeBrowserWindow&) = delete;

    bool Ok() const { return ok_; }
    // Returns a copy, since the window's thread may append as soon as the lock is released.
    std::vector<std::string> Keys() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return keys_;
    }
    std::vector<std::string> Pastes() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return pastes_;
    }
    // Every modifier pressed was released again.
    bool ModifiersBalanced() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return modifierDown_ == 0;
    }
    // Waits (processing our events, so that the clipboard is served) until
    // the window has fetched n pastes.
    bool WaitForPastes(std::size_t n) const {
        QElapsedTimer timer;
        timer.start();
        while (Pastes().size() < n && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        // Counted afresh, so a paste that arrives just as the time runs out still counts.
        return Pastes().size() >= n;
    }

private:
    // Runs on thread_. The connection is opened, used and closed here, so no other thread touches
    // it.
    void Run() {
        Display* d = XOpenDisplay(g_display.c_str());
        if (!d) {
            // ready_ is set on failure too, or the constructor would spin forever; ok_ stays
            // false.
            ready_ = true;
            return;
        }
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 300, 200, 0, 0, 0xffffff);
        XStoreName(d, w, title_.c_str());
        XClassHint hint{const_cast<char*>(instance_), const_cast<char*>(class_)};
        XSetClassHint(d, w, &hint);
        // The window marks itself as minimized although it gets mapped, so no window manager is
        // needed. Format 32 data is passed to Xlib as an array of longs, which is what an Atom is.
        if (hidden_) {
            const Atom hiddenAtom = XInternAtom(d, "_NET_WM_STATE_HIDDEN", False);
            XChangeProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&hiddenAtom), 1);
        }
        // Selected before mapping: StructureNotifyMask delivers the MapNotify that the loop below
        // waits for.
        XSelectInput(d, w, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
        XMapRaised(d, w);
        for (XEvent e; XNextEvent(d, &e) == 0 && e.type != MapNotify;) {
        }
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
        const Atom target = XInternAtom(d, "BV_PASTE", False);
        // Set before ready_, because the constructor returns on ready_ and the test reads Ok() at
        // once.
        ok_ = true;
        ready_ = true;
        while (!stop_) {
            // Polled instead of blocking in XNextEvent, which would not notice stop_ while no
            // event comes.
            if (XPending(d) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == KeyPress || e.type == KeyRelease) {
                // Index 0 gives the key's unshifted symbol, so Ctrl+Shift+O is noted as C-S-o and
                // not with a capital O.
                const KeySym sym = XLookupKeysym(&e.xkey, 0);
                const bool press = e.type == KeyPress;
                const std::lock_guard<std::mutex> lock(mutex_);
                if (sym == XK_Shift_L || sym == XK_Control_L || sym == XK_Alt_L) {
                    // Presses and releases cancel out; a modifier left held down leaves the sum
                    // above zero.
                    modifierDown_ += press ? 1 : -1;
                    continue;
                }
                // Comes after the modifier branch, which needs the releases as well.
                if (!press) continue;
                std::string name;
                // The prefixes are added in a fixed order, whichever modifier was pressed first.
                if (e.xkey.state & ControlMask) name += "C-";
                if (e.xkey.state & ShiftMask) name += "S-";
                if (e.xkey.state & Mod1Mask) name += "A-";
                const char* symName = XKeysymToString(sym);
                name += symName ? symName : "?";
                keys_.push_back(name);
                // Only a request: the text comes later as a SelectionNotify event. C-v can
                // therefore be in keys_ before pastes_ grows.
                if (sym == XK_v && (e.xkey.state & ControlMask))
                    XConvertSelection(d, clipboard, utf8, target, w, e.xkey.time);
            } else if (e.type == SelectionNotify && e.xselection.property != None) {
                // Reached only when the owner delivered something; a refused request has None as
                // its property and adds no paste.
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                // The length is counted in 32-bit units, so up to 4 MiB are read. True deletes the
                // property once it is read completely, leaving it free for the next paste.
                XGetWindowProperty(d, w, target, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after,
                                   &data);
                const std::lock_guard<std::mutex> lock(mutex_);
                // The length is passed along, so the text does not end at a NUL byte. Missing data
                // becomes an empty paste, which still counts for WaitForPastes.
                pastes_.emplace_back(data ? reinterpret_cast<const char*>(data) : "", data ? items : 0);
                if (data) XFree(data);
            }
        }
        XDestroyWindow(d, w);
        XCloseDisplay(d);
    }

    std::string title_;
    // This pointer and class_ are kept without copying the text, so the strings must outlive the
    // object; the tests pass literals.
    const char* instance_;
    const char* class_;
    bool hidden_;
    std::thread thread_;
    std::atomic<bool> ready_{false};
    std::atomic<bool> ok_{false};
    std::atomic<bool> stop_{false};
    // Guards keys_, pastes_ and modifierDown_; mutable so that the const getters can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> keys_;
    std::vector<std::string> pastes_;
    int modifierDown_ = 0;
};

class BrowserSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves SetUp and skips the test body, but TearDown still runs.
        if (!g_noServer.empty()) GTEST_SKIP() << "no private X server: " << g_noServer;
        ResetEngineState();
        // Notes each message and answers it with OK at once. It captures the fixture, so TearDown
        // must remove it.
        SetAnswerHook([this](const TMessageRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        // Stands for what the user had copied; the search borrows the clipboard and has to put
        // this back.
        ASSERT_TRUE(MyClipboard_SetText("user text"));
    }
    void TearDown() override {
        SetAnswerHook({});
        ResetEngineState();
    }

    std::vector<TMessageRequest> boxes;
};

TEST_F(BrowserSearch, ChromeGetsItsBookmarkSearchTyped) {
    const FakeBrowserWindow chrome("New Tab - Google Chrome", "google-chrome", "Google-chrome");
    ASSERT_TRUE(chrome.Ok());
    Engine().CurrentSource = "Google Chrome";
    OpenBookmarkManagerSearch("https://ex.am/p?a=1 b");
    ASSERT_TRUE(chrome.WaitForPastes(1));
    // Focus the address bar, paste the address, confirm.
    EXPECT_EQ(chrome.Keys(), (std::vector<std::string>{"C-l", "C-v", "Return"}));
    // Dots are escaped as well: ex.am becomes ex%2Eam, and the space becomes %20.
    EXPECT_EQ(chrome.Pastes(),
              std::vector<std::string>{"chrome://bookmarks?q=https%3A%2F%2Fex%2Eam%2Fp%3Fa%3D1%20b"});
    EXPECT_TRUE(chrome.ModifiersBalanced());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(MyClipboard_GetText(), "user text");
}

// Chromium's windows, of its packages old and new, stand in for Chrome's.
TEST_F(BrowserSearch, ChromiumWindowServesTheChromeSource) {
    const struct {
        const char* instance;
        const char* cls;
    } cases[] = {
        {"chromium", "Chromium"},
        {"chromium-browser", "Chromium-browser"},
    };
    for (const auto& c : cases) {
        // Destroyed at the end of each turn, so the next case does not meet this window.
        const FakeBrowserWindow chromium("New Tab - Chromium", c.instance, c.cls);
        ASSERT_TRUE(chromium.Ok());
        Engine().CurrentSource = "Google Chrome";
        OpenBookmarkManagerSearch("https://ex.am/");
        ASSERT_TRUE(chromium.WaitForPastes(1)) << c.instance;
        EXPECT_EQ(chromium.Pastes(), std::vector<std::string>{"chrome://bookmarks?q=https%3A%2F%2Fex%2Eam%2F"})
            << c.instance;
        EXPECT_TRUE(boxes.empty()) << c.instance;
    }
}

// The sequence ends right after its paste: the browser must still get the
// search text, not the user's text put back.
TEST_F(BrowserSearch, FirefoxGetsTheSearchTextPastedLast) {
    const FakeBrowserWindow firefox("Mozilla Firefox", "Navigator", "firefox-esr");
    ASSERT_TRUE(firefox.Ok());
    Engine().CurrentSource = "Firefox";
    const std::string url = "https://ex.am/some%20page?id=7";
    OpenBookmarkManagerSearch(url);
    ASSERT_TRUE(firefox.WaitForPastes(1));
    EXPECT_EQ(firefox.Keys(), (std::vector<std::string>{"C-S-o", "C-f", "C-v"}));
    // The expected text comes from FirefoxSearchText itself, so this pins down what is pasted, not
    // how the text is formed.
    EXPECT_EQ(firefox.Pastes(), std::vector<std::string>{FirefoxSearchText(url)});
    EXPECT_TRUE(firefox.ModifiersBalanced());
    EXPECT_EQ(MyClipboard_GetText(), "user text");
}

TEST_F(BrowserSearch, VivaldiGetsTheUrlUnchangedAfterSelectAll) {
    const FakeBrowserWindow vivaldi("Start Page - Vivaldi", "vivaldi-stable", "Vivaldi-stable");
    ASSERT_TRUE(vivaldi.Ok());
    Engine().CurrentSource = "Vivaldi";
    const std::string url = "https://ex.am/p?a=1 b";
    OpenBookmarkManagerSearch(url);
    // The first paste is the address of the bookmarks page, the second the search text.
    ASSERT_TRUE(vivaldi.WaitForPastes(2));
    EXPECT_EQ(vivaldi.Keys(), (std::vector<std::string>{"C-l", "C-v", "Return", "C-f", "C-a", "C-v"}));
    // The space in the URL stays a space here, as the text goes into a search field and not into
    // an address.
    EXPECT_EQ(vivaldi.Pastes(), (std::vector<std::string>{"vivaldi://bookmarks", url}));
    EXPECT_TRUE(vivaldi.ModifiersBalanced());
    EXPECT_EQ(MyClipboard_GetText(), "user text");
}

TEST_F(BrowserSearch, NoKeysWhenTheBrowserCannotBeUsed) {
    const std::string crlf2 = "\r\n\r\n";
    // The title reads Google Chrome in all three cases. The first shows that the title alone is
    // not enough when the window class differs, and the last that the source is judged even though
    // a Chrome window is there.
    const struct {
        const char* name;
        const char* source;
        const char* wmClass;
        bool hidden;
        std::string box;
    } cases[] = {
        {"another program's window", "Google Chrome", "other-program", false,
         "Google Chrome not started." + crlf2 + "Please start Google Chrome before using this feature."},
        {"minimized", "Google Chrome", "google-chrome", true,
         "Google Chrome seems to be minimized." + crlf2 + "Please show Google Chrome as normal window, then try again."},
        {"not a browser source", "HTML file", "google-chrome", false, "Browser not supported"},
    };
    for (const auto& c : cases) {
        const FakeBrowserWindow window("New Tab - Google Chrome", c.wmClass, c.wmClass, c.hidden);
        ASSERT_TRUE(window.Ok());
        Engine().CurrentSource = c.source;
        // The list belongs to the fixture and would still hold the message of the previous case.
        boxes.clear();
        OpenBookmarkManagerSearch("https://ex.am/");
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, c.box) << c.name;
        EXPECT_TRUE(boxes[0].systemModal) << c.name;
        QApplication::processEvents();
        // Keys would reach the window's thread with a delay; without this pause the list could be
        // empty merely because it is read too early.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(window.Keys().empty()) << c.name;
        EXPECT_EQ(MyClipboard_GetText(), "user text") << c.name;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Has to be the first Xlib call of the process, since Qt and the window threads use Xlib side
    // by side.
    XInitThreads();
    // The server outlives the application that draws on it.
    bvtest::XvfbServer server;
    // An empty result means that the server runs; otherwise it is the reason shown for the skipped
    // tests.
    g_noServer = bvtest::StartXvfbForQt(server, "browser search tests");
    g_display = server.DisplayName();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
