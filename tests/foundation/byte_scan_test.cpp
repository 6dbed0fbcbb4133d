#include "foundation/byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// With a quick test that passes every place, the exact test sees each place
// once and in order, whatever the length of the text and the bytes that the
// quick test may read around its 16 places.
TEST(AnyPlaceWhereTest, EveryPlaceOnceInOrder) {
    for (std::size_t n = 0; n < 80; ++n) {
        const std::string text(n, 'x');
        for (std::size_t before = 0; before < 3; ++before) {
            for (std::size_t after = 0; after < 5; ++after) {
                std::vector<std::size_t> seen;
                const bool stopped = AnyPlaceWhere(
                    text, before, after, [](const char*) { return 0xFFFFu; },
                    [&seen](std::size_t i) {
                        seen.push_back(i);
                        return false;
                    });
                EXPECT_FALSE(stopped);
                std::vector<std::size_t> all(n);
                for (std::size_t i = 0; i < n; ++i) all[i] = i;
                EXPECT_EQ(seen, all) << n << " " << before << " " << after;
            }
        }
    }
}

// The quick test's bit k stands for p[k]; the scan stops at the first place
// that passes the exact test.
TEST(AnyPlaceWhereTest, MarksAreMappedToTheirPlacesAndTheScanStops) {
    std::string text(100, '.');
    text[5] = text[37] = text[38] = text[70] = text[99] = '<';
    const auto ltMark = [](const char* p) {
        unsigned mask = 0;
        for (unsigned k = 0; k < 16; ++k)
            if (p[k] == '<') mask |= 1u << k;
        return mask;
    };
    std::vector<std::size_t> seen;
    EXPECT_TRUE(AnyPlaceWhere(text, 1, 2, ltMark, [&](std::size_t i) {
        if (text[i] == '<') seen.push_back(i);
        return i == 70;
    }));
    EXPECT_EQ(seen, (std::vector<std::size_t>{5, 37, 38, 70}));

    seen.clear();
    EXPECT_FALSE(AnyPlaceWhere(text, 0, 0, ltMark, [&](std::size_t i) {
        if (text[i] == '<') seen.push_back(i);
        return false;
    }));
    EXPECT_EQ(seen, (std::vector<std::size_t>{5, 37, 38, 70, 99}));
}

}  // namespace
