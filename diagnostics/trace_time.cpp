/*
 * Converts between calendar fields and a number that counts days from 1899-12-30, with the time of
 * day as fraction: 1970-01-01 06:00 is 25569.25. Both directions pass through a day count from
 * 1970-01-01. Elapsed times, unique timestamps and report dates build on this number, taken from
 * the local wall clock; TraceTickCount64 uses the steady clock, which clock changes do not move.
 */
#include "diagnostics/trace_time.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kMsPerDay = 86400000.0;

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's method).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the year's end.
    y -= m <= 2;
    // Division truncates toward zero; the shift by 399 makes it round down for negative years,
    // which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
    // 719468 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: finds the 400-year era, the year in it and the day of the
// March-based year, then moves January and February back into the next calendar year.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Comes to -25569. Encoding subtracts it and decoding adds it, so both must use the same value.
const std::int64_t kEpochOffsetDays = DaysFromCivil(1899, 12, 30);  // negative

std::atomic<std::int32_t> g_timestampCounter{1};

}  // namespace

TTraceDateTime EncodeTraceDateTime(const TTraceDateParts& p) {
    const double days = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) - kEpochOffsetDays);
    const double ms = ((p.hour * 60.0 + p.minute) * 60.0 + p.second) * 1000.0 + p.msec;
    return days + ms / kMsPerDay;
}

TTraceDateParts DecodeTraceDateTime(TTraceDateTime t) {
    // Work in whole milliseconds so that 23:59:59.9995 does not print as 24:00.
    const std::int64_t totalMs = static_cast<std::int64_t>(std::llround(t * kMsPerDay));
    std::int64_t days = totalMs / 86400000;
    std::int64_t ms = totalMs % 86400000;
    // Keeps the time of day positive before the base date: -0.25 becomes day -1 with 64800000 ms,
    // which is 1899-12-29 18:00.
    if (ms < 0) {
        ms += 86400000;
        --days;
    }
    TTraceDateParts p;
    CivilFromDays(days + kEpochOffsetDays, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

TTraceDateTime TraceNow() {
    const auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds come from one reading, so they cannot fall on different sides of a
    // second change.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    TTraceDateParts p;
    p.year = local.tm_year + 1900;
    p.month = local.tm_mon + 1;
    p.day = local.tm_mday;
    p.hour = local.tm_hour;
    p.minute = local.tm_min;
    p.second = local.tm_sec;
    p.msec = static_cast<int>(ms % 1000);
    return EncodeTraceDateTime(p);
}

std::uint64_t TraceTickCount64() {
    const auto d = std::chrono::steady_clock::now().time_since_epoch();
    // The added 1 keeps the result above 0 even in the clock's first millisecond.
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + 1;
}

std::int64_t TraceSecondsBetween(TTraceDateTime now, TTraceDateTime t) {
    // Half a millisecond is added before truncating, so 5 s stored as 4.9999999 counts as 5 while
    // 4.999 stays 4. The order of the two times does not matter.
    return static_cast<std::int64_t>(std::fabs(now - t) * 86400.0 + 0.0005);
}

std::int64_t TraceDaysBetween(TTraceDateTime now, TTraceDateTime t) {
    // The same half millisecond, expressed in days.
    return static_cast<std::int64_t>(std::fabs(now - t) + 0.0005 / 86400.0);
}

std::int64_t TraceSecondsSince(TTraceDateTime t) { return TraceSecondsBetween(TraceNow(), t); }
std::int64_t TraceMinutesSince(TTraceDateTime t) { return TraceSecondsSince(t) / 60; }
std::int64_t TraceDaysSince(TTraceDateTime t) { return TraceDaysBetween(TraceNow(), t); }

std::string TraceUniqueTimestamp() {
    // One atomic step: two threads never draw the same counter value.
    std::int32_t expected = g_timestampCounter.load();
    std::int32_t next;
    do {
        // Runs from 1 to 999999 and wraps to 1. When the exchange fails, expected holds the
        // current value and the next one is worked out again.
        next = expected + 1 > 999999 ? 1 : expected + 1;
    } while (!g_timestampCounter.compare_exchange_weak(expected, next));
    const TTraceDateParts p = DecodeTraceDateTime(TraceNow());
    char buf[64];
    // The date and time take 17 digits and the counter follows without padding: 2024-03-05
    // 07:08:09.012 with counter 42 gives 2024030507080901242.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d%d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second, p.msec, next);
    return buf;
}

std::string FormatReportDate(TTraceDateTime t) {
    // Zero stands for no date, so midnight of 1899-12-30 also gives an empty text.
    if (t == 0) return {};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    TTraceDateParts p = DecodeTraceDateTime(t);
    char buf[64];
    // Milliseconds are cut off, not rounded: 07:08:09.999 prints as 07:08:09. The month names come
    // from the table, so the locale has no effect.
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d %02d:%02d:%02d", p.day, kMonths[(p.month - 1) % 12], p.year,
                  p.hour, p.minute, p.second);
    return buf;
}
