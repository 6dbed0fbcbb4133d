#include "platform/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace {

// Errors of our requests (mostly a window that went away meanwhile) show in
// the requests' results; the default handler would end the program.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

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
    unsigned long items = 0;
};

// Reads the whole property when it exists with the expected type.
bool ReadProperty(Display* display, Window window, Atom property, Atom type, TProperty& out) {
    if (property == None || type == None) return false;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 0x7fffffff / 4, False, type, &out.type,
                                          &out.format, &out.items, &after, &data);
    out.data.reset(data);
    return status == Success && out.type == type && out.data != nullptr;
}

Atom ExistingAtom(Display* display, const char* name) { return XInternAtom(display, name, True); }

}  // namespace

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
        windows.assign(ids, ids + stacking.items);
    } else {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, root, &rootReturn, &parent, &children, &count) != 0) {
            const std::unique_ptr<Window, TXFree> owned(children);
            // Bottom to top, too.
            if (children) windows.assign(children, children + count);
        }
    }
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
    if (Xutf8TextPropertyToTextList(display_, &text, &list, &count) >= Success && list) {
        for (int i = 0; i < count; ++i) title += list[i];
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
    return static_cast<pid_t>(*reinterpret_cast<const unsigned long*>(pid.data.get()));
}
