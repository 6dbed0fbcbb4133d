/*
 * Opens URLs in the browser named by the engine's current source, and searches that browser's
 * bookmark manager by typing into its window. Both jobs take their browser from the kBrowsers
 * table. For a search, BrowserSequence lists the steps and RunSequence plays them: SendKeys turns
 * key strings into X11 key events, and longer text goes through the clipboard. Keystrokes reach
 * whichever window has the keyboard, so the browser's window is brought to the front and checked
 * before the first one. The user's clipboard text returns only after the last paste was fetched or
 * its time ran out.
 */
#include "app/browser_control.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <thread>

#include "controls/task_dialog.h"
#include "engine/engine_state.h"
#include "engine/sources/browser_locations.h"
#include "foundation/clipboard.h"
#include "foundation/file_queries.h"
#include "foundation/message_boxes.h"
#include "foundation/processes.h"
#include "foundation/shell_open.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_coding.h"
#include "foundation/waits.h"
#include "foundation/window_search.h"
#include "platform/command_line.h"
#include "platform/processes.h"
#include "platform/x11_windows.h"

#include <xcb/xproto.h>

namespace {

// The source names are compared exactly, here and again in BrowserSequence, so a browser added to
// the table also needs its own steps there; without them a search types nothing. Title words are
// tried in their order, which is why a Chrome window is preferred to a Chromium one.
const TBrowserProgram kBrowsers[] = {
    // Chromium, which Linux distributions ship, stands in for Chrome: its
    // windows are "... - Chromium", of class "chromium" or, in older
    // packages, "chromium-browser".
    {"Google Chrome",
     "Chrome",
     "google-chrome",
     {"Chrome", "Chromium"},
     {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"},
     &TEngineValues::exe_browser_Chrome,
     &ChromeExePath},
    {"Microsoft Edge",
     "Edge",
     "microsoft-edge",
     {"Edge"},
     {"microsoft-edge", "microsoft-edge-stable"},
     &TEngineValues::exe_browser_Edge,
     &EdgeExePath},
    {"Brave", "Brave", "brave-browser", {"Brave"}, {"brave-browser"}, &TEngineValues::exe_browser_Brave, &BraveExePath},
    {"Vivaldi",
     "Vivaldi",
     "vivaldi",
     {"Vivaldi"},
     {"vivaldi", "vivaldi-stable"},
     &TEngineValues::exe_browser_Vivaldi,
     &VivaldiExePath},
    {"Firefox",
     "Firefox",
     "firefox",
     {"Firefox"},
     {"firefox", "firefox-esr"},
     &TEngineValues::exe_browser_Firefox,
     &FirefoxExePath},
};

const TBrowserProgram* CurrentBrowser() { return FindBrowserProgram(Engine().CurrentSource); }

// The longest a paste waits for the browser to fetch the text.
constexpr int kPasteServedLimitMs = 2000;

// Notices when another program asks for the clipboard's text. Our process
// owns the clipboard after a paste was prepared and serves it only when
// asked; Qt answers the request in the same dispatch, so once the events
// that brought it are processed, the text has been handed out.
class TClipboardRequestWatcher : public QAbstractNativeEventFilter {
public:
    // Atoms are numbered by the X server, not by connection, so those fetched over this
    // short-lived connection equal the ones in the events Qt receives. If no connection opens, the
    // filter is not installed, Requested stays false and a paste waits for its full limit.
    TClipboardRequestWatcher() {
        TX11Connection x;
        if (!x.IsOpen()) return;
        clipboard_ = x.InternAtom("CLIPBOARD");
        // Only requests for the text itself count. A program usually asks for TARGETS first to
        // learn which formats exist, and that alone does not mean it has read anything.
        for (const char* name : {"UTF8_STRING", "STRING", "TEXT", "COMPOUND_TEXT", "text/plain",
                                 "text/plain;charset=utf-8", "text/plain;charset=UTF-8"})
            textTargets_.push_back(x.InternAtom(name));
        if (auto* app = QCoreApplication::instance()) {
            app->installNativeEventFilter(this);
            installed_ = true;
        }
    }
    ~TClipboardRequestWatcher() override {
        if (installed_ && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    // The application keeps the address of this object as its filter, so copying is ruled out.
    TClipboardRequestWatcher(const TClipboardRequestWatcher&) = delete;
    TClipboardRequestWatcher& operator=(const TClipboardRequestWatcher&) = delete;

    // Forgets earlier requests. Call it after the new text is on the clipboard and before the
    // paste key is sent.
    void Arm() { requested_ = false; }
    bool Requested() const { return requested_; }

    // Only watches: it returns false on every path, so Qt goes on to handle the event and hands
    // out the text. Returning true would swallow the browser's request.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) override {
        if (eventType != "xcb_generic_event_t" || message == nullptr) return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events that came through SendEvent and is masked off: a selection
        // request is type 30, or 158 when sent that way, and 158 & 0x7f is 30 again.
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->selection == clipboard_ &&
            std::find(textTargets_.begin(), textTargets_.end(), request->target) != textTargets_.end())
            requested_ = true;
        return false;
    }

private:
    unsigned long clipboard_ = 0;
    std::vector<unsigned long> textTargets_;
    bool installed_ = false;
    bool requested_ = false;
};

// Puts the user's clipboard text back however the search ends.
class TClipboardKeeper {
public:
    TClipboardKeeper() : saved_(MyClipboard_GetText()) {}
    ~TClipboardKeeper() { MyClipboard_SetText(saved_); }
    TClipboardKeeper(const TClipboardKeeper&) = delete;
    TClipboardKeeper& operator=(const TClipboardKeeper&) = delete;

private:
    std::string saved_;
};

// Wait goes on processing the program's messages, while Pause blocks the thread. Directly after a
// Paste the two behave alike, because RunSequence then waits for the browser to fetch the text.
enum class TStepKind { Keys, Wait, Paste, Pause };

struct TStep {
    TStepKind kind;
    std::string text;
    int ms = 0;
};

TStep Keys(std::string keys) { return {TStepKind::Keys, std::move(keys)}; }
TStep Wait(int ms) { return {TStepKind::Wait, {}, ms}; }
TStep Paste(std::string text) { return {TStepKind::Paste, std::move(text)}; }
TStep Pause(int ms) { return {TStepKind::Pause, {}, ms}; }

std::vector<TStep> BrowserSequence(const std::string& source, const std::string& url) {
    // Ctrl+L puts the cursor into the address bar, and the pasted address opens the bookmark page
    // with the search already filled in. The URL is encoded because it becomes the value of q
    // inside another address.
    if (source == "Microsoft Edge")
        return {Keys("(^l)"), Wait(200), Paste("edge://favorites?q=" + UrlEncode(url)),
                Wait(200),    Keys("~"), Wait(200)};
    if (source == "Google Chrome" || source == "Brave")
        return {Keys("(^l)"), Wait(200), Paste("chrome://bookmarks?q=" + UrlEncode(url)),
                Wait(200),    Keys("~"), Wait(200)};
    // No query is passed to this page, so the search is typed: Ctrl+F goes to the search, and
    // Ctrl+A selects what is there so that the paste replaces it.
    if (source == "Vivaldi")
        return {Keys("(^l)"), Wait(200),  Paste("vivaldi://bookmarks"),
                Wait(200),    Keys("~"),  Wait(500),
                Keys("(^f)"), Wait(200),  Keys("(^a)"),
                Wait(100),    Paste(url), Pause(250)};
    // Ctrl+Shift+O opens the library window with the bookmarks, which needs a longer wait before
    // Ctrl+F can reach its search field.
    if (source == "Firefox")
        return {Keys("(^+o)"), Wait(500), Keys("(^f)"), Wait(50), Paste(FirefoxSearchText(url)), Pause(250)};
    return {};
}

// After a paste: at least the designed time, and until the browser has
// fetched the text (at most the limit), so that nothing replaces the text
// on the clipboard before it was read.
void WaitForPasteServed(const TClipboardRequestWatcher& watcher, int ms) {
    QElapsedTimer timer;
    timer.start();
    // With ms at 200, a request after 30 ms ends the loop at 200, one after 700 ms ends it at
    // about 700, and no request ends it at 2000. The sleep has to process messages: the request
    // arrives as an event of this program, and a blocking sleep would keep it from being seen or
    // answered.
    while (timer.elapsed() < kPasteServedLimitMs && (timer.elapsed() < ms || !watcher.Requested()))
        SleepWithMessages(1);
}

void RunSequence(const std::vector<TStep>& steps, TClipboardRequestWatcher& watcher) {
    // Set from a paste until the next wait, which then becomes a wait for the browser.
    bool pasted = false;
    for (const TStep& step : steps) {
        switch (step.kind) {
            case TStepKind::Keys:
                SendKeys(step.text, true);
                break;
            case TStepKind::Paste:
                MyClipboard_SetText(step.text);
                // Arming between the two calls keeps a request for the previous text from being
                // taken for the browser's answer to Ctrl+V.
                watcher.Arm();
                SendKeys("(^v)", true);
                pasted = true;
                break;
            case TStepKind::Wait:
            case TStepKind::Pause:
                if (pasted)
                    WaitForPasteServed(watcher, step.ms);
                else if (step.kind == TStepKind::Wait)
                    SleepWithMessages(step.ms);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
                pasted = false;
                break;
        }
    }
    // Covers a list that ends in a paste; otherwise the caller could restore the user's text
    // before the browser has read the pasted one.
    if (pasted) WaitForPasteServed(watcher, 0);
}

// A window of the browser (or of the one that stands in for it): its title
// holds one of the browser's title words, its class is one of the browser's
// or the file name of the configured program.
HWND FindBrowserWindow(const TBrowserProgram& browser) {
    std::vector<std::string> classes = browser.windowClasses;
    const std::string configured = Engine().*(browser.setting);
    // A program set by the user may be a differently named build, so its lower-cased file name
    // counts as a window class too.
    if (!configured.empty()) classes.push_back(LowerCaseUtf8(ProgramFileName(configured)));
    for (const std::string& word : browser.windowTitleWords)
        if (const HWND window = FindWindowByTitleAndClass(word, classes)) return window;
    return 0;
}

std::string ReplaceSourceName(const std::string& text) {
    return StrReplaceAll(text, "%1", Engine().CurrentSource, true);
}

bool IsAsciiLetterOrDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// The result points into the static table, so it can be kept and must not be deleted.
const TBrowserProgram* FindBrowserProgram(const std::string& sourceName) {
    for (const TBrowserProgram& browser : kBrowsers)
        if (sourceName == browser.sourceName) return &browser;
    return nullptr;
}

bool GetCurrentBrowserExe(std::string& titleWord, std::string& programFile) {
    const TBrowserProgram* browser = CurrentBrowser();
    titleWord = browser ? browser->titleWord : "";
    programFile = browser ? browser->programFile : "";
    return browser != nullptr;
}

void OpenUrlWithBrowser(const std::string& url) {
    // A program, the browser or the desktop's handler, would read it as an
    // option of its own.
    const std::string_view trimmed = TrimView(url);
    // The test looks at the trimmed text, so blanks in front do not hide the dash.
    if (!trimmed.empty() && trimmed.front() == '-') {
        ShowInfoMessage("Error in URL");
        return;
    }
    const TBrowserProgram* browser = CurrentBrowser();
    if (!browser) {
        OpenDocument(url);
        return;
    }
    // This is a reference to the engine's setting: a path found by locate is stored there and
    // later calls find it without searching.
    std::string& program = Engine().*(browser->setting);
    if (!MyFileExists(program)) program = browser->locate();
    if (MyFileExists(program)) {
        // Quoted, so that blanks and quotes in the URL cannot make more
        // arguments out of it.
        RunProgram(program, QuoteWindowsArgument(url));
        return;
    }
    const std::string name = browser->titleWord;
    MyShowMessage(name + " not found", "Please select " + name + " in:<br><b>Options + Browser EXE + " + name + "</b>");
}

void OpenBookmarkManagerSearch(const std::string& url) {
    const TBrowserProgram* browser = CurrentBrowser();
    if (!browser) {
        ShowInfoMessageSystemModal("Browser not supported");
        return;
    }
    // Declared before the watcher and therefore destroyed after it: the text goes back once the
    // sequence and its waits are over.
    const TClipboardKeeper keeper;
    const HWND window = FindBrowserWindow(*browser);
    const std::string crlf2 = std::string(CRLF) + std::string(CRLF);
    if (window == 0) {
        ShowInfoMessageSystemModal(
            ReplaceSourceName("%1 not started." + crlf2 + "Please start %1 before using this feature."));
        return;
    }
    // A minimized window is not restored here; the user is asked to show it.
    if (IsIconic(window)) {
        ShowInfoMessageSystemModal(ReplaceSourceName("%1 seems to be minimized." + crlf2 +
                                                     "Please show %1 as normal window, then try again."));
        return;
    }
    SetForegroundWindow(window);
    // Gives the window manager time to act on the request before the result is checked.
    SleepWithMessages(100);
    // The user (or the window manager) put another window in front: typing
    // now would go there.
    if (GetForegroundWindow() != window) return;
    TClipboardRequestWatcher watcher;
    RunSequence(BrowserSequence(browser->sourceName, url), watcher);
}

std::string FirefoxSearchText(const std::string& url) {
    std::string s = url;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            // Escapes are blanked before the filter below runs, as their digits would otherwise
            // pass as text: "a%20b" ends as "a b", not "a 20b". A "%" without two characters after
            // it is left for the filter, which drops it.
            s[i] = s[i + 1] = s[i + 2] = ' ';
            i += 2;
        }
    }
    std::string words;
    words.reserve(s.size());
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        const bool kept = IsAsciiLetterOrDigit(u) || c == '.' || c == '/' || c == ':';
        if (kept)
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    std::string text = TrimText(words);
    // After the cut the text goes back to its last blank, so that no half word is searched for. A
    // single word longer than 200 characters has no blank and stays cut at 200.
    if (text.size() > 200) {
        text.resize(200);
        const auto blank = text.rfind(' ');
        if (blank != std::string::npos) text.resize(blank);
        text = TrimText(text);
    }
    return text;
}

