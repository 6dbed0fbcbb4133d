/*
 * A running timeout is just an absolute tick in deadline_, with 0 for never started, so polling
 * needs one clock reading and one comparison, and a restart simply overwrites the value.
 */
#include "foundation/my_timeout.h"

#include <chrono>

std::uint64_t TickCount() {
    using namespace std::chrono;
    // +1 keeps the value away from 0, which means "not started" to a deadline.
    return static_cast<std::uint64_t>(
               duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) +
           1;
}

TMyTimeout::TMyTimeout(TTickSource ticks) : ticks_(std::move(ticks)) {}

void TMyTimeout::StartSeconds(int seconds) {
    if (seconds < 1) seconds = 120;
    start_tick_.store(ticks_());
    // Widened before the multiplication, so a large number of seconds cannot overflow int.
    deadline_.store(ticks_() + static_cast<std::uint64_t>(seconds) * 1000u);
}

void TMyTimeout::StartMilliseconds(int milliseconds) {
    if (milliseconds < 1) milliseconds = 500;
    start_tick_.store(ticks_());
    deadline_.store(ticks_() + static_cast<std::uint64_t>(milliseconds));
}

bool TMyTimeout::IsTimedOut() {
    const std::uint64_t deadline = deadline_.load();
    if (deadline == 0) return false;
    // With a deadline of 7000, tick 7000 is still in time and 7001 is late.
    return ticks_() > deadline;
}

std::uint64_t TMyTimeout::Deadline() { return deadline_.load(); }

std::uint64_t TMyTimeout::StartTick() { return start_tick_.load(); }
