#include "controls/coalesced_update.h"

#include <utility>

TCoalescedUpdate::TCoalescedUpdate(std::function<void()> action, int intervalMs) : action_(std::move(action)) {
    timer_.setSingleShot(true);
    timer_.setInterval(intervalMs);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { action_(); });
}

void TCoalescedUpdate::Request() {
    // A running interval is not restarted: a steady stream of requests
    // still runs the action once per interval.
    if (!timer_.isActive()) timer_.start();
}