// For "(^+o)" the events are 17 down, 16 down, 79 down, 79 up, 16 up, 17 up: the group holds Ctrl
// and Shift over the key, and ")" releases them. Close each group, because only its ")" lets go of
// the keys held in it.
std::vector<TKeyEvent> KeyStringEvents(const std::string& keys) {
    std::vector<TKeyEvent> events;
    bool shift = false, ctrl = false, alt = false, group = false;
    auto press = [&](int key) {
        events.push_back({key, true});
        events.push_back({key, false});
    };
    auto release = [&] {
        if (shift) events.push_back({16, false});
        if (ctrl) events.push_back({17, false});
        if (alt) events.push_back({18, false});
        shift = ctrl = alt = false;
    };
    auto hold = [&](int key, bool& held) {
        events.push_back({key, true});
        held = true;
    };
    for (const char c : keys) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 128 || c == '{') continue;
        switch (c) {
            case '%':
                hold(18, alt);
                break;
            case '+':
                hold(16, shift);
                break;
            case '^':
                hold(17, ctrl);
                break;
            case '(':
                group = true;
                break;
            case ')':
                group = false;
                release();
                break;
            default:
                press(c == '~' ? 13 : (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : u));
                // Outside a group a held key covers one key only: "^ab" is Ctrl+A followed by a
                // plain B.
                if (!group) release();
                break;
        }
    }
    // A string that ends in a modifier, such as "^", would otherwise leave that key pressed on the
    // user's keyboard.
    if (!group) release();
    return events;
}

bool SendKeys(const std::string& keys, bool wait) {
    if (keys.empty()) return false;
    TX11Connection x;
    for (const TKeyEvent& event : KeyStringEvents(keys)) {
        x.FakeVirtualKey(event.virtualKey, event.down);
        if (wait && QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    return true;
}
