#pragma once
// The top-level windows of the X display: their order, titles and owning
// processes. Without a display every question answers "none".

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// A window: its X window id; 0 stands for no window.
using HWND = std::uint64_t;

struct _XDisplay;

// One connection to the display named by $DISPLAY, closed when the object
// goes. X errors (a window that vanished meanwhile) make the question fail
// instead of ending the program. For one thread at a time.
class TX11Connection {
public:
    TX11Connection();
    ~TX11Connection();
    TX11Connection(const TX11Connection&) = delete;
    TX11Connection& operator=(const TX11Connection&) = delete;

    // False when no display could be opened.
    bool IsOpen() const { return display_ != nullptr; }

    // The top-level windows front to back: the window manager's stacking
    // list reversed, else (no window manager) the root's children reversed.
    std::vector<HWND> TopLevelWindows();
    // The window's title: _NET_WM_NAME (UTF-8), else WM_NAME; "" when none.
    std::string WindowTitle(HWND window);
    // The id of the process that owns the window (_NET_WM_PID); 0 when unknown.
    pid_t WindowProcessId(HWND window);
    // WM_CLASS: the instance and the class name, as stored; empty when none.
    std::vector<std::string> WindowClassNames(HWND window);
    // Minimized: WM_STATE says IconicState or _NET_WM_STATE holds
    // _NET_WM_STATE_HIDDEN.
    bool IsIconic(HWND window);
    // Raises the window and asks the window manager to activate it
    // (_NET_ACTIVE_WINDOW); without one that understands this, the window
    // gets the keyboard focus directly. False when there is nothing to ask.
    bool Activate(HWND window);
    // The window that has the keyboard: _NET_ACTIVE_WINDOW of the root,
    // else the input focus walked up to its top-level window. 0 when none.
    HWND ActiveWindow();
    // The atom of the name, made when missing; 0 without a display.
    unsigned long InternAtom(const char* name);
    // Presses (down) or releases the key of a virtual-key code through the
    // XTest extension and flushes: 16/17/18 Shift/Ctrl/Alt, 13 Enter,
    // letters, digits and the navigation keys 33-40, 45, 46. False for other
    // codes, a key missing in the keyboard map, or no XTest.
    bool FakeVirtualKey(int virtualKey, bool down);

private:
    _XDisplay* display_ = nullptr;
};
