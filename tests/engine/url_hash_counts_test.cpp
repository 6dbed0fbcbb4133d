#include "engine/sources/url_hash_counts.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <vector>

namespace {

TEST(UrlHashCountsTest, CountsEachHashUntilItsLastCopyGoes) {
    TUrlHashCounts counts;
    EXPECT_FALSE(counts.Contains(0));
    counts.Remove(0);  // not held: nothing happens
    for (std::int32_t h : {0, INT_MIN, INT_MAX, -1}) {
        counts.Add(h);
        counts.Add(h);
    }
    for (std::int32_t h : {0, INT_MIN, INT_MAX, -1}) {
        counts.Remove(h);
        EXPECT_TRUE(counts.Contains(h)) << h;
        counts.Remove(h);
        EXPECT_FALSE(counts.Contains(h)) << h;
    }
}

// Adds and removals in random order on pools of hashes just small enough to
// fill a table of 64, 128 or 2048 slots to nearly half, so that long probe
// runs form, wrap around the table's end and lose members in their middle;
// checked against an ordinary map of counts.
TEST(UrlHashCountsTest, AgreesWithAMapOfCountsUnderRandomChanges) {
    std::mt19937 rng(20240611);
    std::vector<std::int32_t> pool = {0, INT_MIN, INT_MAX, -1, 1};
    std::uniform_int_distribution<std::int32_t> anyHash(INT_MIN, INT_MAX);
    while (pool.size() < 3000) pool.push_back(anyHash(rng));

    for (const std::size_t active : {std::size_t{31}, std::size_t{63}, std::size_t{1023}, pool.size()}) {
        TUrlHashCounts counts;
        std::map<std::int32_t, int> expected;
        std::uniform_int_distribution<std::size_t> pick(0, active - 1);
        for (int step = 0; step < 30000; ++step) {
            const std::int32_t h = pool[pick(rng)];
            // A few more adds than removals, so the table also grows.
            if (rng() % 100 < 55) {
                counts.Add(h);
                ++expected[h];
            } else {
                counts.Remove(h);
                const auto it = expected.find(h);
                if (it != expected.end() && --it->second == 0) expected.erase(it);
            }
            ASSERT_EQ(counts.Contains(h), expected.count(h) == 1) << "step " << step << " hash " << h;
            if (step % 1000 == 999) {
                for (std::size_t i = 0; i < active; ++i)
                    ASSERT_EQ(counts.Contains(pool[i]), expected.count(pool[i]) == 1)
                        << "step " << step << " hash " << pool[i];
            }
        }
    }
}

}  // namespace
