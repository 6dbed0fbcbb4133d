// The text of a debug-log line: the time stamp, the cut of a long text and
// the escapes.

#include "foundation/debug_log_line.h"

#include <gtest/gtest.h>

namespace {

// 2023-03-15 14:07:09
const TDateTime kAfternoon = 45000 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// A TDateTime counts days, so 5 / 86400 is five seconds past midnight. The value 0 stands for no
// time and gives empty text.
TEST(TimeToHhnnss, SixDigitsOrNothing) {
    EXPECT_EQ(TimeToHhnnss(kAfternoon), "140709");
    EXPECT_EQ(TimeToHhnnss(45000 + 5 / 86400.0), "000005");
    EXPECT_EQ(TimeToHhnnss(0), "");
}

TEST(DebugLogLine, StampProgramAndEscapedText) {
    struct Case {
        std::string text;
        std::string logged;
    };
    // Escapes are "#" and the decimal code; CR, LF and 7F stay. The cut comes before the escaping:
    // 999 letters and the tab make 1000 characters, so the tab still appears, as "#9", and no "y"
    // does.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a#9b"},
        {"line\r\nbreak", "line\r\nbreak"},
        {std::string("nul\0", 4) + "\x01\x1f ", "nul#0#1#31 "},
        {"no\u00A0break", "no#160break"},
        {"\x7f\xC3\xA4", "\x7f\xC3\xA4"},
        {std::string(1000, 'x'), std::string(1000, 'x')},
        {std::string(999, 'x') + "\t" + std::string(500, 'y'), "Size>1000[!]: " + std::string(999, 'x') + "#9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebugLogLine(kAfternoon, "brokvine", c.text), "14:07:09 [brokvine] " + c.logged) << c.text;
}

}  // namespace
