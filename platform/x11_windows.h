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

private:
    _XDisplay* display_ = nullptr;
};
