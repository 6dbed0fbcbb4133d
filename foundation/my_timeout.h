#pragma once
// A deadline on the monotonic millisecond tick count.

#include <cstdint>
#include <functional>

#include "foundation/critical_section.h"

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
    TTickSource ticks_;
    TMyCriticalSection lock_;
    std::uint64_t deadline_ = 0;
    std::uint64_t start_tick_ = 0;
};
