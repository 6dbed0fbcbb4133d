#pragma once
// The windows of a test's private X server as a window manager sees them:
// the mapped top-level window of a process (by its _NET_WM_PID), closed as a
// window manager's close button closes it. For tests that drive real
// programs. Xlib's macros break Qt and GoogleTest headers: include it last.

#include <sys/types.h>

#include <string>

#include "support/x11_close.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace bvtest {

// The X display of the test, with the window of a process found by its
// _NET_WM_PID and closed through WM_DELETE_WINDOW.
class TestDisplay {
public:
    explicit TestDisplay(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~TestDisplay() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;
    bool IsOpen() const { return display_ != nullptr; }

    // The mapped top-level window of the process; 0 when none.
    Window WindowOf(pid_t pid) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
                continue;
            if (ProcessOf(children[i]) == pid) found = children[i];
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    void Close(Window window) { SendCloseRequest(display_, window); }

private:
    pid_t ProcessOf(Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(display_, "_NET_WM_PID", False);
        pid_t pid = 0;
        if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr && items == 1 && format == 32)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        if (data != nullptr) XFree(data);
        return pid;
    }

    Display* display_;
};

}  // namespace bvtest
