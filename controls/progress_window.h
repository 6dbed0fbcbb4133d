#pragma once
// The progress window's few services that every modal box and dialog needs.

#include <functional>

class QWidget;

// Switches the progress window's keep-on-top on or off; returns the previous
// setting, True when no progress window is active.
bool SetProgressStayOnTop(bool stayOnTop);

// Whether form is the progress window.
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

// Until the progress window exists, tests put a stand-in in its place: each
// function set answers for its service; empty ones give the defaults above
// (no progress window).
struct TProgressWindowStandIn {
    std::function<bool(bool stayOnTop)> setStayOnTop;
    std::function<bool(const QWidget* form)> isProgressForm;
};
void SetProgressWindowStandIn(TProgressWindowStandIn standIn);
