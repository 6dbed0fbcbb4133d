#pragma once
// Folds many requests for one visible change into a single run: the first
// request starts a short timer, the requests that come before it fires are
// taken in, and the action runs once when it fires. For what changes faster
// than a screen can show it (the results of a running check), so that it is
// painted at most once per interval instead of once per change. Main thread
// only.

#include <functional>

#include <QTimer>

// The interval: about two frames of a 60 Hz screen.
inline constexpr int kCoalescedUpdateMs = 30;

class TCoalescedUpdate {
public:
    explicit TCoalescedUpdate(std::function<void()> action, int intervalMs = kCoalescedUpdateMs);
    TCoalescedUpdate(const TCoalescedUpdate&) = delete;
    TCoalescedUpdate& operator=(const TCoalescedUpdate&) = delete;

    // The action runs at the end of the interval that this request starts,
    // or that is already running.
    void Request();
    // Whether a run is waiting.
    bool Pending() const { return timer_.isActive(); }
    // The waiting run is dropped.
    void Cancel() { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> action_;
};
