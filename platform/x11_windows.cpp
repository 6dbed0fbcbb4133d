/*
 * Answers questions about the windows of an X display and sends it activation requests and key
 * events. A question about a window first returns an empty answer if there is no display or
 * window, then opens a TErrorScope and reads what the window or the root carries, in several cases
 * with a second source to fall back on. Memory that Xlib hands out goes straight into an owner, so
 * early returns release it. The error handler belongs to the whole process, not to one connection,
 * which is why it is swapped for each question and put back.
 */
#include "platform/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>

namespace {

// Errors of our requests (mostly a window that went away meanwhile) show in
// the requests' results; the default handler would end the program.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// Deleter for memory allocated by Xlib, which has to go back through XFree and not through delete.
struct TXFree {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};

// A property's raw value as Xlib hands it out: 32-bit items arrive as longs.
struct TProperty {
    std::unique_ptr<unsigned char, TXFree> data;
    Atom type = None;
    int format = 0;
    // Counted in units of format, not in bytes: 3 items of format 32 fill 3 longs, which is 24
    // bytes where a long has 8.
    unsigned long items = 0;
};

// Reads the whole property when it exists with the expected type.
bool ReadProperty(Display* display, Window window, Atom property, Atom type, TProperty& out) {
    if (property == None || type == None) return false;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 0x7fffffff / 4 asks for just under 2 GiB and one call
    // fetches the whole property.
    const int status = XGetWindowProperty(display, window, property, 0, 0x7fffffff / 4, False, type, &out.type,
                                          &out.format, &out.items, &after, &data);
    // Takes ownership before the checks, so the buffer is freed even when the type does not match.
    out.data.reset(data);
    // An empty property of the right type passes too, with items at 0, so callers that need a
    // first item check the count themselves.
    return status == Success && out.type == type && out.data != nullptr;
}

// Does not create the atom. None means that no client has ever made the name, so no window can
// carry such a property, and ReadProperty turns None down.
Atom ExistingAtom(Display* display, const char* name) { return XInternAtom(display, name, True); }

}  // namespace

// display_ stays null when the display cannot be opened; the methods test for that before they
// call Xlib.
TX11Connection::TX11Connection() : display_(XOpenDisplay(nullptr)) {}

TX11Connection::~TX11Connection() {
    if (display_) XCloseDisplay(display_);
}

namespace {

// The silent error handler for the span of one question; the one before
// (Qt's, say) is put back afterwards.
class TErrorScope {
public:
    explicit TErrorScope(Display* display) : display_(display), previous_(XSetErrorHandler(IgnoreXError)) {}
    ~TErrorScope() {
        // Errors arrive later than the requests that caused them. XSync waits until the server has
        // handled them all, so late errors still meet the silent handler; restoring the old
        // handler first would let them reach it.
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    TErrorScope(const TErrorScope&) = delete;
    TErrorScope& operator=(const TErrorScope&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace

std::vector<HWND> TX11Connection::TopLevelWindows() {
    std::vector<HWND> windows;
    if (!display_) return windows;
    const TErrorScope scope(display_);
    const Window root = DefaultRootWindow(display_);
    TProperty stacking;
    if (ReadProperty(display_, root, ExistingAtom(display_, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW, stacking) &&
        stacking.format == 32) {
        // Bottom to top.
        const auto* ids = reinterpret_cast<const unsigned long*>(stacking.data.get());
        // The items are read as unsigned long because Xlib stores 32-bit items that way, even
        // where a long has 64 bits.
        windows.assign(ids, ids + stacking.items);
    } else {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        // The root's children can include windows that are not mapped, so this list may be longer
        // than a window manager's.
        if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count) != 0) {
            const std::unique_ptr<Window, TXFree> owned(children);
            // Bottom to top, too.
            if (children) windows.assign(children, children + count);
        }
    }
    // Both sources run bottom to top, so one reversal serves them: 10, 20, 30 becomes 30, 20, 10
    // with the front window first.
    std::reverse(windows.begin(), windows.end());
    return windows;
}

std::string TX11Connection::WindowTitle(HWND window) {
    if (!display_ || window == 0) return {};
    const TErrorScope scope(display_);
    TProperty name;
    if (ReadProperty(display_, window, ExistingAtom(display_, "_NET_WM_NAME"), ExistingAtom(display_, "UTF8_STRING"),
                     name) &&
        name.format == 8)
        return std::string(reinterpret_cast<const char*>(name.data.get()), name.items);
    XTextProperty text{};
    if (XGetWMName(display_, window, &text) == 0) return {};
    const std::unique_ptr<unsigned char, TXFree> value(text.value);
    if (!text.value || text.nitems == 0) return {};
    // Latin-1 or compound text become UTF-8.
    char** list = nullptr;
    int count = 0;
    std::string title;
    // A positive result counts characters that could not be converted and still comes with a
    // usable list; only negative values are errors.
    if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) >= Success && list) {
        for (int i = 0; i < count; ++i) title += list[i];
        // Frees the strings and the array together, so the list needs no TXFree owner.
        XFreeStringList(list);
    }
    return title;
}

pid_t TX11Connection::WindowProcessId(HWND window) {
    if (!display_ || window == 0) return 0;
    const TErrorScope scope(display_);
    TProperty pid;
    if (!ReadProperty(display_, window, ExistingAtom(display_, "_NET_WM_PID"), XA_CARDINAL, pid) || pid.format != 32 ||
        pid.items < 1)
        return 0;
    // The client sets this property itself, so the number is what the window states about its
    // process.
    return static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(pid.data.get()));
}

