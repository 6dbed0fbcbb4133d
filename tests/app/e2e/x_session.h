#pragma once
// Drives programs on the X display from outside, as a person at the screen
// would: the top-level windows with their titles and places (through the
// program's own window layer), key presses and mouse clicks through XTest,
// the clipboard's text, and a picture of the whole screen.

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace e2e {

struct TScreenWindow {
    unsigned long id = 0;
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
    int pid = 0;
};

class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool IsOpen() const { return display_ != nullptr; }

    // The mapped top-level windows, front to back.
    std::vector<TScreenWindow> Windows();
    // Waits until a window that fits shows; nullopt after timeoutMs.
    std::optional<TScreenWindow> WaitForWindow(const std::function<bool(const TScreenWindow&)>& fits, int timeoutMs);
    // Waits until no mapped window fits any more.
    bool WaitForNoWindow(const std::function<bool(const TScreenWindow&)>& fits, int timeoutMs);

    // The window that has the keyboard now (0 when none).
    unsigned long FocusWindow();
    // Gives the window the keyboard, as the program's own layer does.
    bool Activate(unsigned long window);

    // One key with modifiers held (ControlMask, ShiftMask, Mod1Mask).
    void Key(unsigned long keysym, unsigned modifiers = 0);
    // Types printable ASCII text, pressing Shift where the keyboard needs it.
    void Type(std::string_view text);
    // Moves the pointer to the screen position and clicks the button.
    void Click(int x, int y, int button = 1);
    // Presses the left button at one screen position, moves the pointer to
    // the other in a few steps and lets go there.
    void Drag(int fromX, int fromY, int toX, int toY);

    // The clipboard's text as its owner hands it out; nullopt when nobody
    // owns the clipboard or no answer came within timeoutMs.
    std::optional<std::string> ClipboardText(int timeoutMs = 3000);

    // The whole screen as it is now.
    QImage GrabScreen();

private:
    void Sync();
    _XDisplay* display_ = nullptr;
    unsigned long helperWindow_ = 0;
};

// Waits in small steps until the condition holds; False after timeoutMs.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int stepMs = 20);

}  // namespace e2e
