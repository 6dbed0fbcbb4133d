// Sizes designed for 96 pixels per inch follow the screen's density, and
// window positions and sizes stay within sane bounds.

#include "foundation/dpi_scaling.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "diagnostics/trace_desktop.h"

namespace {

class DpiScaling : public ::testing::Test {
protected:
    // The density override outlives a test, so each one ends by setting it to 0, which drops the
    // override again. Without this, WithoutAScreen could see the density left by an earlier table
    // instead of 96.
    void TearDown() override { SetScreenPixelsPerInchOverride(0); }
};

// Scaling is value * ppi / 96 with the fraction dropped on either side of zero: 13 at 120 gives
// 16.25, so 16, and -5 gives -6.25, so -6 where rounding down would give -7.
TEST_F(DpiScaling, ScaleTruncatesTowardZero) {
    struct Case {
        int ppi;
        std::int32_t v;
        std::int32_t scaled;
    };
    const Case cases[] = {
        {144, 100, 150},
        {120, 13, 16},
        {120, -5, -6},
        {96, 100, 100},
        {192, -7, -14},
        {120, 1, 1},
        {144, -1, -1},
        {72, 3, 2},
        // The product needs 64 bits.
        {144, 30000000, 45000000},
        {192, -20000000, -40000000},
    };
    for (const Case& c : cases) {
        SetScreenPixelsPerInchOverride(c.ppi);
        EXPECT_EQ(GetScreenPpi(), c.ppi);
        EXPECT_EQ(ScaleForDpi(c.v), c.scaled) << c.v << "@" << c.ppi;
    }
}

// The inverse, value * 96 / ppi, drops its fraction too, so a round trip can lose a pixel: 13
// scales to 16 at 120, and 16 comes back as 12.8, so 12.
TEST_F(DpiScaling, UnscaleTruncatesTowardZero) {
    struct Case {
        int ppi;
        std::int32_t v;
        std::int32_t unscaled;
    };
    const Case cases[] = {
        {144, 150, 100},
        {120, 16, 12},
        {120, -6, -4},
        {96, 77, 77},
        {192, 30000000, 15000000},
        {72, 1000000000, 1333333333},
    };
    for (const Case& c : cases) {
        SetScreenPixelsPerInchOverride(c.ppi);
        EXPECT_EQ(UnscaleForDpi(c.v), c.unscaled) << c.v << "@" << c.ppi;
    }
}

// Icons grow in steps, not in proportion: 16 stays 16 at 143, is 24 from 144 and 32 at 192. The
// base matters as well: 20 keeps its size at both steps.
TEST_F(DpiScaling, IconSizesByDensity) {
    struct Case {
        int ppi;
        int base;
        int size;
    };
    const Case cases[] = {
        {96, 16, 16}, {143, 16, 16}, {144, 16, 24}, {191, 16, 24}, {192, 16, 32},
        {96, 20, 20}, {144, 20, 20}, {192, 20, 20}, {192, 12, 24}, {144, 32, 48},
    };
    for (const Case& c : cases) {
        SetScreenPixelsPerInchOverride(c.ppi);
        EXPECT_EQ(IconSizeForDpi(c.base), c.size) << c.base << "@" << c.ppi;
    }
}

TEST_F(DpiScaling, ClampsKeepSizesBetweenOneAnd8000) {
    EXPECT_EQ(ClampWidth(0), 1);
    EXPECT_EQ(ClampWidth(-40), 1);
    EXPECT_EQ(ClampWidth(8000), 8000);
    EXPECT_EQ(ClampHeight(9000), 8000);
    EXPECT_EQ(ClampHeight(1), 1);
}

// Without an application there is no screen: sizes stay as designed and
// positions are only kept within ±10000.
TEST_F(DpiScaling, WithoutAScreen) {
    EXPECT_EQ(GetScreenPpi(), 96);
    EXPECT_EQ(ScaleForDpi(123), 123);
    EXPECT_EQ(UnscaleForDpi(-123), -123);
    EXPECT_FALSE(IsMultiMonitor());
    EXPECT_EQ(LimitToScreenWidth(20000), 10000);
    EXPECT_EQ(LimitToScreenWidth(-20000), -10000);
    EXPECT_EQ(LimitToScreenHeight(9999), 9999);
}

}  // namespace
