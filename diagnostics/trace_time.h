#pragma once
// Time helpers of the diagnostics: a date-time as days since 30 Dec 1899
// (fraction = time of day, local time), whole-unit differences, unique time
// stamps for file names, and the report's date format.

#include <cstdint>
#include <string>

// Days since 1899-12-30 00:00 local time; 0 is the "zero date".
using TTraceDateTime = double;

// The current local time as a TTraceDateTime.
TTraceDateTime TraceNow();

// Milliseconds of the monotonic clock (never 0 in practice).
std::uint64_t TraceTickCount64();

// Whole seconds between now and t, absolute.
std::int64_t TraceSecondsSince(TTraceDateTime t);
// TraceSecondsSince(t) div 60.
std::int64_t TraceMinutesSince(TTraceDateTime t);
// Whole days between now and t, absolute.
std::int64_t TraceDaysSince(TTraceDateTime t);
// The same differences against a given "now" (what the three above use).
std::int64_t TraceSecondsBetween(TTraceDateTime now, TTraceDateTime t);
std::int64_t TraceDaysBetween(TTraceDateTime now, TTraceDateTime t);

// Local time as "yyyymmddhhnnsszzz" followed by a process-wide counter
// (2, 3, ... wrapping after 999999 to 1). Safe between threads.
std::string TraceUniqueTimestamp();

// "05-Mar-2025 14:07:09" (English month names whatever the locale);
// '' for the zero date.
std::string FormatReportDate(TTraceDateTime t);

// Breaks a TTraceDateTime into its calendar parts (milliseconds rounded).
struct TTraceDateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, msec = 0;
};
TTraceDateParts DecodeTraceDateTime(TTraceDateTime t);
TTraceDateTime EncodeTraceDateTime(const TTraceDateParts& p);
