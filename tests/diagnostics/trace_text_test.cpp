// Text routines, time stamps and dates of the diagnostics.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "diagnostics/trace_text.h"
#include "diagnostics/trace_time.h"

namespace {

// CR and LF count as separate separators and one call removes just one: "a\r\nb" leaves "\nb", so
// the next field is empty. The argument is shortened in place, and without a separator the whole
// rest is the field.
TEST(TraceText, CutFirstFieldTakesOneSeparator) {
    std::string s = "a\r\nb";
    EXPECT_EQ(CutFirstField(s), "a");
    EXPECT_EQ(s, "\nb");
    EXPECT_EQ(CutFirstField(s), "");
    EXPECT_EQ(s, "b");
    EXPECT_EQ(CutFirstField(s), "b");
    EXPECT_EQ(s, "");
    s = "x\ty";
    EXPECT_EQ(CutFirstField(s), "x");
    EXPECT_EQ(s, "y");
}

// The name is matched without regard to case, with or without its "=". The value must stand
// between two quotes: an unquoted or unclosed one reads as empty, the same as a missing parameter.
TEST(TraceText, QuotedParamValue) {
    const std::string line = "/usr/bin/brokvine /PID=\"1234\" /out=\"/tmp/a b.txt\"";
    EXPECT_EQ(GetQuotedParamValue(line, "/pid"), "1234");
    EXPECT_EQ(GetQuotedParamValue(line, "/pid="), "1234");
    EXPECT_EQ(GetQuotedParamValue(line, "/out"), "/tmp/a b.txt");
    EXPECT_EQ(GetQuotedParamValue("prog /pid=1234", "/pid"), "");
    EXPECT_EQ(GetQuotedParamValue("prog /pid=\"1234", "/pid"), "");
    EXPECT_EQ(GetQuotedParamValue("prog", "/pid"), "");
}

// A pattern is a prefix and a suffix around one "*", and the result includes both. An empty prefix
// takes the text from its start, so "*." gives "abc."; an empty suffix runs to the end from the
// last prefix, so ".*" gives ".ghi". No star, or two, gives an empty string.
TEST(TraceText, ExtractByPattern) {
    struct {
        const char* s;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"#0001: running.......[$2:abc=]tail", "[$2:*]", "[$2:abc=]"},
        {"x [$2:[$2:ab] y]", "[$2:*]", "[$2:ab]"},  // the last prefix before the suffix
        {"abc.def.ghi", "*.", "abc."},
        {"abc.def.ghi", ".*", ".ghi"},
        {"no token", "[$2:*]", ""},
        {"[$2:open", "[$2:*]", ""},
        {"a*b", "a**b", ""},
        {"abc", "abc", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractByPattern(c.s, c.pattern), c.expected) << c.s << " " << c.pattern;
}

TEST(TraceText, SmallRoutines) {
    EXPECT_EQ(TrimControls("\t\r\n  a b \x01"), "a b");
    // A run of blanks shrinks to one, at the end too; nothing is trimmed.
    EXPECT_EQ(CollapseBlanks("a   b  c "), "a b c ");
    EXPECT_EQ(DigitsOnly("1a2-3"), "123");
    // Characters other than digits are skipped but the minus sign counts, so " -12x3" reads as
    // -123. The second argument comes back when there are no digits or the number overflows.
    EXPECT_EQ(TraceDigitsToInt(" -12x3", 7), -123);
    EXPECT_EQ(TraceDigitsToInt("abc", 7), 7);
    EXPECT_EQ(TraceDigitsToInt("99999999999999999999999", 7), 7);
    // Matches do not overlap: "aaaa" holds "aa" twice, not three times.
    EXPECT_EQ(CountSubstr("aaaa", "aa"), 2);
    EXPECT_EQ(CountSubstr("aaaa", ""), 0);
    EXPECT_EQ(CountSubstr("Aa", "a"), 1);
    EXPECT_EQ(TraceRemoveChar("a\"b\"", '"'), "ab");
    EXPECT_EQ(RepeatString("ab", 3), "ababab");
    EXPECT_EQ(RepeatString("ab", 0), "");
    EXPECT_EQ(TraceIfThenStr(false, "x", "y"), "y");
    EXPECT_EQ(MaxOf(-3, 2), 2);
    // Replacing ignores case, whereas CountSubstr above respects it.
    EXPECT_EQ(TraceReplaceAll("Path PATH path", "path", "p"), "p p p");
    EXPECT_EQ(TraceReplaceAll("abc", "", "x"), "abc");
}

TEST(TraceTime, UniqueTimestampsAreUniqueAcrossThreads) {
    std::mutex m;
    std::set<std::string> seen;
    std::size_t total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Each thread collects its stamps without the lock and merges them at the end, so the
            // threads compete inside TraceUniqueTimestamp and not for the mutex.
            std::vector<std::string> mine;
            for (int i = 0; i < 2000; ++i) mine.push_back(TraceUniqueTimestamp());
            std::lock_guard<std::mutex> guard(m);
            for (auto& s : mine) {
                // The counter part alone must be unique within this burst.
                seen.insert(s.substr(17));
                ++total;
            }
        });
    for (auto& t : threads) t.join();
    // The set drops duplicates, so equal sizes mean that all 16000 counter parts differed.
    EXPECT_EQ(seen.size(), total);
    const std::string one = TraceUniqueTimestamp();
    EXPECT_GE(one.size(), 18u);
    for (char c : one) EXPECT_TRUE(c >= '0' && c <= '9');
}

TEST(TraceTime, ReportDateAndDifferences) {
    TTraceDateParts p;
    p.year = 2025;
    p.month = 3;
    p.day = 5;
    p.hour = 14;
    p.minute = 7;
    p.second = 9;
    p.msec = 999;
    const TTraceDateTime t = EncodeTraceDateTime(p);
    EXPECT_EQ(FormatReportDate(t), "05-Mar-2025 14:07:09");
    EXPECT_EQ(FormatReportDate(0), "");
    // Default parts encode to 0, the value that FormatReportDate turns into an empty string.
    EXPECT_EQ(EncodeTraceDateTime(TTraceDateParts{}), 0.0);  // 30 Dec 1899
    // Dates count in days, so 90 seconds are 90 / 86400. The order of the two dates does not
    // matter, and parts of a unit are dropped: 2.9 days give 2.
    EXPECT_EQ(TraceSecondsBetween(t, t + 90.0 / 86400), 90);
    EXPECT_EQ(TraceSecondsBetween(t + 90.0 / 86400, t), 90);
    EXPECT_EQ(TraceDaysBetween(t, t - 3.0), 3);
    EXPECT_EQ(TraceDaysBetween(t, t - 2.9), 2);
    // Up to 1 is accepted because the clock can move on between the two calls.
    EXPECT_LE(TraceSecondsSince(TraceNow()), 1);
    EXPECT_EQ(TraceMinutesSince(TraceNow() - 125.0 / 86400), 2);
}

}  // namespace
