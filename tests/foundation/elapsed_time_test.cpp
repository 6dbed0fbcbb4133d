// Whole seconds and minutes between now and a date-time.

#include "foundation/elapsed_time.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr double kSecond = 1.0 / 86400.0;

TEST(ElapsedTime, SecondsAndMinutesEitherWay) {
    const TDateTime now = EncodeTraceDateTime({2025, 3, 5, 14, 7, 9, 0});
    const struct {
        double offsetSeconds;
        std::int32_t seconds;
        std::int32_t minutes;
    } cases[] = {
        {-119, 119, 1},                       // 119 s ago
        {120, 120, 2},                        // 2 minutes ahead
        {-120, 120, 2},   {-59.9996, 60, 1},  // half a millisecond rounds up
        {-59.999, 59, 0}, {0, 0, 0},         {-86400, 86400, 1440},
    };
    for (const auto& c : cases) {
        const TDateTime t = now + c.offsetSeconds * kSecond;
        EXPECT_EQ(SecondsBetween(now, t), c.seconds) << c.offsetSeconds;
        EXPECT_EQ(MinutesBetween(now, t), c.minutes) << c.offsetSeconds;
    }
}

TEST(ElapsedTime, BeyondThirtyTwoBitsStaysNonNegative) {
    const TDateTime now = EncodeTraceDateTime({2025, 3, 5, 14, 7, 9, 0});
    // The zero date is about 3.9e9 seconds back: the 32-bit value wraps.
    const std::int32_t s = SecondsBetween(now, 0);
    EXPECT_GE(s, 0);
    const auto full = TraceSecondsBetween(now, 0);
    EXPECT_EQ(s, -static_cast<std::int32_t>(static_cast<std::uint32_t>(full)));
}

TEST(ElapsedTime, AgainstTheClock) {
    EXPECT_EQ(MinutesSince(TraceNow() - 119 * kSecond), 1);
    // A little over two minutes ahead, so the time the call takes cannot
    // drop it below two.
    EXPECT_EQ(MinutesSince(TraceNow() + 121 * kSecond), 2);
    EXPECT_LE(SecondsSince(TraceNow()), 1);
}

}  // namespace
