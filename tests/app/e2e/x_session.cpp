/*
 * Watches and drives the X display through one connection of its own, which also owns an unmapped
 * window used to receive clipboard data. Window lists, focus and activation go through a
 * short-lived TX11Connection made for each call, and the ids it yields work on both connections
 * because they belong to the server. Synthetic input follows one pattern: queue an XTest event,
 * sync so that the server has handled it, then pause so that the target program can react. The
 * waiting methods all poll through WaitUntil. If the display did not open, the methods that use
 * the connection need an IsOpen check first or give back an empty result.
 */
#include "x_session.h"

#include <chrono>
#include <thread>

#include "platform/x11_windows.h"

// Xlib's macros break Qt headers: it comes last.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace e2e {

namespace {

// Xlib's default handler ends the process on a protocol error. A window can close between being
// listed and being queried, so errors are swallowed and callers look at return values. The handler
// applies to the whole process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// wait can overrun by one step plus the condition's own run time.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Pause(stepMs);
    }
}

XSession::XSession() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    XSetErrorHandler(IgnoreXErrors);
    // A window of our own to receive the clipboard's answers.
    helperWindow_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display_, helperWindow_, PropertyChangeMask);
}

XSession::~XSession() {
    if (!display_) return;
    XDestroyWindow(display_, helperWindow_);
    XCloseDisplay(display_);
}

void XSession::Sync() { XSync(display_, False); }

std::vector<TScreenWindow> XSession::Windows() {
    std::vector<TScreenWindow> out;
    if (!display_) return out;
    TX11Connection x;
    for (const HWND w : x.TopLevelWindows()) {
        XWindowAttributes a{};
        // A window that closed since the listing fails here and is skipped, as are unmapped ones.
        if (!XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable) continue;
        // Both sides must be tiny: a 1x1 window is dropped, a 1x200 one stays.
        if (a.width <= 1 && a.height <= 1) continue;
        TScreenWindow s;
        s.id = w;
        s.title = x.WindowTitle(w);
        s.pid = x.WindowProcessId(w);
        Window child = 0;
        // The attributes' x and y are relative to the parent, which may be a window manager's
        // frame. Translating the window's own corner gives root coordinates, the kind Click and
        // Drag take.
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &s.x, &s.y, &child);
        s.width = a.width;
        s.height = a.height;
        out.push_back(s);
    }
    return out;
}

std::optional<TScreenWindow> XSession::WaitForWindow(const std::function<bool(const TScreenWindow&)>& fits,
                                                     int timeoutMs) {
    std::optional<TScreenWindow> found;
    WaitUntil(
        [&] {
            for (const TScreenWindow& w : Windows())
                if (fits(w)) {
                    // A copy taken at match time; it does not follow later moves or title changes.
                    found = w;
                    return true;
                }
            return false;
        },
        timeoutMs, 50);
    return found;
}

bool XSession::WaitForNoWindow(const std::function<bool(const TScreenWindow&)>& fits, int timeoutMs) {
    return WaitUntil(
        [&] {
            for (const TScreenWindow& w : Windows())
                if (fits(w)) return false;
            // An empty list also counts as success.
            return true;
        },
        timeoutMs, 50);
}

unsigned long XSession::FocusWindow() {
    TX11Connection x;
    return x.ActiveWindow();
}

bool XSession::Activate(unsigned long window) {
    TX11Connection x;
    return x.Activate(window);
}

void XSession::Key(unsigned long keysym, unsigned modifiers) {
    if (!display_) return;
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) return;
    std::vector<KeyCode> held;
    if (modifiers & ControlMask) held.push_back(XKeysymToKeycode(display_, XK_Control_L));
    if (modifiers & ShiftMask) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
    if (modifiers & Mod1Mask) held.push_back(XKeysymToKeycode(display_, XK_Alt_L));
    // Modifiers go down before the key and come up after it in reverse: Ctrl down, Shift down, key
    // down, key up, Shift up, Ctrl up.
    for (const KeyCode m : held) XTestFakeKeyEvent(display_, m, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    Sync();
    Pause(30);
}

void XSession::Type(std::string_view text) {
    for (const char c : text) {
        // Latin-1 keysyms equal their character codes; the cast keeps bytes above 127 from turning
        // negative.
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = XKeysymToKeycode(display_, sym);
        if (code == 0) continue;
        // The symbol lies on the shifted level when the plain level differs.
        const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != sym;
        // With a key whose plain level is "a", "a" matches and needs no modifier, while "A"
        // differs and gets Shift.
        Key(sym, shift ? ShiftMask : 0);
    }
}

void XSession::Click(int x, int y, int button) {
    if (!display_) return;
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    Sync();
    Pause(30);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    Sync();
    Pause(30);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    Sync();
    Pause(50);
}

void XSession::Drag(int fromX, int fromY, int toX, int toY) {
    if (!display_) return;
    XTestFakeMotionEvent(display_, -1, fromX, fromY, CurrentTime);
    Sync();
    Pause(30);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    Sync();
    Pause(30);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i) {
        // Multiplying before dividing keeps the rounding small and makes the last step exact: over
        // 10 pixels, step 1 moves 1, step 4 moves 5 and step 8 moves 10.
        XTestFakeMotionEvent(display_, -1, fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps,
                             CurrentTime);
        Sync();
        Pause(20);
    }
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Sync();
    Pause(50);
}

std::optional<std::string> XSession::ClipboardText(int timeoutMs) {
    if (!display_) return std::nullopt;
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    const Atom target = XInternAtom(display_, "BV_E2E_CLIP", False);
    if (XGetSelectionOwner(display_, clipboard) == None) return std::nullopt;
    XConvertSelection(display_, clipboard, utf8, target, helperWindow_, CurrentTime);
    XFlush(display_);
    std::optional<std::string> text;
    WaitUntil(
        [&] {
            XEvent e;
            while (XCheckTypedWindowEvent(display_, helperWindow_, SelectionNotify, &e)) {
                // The owner refused the conversion. That gives an empty string, while a timeout
                // leaves nullopt.
                if (e.xselection.property == None) {
                    text = std::string();
                    return true;
                }
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                // The length counts 32-bit units, so up to 64 MiB are read. True deletes the
                // property once it is read to its end, leaving it clear for the next call.
                XGetWindowProperty(display_, helperWindow_, target, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                                   &items, &after, &data);
                text = std::string(data ? reinterpret_cast<const char*>(data) : "", data ? items : 0);
                if (data) XFree(data);
                return true;
            }
            return false;
        },
        timeoutMs, 10);
    return text;
}

QImage XSession::GrabScreen() {
    if (!display_) return {};
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes a{};
    XGetWindowAttributes(display_, root, &a);
    XImage* image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    QImage out;
    // Other pixel sizes give a null image. The QImage only wraps the XImage's buffer, so the deep
    // copy must happen before XDestroyImage frees it.
    if (image->bits_per_pixel == 32)
        out = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height, image->bytes_per_line,
                     QImage::Format_RGB32)
                  .copy();
    XDestroyImage(image);
    return out;
}

}  // namespace e2e
