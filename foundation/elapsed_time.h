#pragma once
// Whole seconds and minutes between now and a date-time.

#include <cstdint>

#include "diagnostics/trace_time.h"

// Days since 1899-12-30 00:00 local time; the fraction is the time of day.
using TDateTime = TTraceDateTime;

// Whole seconds between now and t, in either order: the absolute difference
// plus half a millisecond, truncated, taken as a signed 32-bit value and made
// non-negative.
std::int32_t SecondsSince(TDateTime t);
// SecondsSince(t) div 60.
std::int32_t MinutesSince(TDateTime t);
// The same against a given now, which the two above read from the clock.
std::int32_t SecondsBetween(TDateTime now, TDateTime t);
std::int32_t MinutesBetween(TDateTime now, TDateTime t);
