#pragma once
// A deadline on the monotonic millisecond tick count.

#include <atomic>
#include <cstdint>
#include <functional>

// Milliseconds of a monotonic clock; never 0 in practice (see TickCount).
using TTickSource = std::function<std::uint64_t()>;

// The system's monotonic millisecond count (steady_clock), offset so that it is never 0.
std::uint64_t TickCount();

class TMyTimeout {
public:
    // Tests pass their own tick source to step time exactly.
    explicit TMyTimeout(TTickSource ticks = TickCount);

    // (Re)starts the deadline n seconds from now; n < 1 means 120.
    void StartSeconds(int seconds);
    // (Re)starts the deadline n milliseconds from now; n < 1 means 500.
    void StartMilliseconds(int milliseconds);
    // False while never started; else true once now > deadline.
    bool IsTimedOut();

    std::uint64_t Deadline();
    std::uint64_t StartTick();

private:
    // One thread may start the deadline while another polls it. Each value
    // is read and written whole and no method needs the two together, so
    // atomics serve where a lock would cost every poll (the HTTP client
    // polls twice per body block).
    TTickSource ticks_;
    std::atomic<std::uint64_t> deadline_{0};
    std::atomic<std::uint64_t> start_tick_{0};
};