std::vector<std::string> TX11Connection::WindowClassNames(HWND window) {
    std::vector<std::string> names;
    if (!display_ || window == 0) return names;
    const TErrorScope scope(display_);
    XClassHint hint{};
    if (XGetClassHint(display_, window, &hint) == 0) return names;
    // The two names are separate allocations, so each gets its own owner.
    const std::unique_ptr<char, TXFree> instance(hint.res_name);
    const std::unique_ptr<char, TXFree> cls(hint.res_class);
    if (instance) names.emplace_back(instance.get());
    if (cls) names.emplace_back(cls.get());
    return names;
}

bool TX11Connection::IsIconic(HWND window) {
    if (!display_ || window == 0) return false;
    const TErrorScope scope(display_);
    const Atom wmState = ExistingAtom(display_, "WM_STATE");
    TProperty state;
    // The property WM_STATE has a type of the same name, hence wmState twice. Its first item is
    // the state.
    if (ReadProperty(display_, window, wmState, wmState, state) && state.format == 32 && state.items >= 1 &&
        *reinterpret_cast<const unsigned long*>(state.data.get()) == IconicState)
        return true;
    const Atom hidden = ExistingAtom(display_, "_NET_WM_STATE_HIDDEN");
    TProperty netState;
    if (hidden == None || !ReadProperty(display_, window, ExistingAtom(display_, "_NET_WM_STATE"), XA_ATOM, netState) ||
        netState.format != 32)
        return false;
    const auto* atoms = reinterpret_cast<const unsigned long*>(netState.data.get());
    // The property is an unordered list of atoms, so the whole list is searched; reaching its end
    // means not hidden.
    return std::find(atoms, atoms + netState.items, hidden) != atoms + netState.items;
}

namespace {

// Whether the window manager lists the atom among the hints it supports.
bool ManagerSupports(Display* display, Atom hint) {
    TProperty supported;
    if (hint == None ||
        !ReadProperty(display, DefaultRootWindow(display), ExistingAtom(display, "_NET_SUPPORTED"), XA_ATOM,
                      supported) ||
        supported.format != 32)
        return false;
    const auto* atoms = reinterpret_cast<const unsigned long*>(supported.data.get());
    return std::find(atoms, atoms + supported.items, hint) != atoms + supported.items;
}

}  // namespace

bool TX11Connection::Activate(HWND window) {
    if (!display_ || window == 0) return false;
    const TErrorScope scope(display_);
    const Window root = DefaultRootWindow(display_);
    const Atom active = ExistingAtom(display_, "_NET_ACTIVE_WINDOW");
    // Raising comes before the choice below, so the window is raised on both paths.
    XRaiseWindow(display_, window);
    if (ManagerSupports(display_, active)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        // The event names the window to activate but is sent to the root, where the two
        // substructure masks deliver it to the window manager.
        event.xclient.window = window;
        event.xclient.message_type = active;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // from a pager-like tool: honoured at once
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    XFlush(display_);
    // True means that the requests were sent. Errors are swallowed by the scope, so a window that
    // has vanished gives True as well.
    return true;
}

HWND TX11Connection::ActiveWindow() {
    if (!display_) return 0;
    const TErrorScope scope(display_);
    const Window root = DefaultRootWindow(display_);
    TProperty active;
    if (ReadProperty(display_, root, ExistingAtom(display_, "_NET_ACTIVE_WINDOW"), XA_WINDOW, active) &&
        active.format == 32 && active.items >= 1) {
        const unsigned long id = *reinterpret_cast<const unsigned long*>(active.data.get());
        // An id of 0 means that the manager sees no active window; the input focus is asked next.
        if (id != 0) return id;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // PointerRoot means that the focus follows the pointer, so there is no single window to start
    // from.
    if (focus == None || focus == PointerRoot) return 0;
    // Up to the child of the root: the top-level window (or the frame a
    // window manager put around it).
    for (Window current = focus;;) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, current, &rootReturn, &parent, &children, &count) == 0) return 0;
        const std::unique_ptr<Window, TXFree> owned(children);
        if (current == root) return 0;
        // With focus on 30, whose parent 20 is a child of the root, the first round moves to 20
        // and the second returns 20. Focus on the root itself gives 0 above.
        if (parent == root || parent == 0) return current;
        current = parent;
    }
}

unsigned long TX11Connection::InternAtom(const char* name) { return display_ ? XInternAtom(display_, name, False) : 0; }

namespace {

KeySym VirtualKeySym(int virtualKey) {
    // The keysyms of letters and digits run without gaps, so 'C' becomes XK_a + 2, which is XK_c.
    // The lower-case symbol names the key alone; Shift has to be pressed as a key of its own.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    switch (virtualKey) {
        case 13:
            return XK_Return;
        case 16:
            return XK_Shift_L;
        case 17:
            return XK_Control_L;
        case 18:
            return XK_Alt_L;
        case 33:
            // Prior and Next are X's names for Page Up and Page Down.
            return XK_Prior;
        case 34:
            return XK_Next;
        case 35:
            return XK_End;
        case 36:
            return XK_Home;
        case 37:
            return XK_Left;
        case 38:
            return XK_Up;
        case 39:
            return XK_Right;
        case 40:
            return XK_Down;
        case 45:
            return XK_Insert;
        case 46:
            return XK_Delete;
        default:
            return NoSymbol;
    }
}

}  // namespace

bool TX11Connection::FakeVirtualKey(int virtualKey, bool down) {
    if (!display_) return false;
    const KeySym sym = VirtualKeySym(virtualKey);
    if (sym == NoSymbol) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return false;
    // XTest presses physical keys, so the symbol is looked up in the current keyboard map; 0 means
    // that no key carries it.
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    // A key pressed here stays down until a call with down false releases it, so callers pair the
    // two.
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    // No reply is awaited here, so without the flush the event could sit in Xlib's output buffer.
    XFlush(display_);
    return true;
}
