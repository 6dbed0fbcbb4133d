/*
 * Checks that text comparison ignores case for the letters A to Z alone and leaves other bytes
 * exact.
 */
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, OnlyAsciiLettersMatchAcrossCase) {
    struct Case {
        std::string_view a, b;
        bool same;
    };
    // Upper and lower case differ by 0x20, but so do '@' (0x40) and '`' (0x60), and the last bytes
    // of the two umlauts, 0x84 and 0xA4.
    const Case cases[] = {
        {"Content-Type:", "content-type:", true},
        {"AZaz09", "azAZ09", true},
        {"@[\\]^_", "`{|}~\x7f", false},  // one bit apart from letters, not letters
        {"\xC3\x84", "\xC3\xA4", false},  // "Ä" and "ä" in UTF-8
        {"abc", "abcd", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(AsciiSameText(c.a, c.b), c.same);
        // Swapped arguments must agree, also for texts of unequal length.
        EXPECT_EQ(AsciiSameText(c.b, c.a), c.same);
    }
}

TEST(AsciiCase, StartsTextComparesOnlyThePrefix) {
    EXPECT_TRUE(AsciiStartsText("HTTPS://x", "https://"));
    EXPECT_TRUE(AsciiStartsText("abc", ""));
    EXPECT_FALSE(AsciiStartsText("http", "https"));
    EXPECT_FALSE(AsciiStartsText("\xC3\x84x", "\xC3\xA4"));
}

}  // namespace
