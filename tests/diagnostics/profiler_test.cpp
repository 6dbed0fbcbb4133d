// Deadline object and profiler texts.

#include <gtest/gtest.h>

#include <cmath>

#include "diagnostics/profiler.h"
#include "diagnostics/trace_timeout.h"

namespace {

// The clock is passed in as a function, so the test sets the time in milliseconds itself. With now
// at 5000 the deadline is 125000 for both 0 and -5.
TEST(TraceTimeout, StartValuesBelowOneMeanTwoMinutes) {
    std::uint64_t now = 5000;
    TMyTraceUtils_Timeout t([&] { return now; });
    for (int seconds : {0, -5}) {
        t.Start(seconds);
        EXPECT_EQ(t.Deadline(), now + 120000u) << seconds;
        EXPECT_EQ(t.SecondsLeft(), 120);
    }
}

// The clock already stands at 1000, so a deadline of zero taken at face value would count as
// expired. SecondsLeft gives -1 here and also after expiry; only Expired tells the two apart.
TEST(TraceTimeout, NeverStartedIsNotExpired) {
    TMyTraceUtils_Timeout t([] { return std::uint64_t{1000}; });
    EXPECT_FALSE(t.Expired());
    EXPECT_EQ(t.SecondsLeft(), -1);
}

// Seconds left are rounded down: one millisecond after a start of 5 seconds, 4999 ms remain and
// the answer is 4. The deadline itself is not yet expired: started at 1000, the object expires at
// 6001, not at 6000.
TEST(TraceTimeout, CountsDownAndExpiresBeyondThirtyTwoBitTicks) {
    // More than 49.7 days of uptime: ticks above 2^32.
    for (std::uint64_t start : {std::uint64_t{1000}, (std::uint64_t{1} << 32) + 77}) {
        std::uint64_t now = start;
        TMyTraceUtils_Timeout t([&] { return now; });
        t.Start(5);
        EXPECT_EQ(t.SecondsLeft(), 5);
        now += 1;
        EXPECT_EQ(t.SecondsLeft(), 4);
        EXPECT_FALSE(t.Expired());
        now = start + 5000;
        EXPECT_FALSE(t.Expired());
        now += 1;
        EXPECT_TRUE(t.Expired());
        EXPECT_EQ(t.SecondsLeft(), -1);
        t.Start(2);  // a new start moves the deadline
        EXPECT_FALSE(t.Expired());
    }
}

// On the real clock a millisecond may pass between the two calls, which already turns 5 into 4.
TEST(TraceTimeout, RealClock) {
    TMyTraceUtils_Timeout t;
    t.Start(5);
    const int left = t.SecondsLeft();
    EXPECT_TRUE(left == 4 || left == 5) << left;
    EXPECT_FALSE(t.Expired());
}

// Goes through the profiler's own tick length, so the expected texts hold whatever the resolution
// of the clock.
std::int64_t MsToTicks(double ms) { return std::llround(ms / 1000.0 / ProfilerSecondsPerTick()); }

// The fields are filled by hand, so no real timing enters the texts. The average is 12.34 / 3 =
// 4.11, shown as 4.1, and the numbers after Min@ and Max@ come from MinAt and MaxAt.
TEST(Profiler, SummaryOfSeveralHits) {
    TProfiler profiler;
    profiler.AutoOutputDebug = false;
    TProfilerTimer& t = profiler.Timers().Add();
    t.SetName("Parse");
    t.Hits = 3;
    t.Total = MsToTicks(12.34);
    t.First = MsToTicks(5);
    t.Last = MsToTicks(3.5);
    t.Min = MsToTicks(3.5);
    t.MinAt = 3;
    t.Max = MsToTicks(5);
    t.MaxAt = 1;
    EXPECT_EQ(t.Summary(),
              "[.Parse] 3 hits total 12.3 ms, Avg: 4.1 ms, First: 5.0 ms, Last: 3.5 ms, Min@3: 3.5 ms, Max@1: 5.0 ms");
    EXPECT_EQ(t.GetText(0), t.Summary());
    EXPECT_EQ(t.GetText(2), "4.1 ms");
    // The unit is applied when a text is made, so changing it afterwards turns the same ticks from
    // 12.3 ms into 12340.0 us.
    t.TimeUnit = TTimeUnit::tuMicrosecond;
    EXPECT_EQ(t.GetText(1), "12340.0 us");
}

TEST(Profiler, NoHitsOneHitAndNamedProfiler) {
    TProfiler profiler;
    profiler.AutoOutputDebug = false;
    profiler.Name = "Prof";
    TProfilerTimer& t = profiler.Timers().Add();
    EXPECT_EQ(t.Summary(), "[Prof.Timer #1] No hits");
    // Without hits the average is 0 and not a division by zero.
    EXPECT_EQ(t.AvgValue(), 0.0);
    t.Hits = 1;
    t.Total = MsToTicks(0.04);
    EXPECT_EQ(t.Summary(), "[Prof.Timer #1] 1 hit total 0.0 ms");
}

// FindTimer ignores case, and renaming a timer removes its old name from the index. The references
// from Add are used after further calls of Add, so the timer list must not move its items when it
// grows.
TEST(Profiler, TimersAreNumberedAndIndexedByName) {
    TProfiler profiler;
    profiler.AutoOutputDebug = false;
    profiler.Timers().Add();
    TProfilerTimer& second = profiler.Timers().Add();
    TProfilerTimer& third = profiler.Timers().Add();
    EXPECT_EQ(third.Name(), "Timer #3");
    second.SetName("Load");
    third.SetName("LOAD");  // the name is taken: the first one stays in the index
    EXPECT_EQ(profiler.FindTimer("load"), &second);
    EXPECT_EQ(profiler.FindTimer("Timer #2"), nullptr);
    EXPECT_EQ(profiler.FindTimer("timer #1"), &profiler.Timers().Items(0));

    TProfilerTimer& copy = profiler.Timers().Add();
    second.Hits = 7;
    second.TimeUnit = TTimeUnit::tuSecond;
    copy.Assign(second);
    EXPECT_EQ(copy.Name(), "Load");
    EXPECT_EQ(copy.Hits, 7u);
    EXPECT_EQ(copy.TimeUnit, TTimeUnit::tuMillisecond);  // the unit is not copied
}

// The dump happens when the profiler is destroyed, so the inner blocks end its life while stderr
// is still captured. Dumping is the default, which is why the other tests switch it off.
TEST(Profiler, DumpsOnlyWhenAsked) {
    testing::internal::CaptureStderr();
    {
        TProfiler quiet;
        quiet.AutoOutputDebug = false;
        quiet.Timers().Add();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    {
        TProfiler loud;
        loud.Timers().Add().SetName("X");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[.X] No hits\n");
}

// A 0 in the pattern forces a digit and a # allows one, so 7 becomes 007 while 2.5 under 0.## gets
// no trailing zero. Halves round away from zero: -2.25 is exact in binary and gives -2.3, where
// rounding to even would give -2.2.
TEST(Profiler, FormatFloatPatterns) {
    struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"###0.0", 12.34, "12.3"}, {"###0.0", 0.04, "0.0"},  {"###0.0", 4.15, "4.2"},
        {"###0.0", -2.25, "-2.3"}, {"0.00", 3, "3.00"},      {"#,##0", 1234567, "1,234,567"},
        {"0.##", 2.5, "2.5"},      {"000", 7, "007"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
}

}  // namespace
