#pragma once
// The one progress window of the program (TQVProgress): shown over a form
// while long work runs on the main thread, hidden again afterwards, and
// reused. It is created on first use with the main form as owner and dies
// with it; from then on the calls act as without an active window until the
// next show makes a new one. Main thread only.

#include <functional>
#include <string>

class QWidget;

// Shows the window with the caption and the caption-HTML text (CR LF becomes
// a line break), S(160) high, centred on the reference form while that is
// showing, else on the main form, else at (S(20), S(20)), keeping on top. It
// shows when the form it is centred on is showing (without any form:
// always); otherwise it waits for RestoreProgressWindow. A second call updates the same window. The busy
// pointer is set over it and pending events run once, so it paints before
// the caller's work starts.
void ShowProgressWindow(QWidget* referenceForm, const std::string& caption, const std::string& text);
// Hides the active window and resets its busy pointer; it is inactive then.
void HideProgressWindow();
// Shows the active window again when it is hidden (the main form has come
// back from being minimised).
void RestoreProgressWindow();

// Switches the active window's keep-on-top on or off; returns the previous
// setting. Without an active window nothing is stored and the result is True.
bool SetProgressStayOnTop(bool stayOnTop);

// Whether a window is active and form is it.
bool IsProgressForm(const QWidget* form);

// Switches the progress window's keep-on-top off for its lifetime and back to
// what it was however the scope ends: every modal box and dialog holds one.
class TStayOnTopRestorer {
public:
    TStayOnTopRestorer() : kept_(SetProgressStayOnTop(false)) {}
    ~TStayOnTopRestorer() { SetProgressStayOnTop(kept_); }
    TStayOnTopRestorer(const TStayOnTopRestorer&) = delete;
    TStayOnTopRestorer& operator=(const TStayOnTopRestorer&) = delete;

private:
    bool kept_;
};

// Tests of the boxes and dialogs may put a stand-in in the window's place:
// each function set answers for its service instead of the real window;
// empty ones leave the service to the real window.
struct TProgressWindowStandIn {
    std::function<bool(bool stayOnTop)> setStayOnTop;
    std::function<bool(const QWidget* form)> isProgressForm;
};
void SetProgressWindowStandIn(TProgressWindowStandIn standIn);
