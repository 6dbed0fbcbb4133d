#include "foundation/elapsed_time.h"

#include <limits>

std::int32_t SecondsBetween(TDateTime now, TDateTime t) {
    // Wraps like a 32-bit integer; the most negative value has no positive twin.
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(TraceSecondsBetween(now, t)));
    if (value == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::max();
    return value < 0 ? -value : value;
}

std::int32_t MinutesBetween(TDateTime now, TDateTime t) { return SecondsBetween(now, t) / 60; }

std::int32_t SecondsSince(TDateTime t) { return SecondsBetween(TraceNow(), t); }

std::int32_t MinutesSince(TDateTime t) { return MinutesBetween(TraceNow(), t); }
