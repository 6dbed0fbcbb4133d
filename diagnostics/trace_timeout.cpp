/*
 * Turns a tick source into a countdown: Start stores an absolute millisecond deadline, which
 * SecondsLeft and Expired compare with a fresh tick reading.
 */
#include "diagnostics/trace_timeout.h"

#include "diagnostics/trace_time.h"

TMyTraceUtils_Timeout::TMyTraceUtils_Timeout(TTraceTickSource ticks) : ticks_(std::move(ticks)) {}

std::uint64_t TMyTraceUtils_Timeout::Now() const { return ticks_ ? ticks_() : TraceTickCount64(); }

void TMyTraceUtils_Timeout::Start(std::int32_t seconds) {
    std::lock_guard<std::mutex> guard(lock_);
    if (seconds < 1) seconds = 120;
    // Widened to 64 bits before multiplying, so a large number of seconds does not wrap.
    deadline_ = Now() + static_cast<std::uint64_t>(seconds) * 1000u;
}

std::int32_t TMyTraceUtils_Timeout::SecondsLeft() const {
    const std::uint64_t now = Now();
    const std::uint64_t deadline = deadline_;
    if (now > deadline) return -1;
    // Rounds down: 1999 ms left gives 1, 999 ms gives 0.
    return static_cast<std::int32_t>((deadline - now) / 1000u);
}

bool TMyTraceUtils_Timeout::Expired() {
    std::lock_guard<std::mutex> guard(lock_);
    if (deadline_ == 0) return false;
    return Now() > deadline_;
}
