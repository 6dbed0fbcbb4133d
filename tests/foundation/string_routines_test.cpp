/*
 * Checks the byte-string helpers by running tables of inputs against expected texts, numbers and
 * positions. Positions are 1-based and 0 means "not found", which is also the answer to an empty
 * search text. Helpers that cut a field or line shorten the caller's string in place, so their
 * tests check both the piece returned and what is left. The timestamp tests share one process-wide
 * counter, which each of them sets first, after the fixture has run the module start-up. The last
 * two tests aim at the case-insensitive search, whose scan has block edges and a tail.
 */
#include "foundation/string_routines.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/module_startup.h"
#include "foundation/string_case.h"
#include "support/test_support.h"

namespace {

using bvtest::Bytes;

// The rows fill this by position, so the order of the fields is part of the table. A swap of
// oldText and newText would still compile.
struct ReplaceCase {
    const char* name;
    std::string s, oldText, newText;
    bool ignoreCase;
    std::string expected;
};

TEST(StrReplaceAll, Cases) {
    // Replacement runs from left to right and goes on behind each match. For "aaa" with "aa" to
    // "b", the first two bytes become "b" and the single "a" left is too short to match, giving
    // "ba". In "aXa" the inserted "aa" is not looked at again, otherwise the search would never
    // end.
    const std::vector<ReplaceCase> cases = {
        {"ignore case", "Ab ab AB", "ab", "x", true, "x x x"},
        {"match case", "Ab ab AB", "ab", "x", false, "Ab x AB"},
        {"no overlap", "aaa", "aa", "b", false, "ba"},
        {"inserted text not searched again", "aXa", "a", "aa", false, "aaXaa"},
        {"empty text", "", "a", "b", true, ""},
        {"empty old", "abc", "", "x", true, "abc"},
        {"no match", "abc", "zz", "x", true, "abc"},
        {"delete", "a-b-c", "-", "", false, "abc"},
        {"longer new", "a.b", ".", "<dot>", false, "a<dot>b"},
        {"whole text", "abc", "ABC", "z", true, "z"},
        {"old longer than text", "ab", "abc", "z", true, "ab"},
        {"no letters in old ignores flag", "1-2-3", "-", "+", true, "1+2+3"},
        {"case of other text kept", "Hello WORLD hello", "HELLO", "bye", true, "bye WORLD bye"},
        {"umlaut ignore case", "Über über ÜBER Ubung", "Ü", "ue", true, "ueber ueber ueBER Ubung"},
        {"umlaut match case", "Über über", "Ü", "Ue", false, "Ueber über"},
        {"cyrillic ignore case", "Мир мир МИР", "мир", "x", true, "x x x"},
        {"new inserted unchanged", "a A", "a", "ÄB", true, "ÄB ÄB"},
        // İ has no case partner of the same length, so only itself matches.
        {"dotted capital I", "İi", "İ", "x", true, "xi"},
        // The lowered work text keeps every invalid byte where it was.
        {"invalid bytes around match", Bytes({0xC3, 'A', 0xFF}) + "Ä" + Bytes({0xE4}), "ä", "ae", true,
         Bytes({0xC3, 'A', 0xFF}) + "ae" + Bytes({0xE4})},
        {"invalid byte in old", Bytes({'x', 0xFF, 'X', 0xFF}), Bytes({0xFF}), "_", true, "x_X_"},
    };
    // SCOPED_TRACE adds the row's name to a failure, which is needed because both checks sit on
    // the same two lines for the whole table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrReplaceAll(c.s, c.oldText, c.newText, c.ignoreCase), c.expected);
        // The core routine has to give the same result as the public one for each row, including
        // the empty and no-match rows.
        EXPECT_EQ(StrReplaceAllCore(c.s, c.oldText, c.newText, c.ignoreCase), c.expected);
    }
}

TEST(StrReplaceAll, LargeTextLengthFollowsTheCount) {
    std::string s;
    // One piece is 11 bytes long and holds three matches in different case, so 5000 pieces give
    // 55000 bytes and 15000 matches.
    for (int i = 0; i < 5000; ++i) s += "<ab AB aB> ";
    const std::string r = StrReplaceAll(s, "Ab", "xyz", true);
    // Each match grows from two bytes to three, so the result is longer by exactly one byte per
    // match: 55000 + 15000 = 70000.
    EXPECT_EQ(r.size(), s.size() + 15000u);
    EXPECT_EQ(CountStr(r, "xyz"), 15000);
    EXPECT_EQ(r.substr(0, 22), "<xyz xyz xyz> <xyz xyz");
}

TEST(SmallRoutines, LeftRightAndChars) {
    // A count beyond the length returns the whole text, and zero or a negative count returns an
    // empty one, so callers need not clamp first.
    EXPECT_EQ(StrLeft("abcdef", 2), "ab");
    EXPECT_EQ(StrLeft("abc", 10), "abc");
    EXPECT_EQ(StrLeft("abc", 0), "");
    EXPECT_EQ(StrLeft("abc", -3), "");
    EXPECT_EQ(StrRight("abcdef", 2), "ef");
    EXPECT_EQ(StrRight("abc", 10), "abc");
    EXPECT_EQ(StrRight("abc", 0), "");
    EXPECT_EQ(StrRight("abc", -1), "");
    EXPECT_EQ(RemoveChar("a,b,,c", ','), "abc");
    EXPECT_EQ(ReplaceChar("a,b,,c", ',', ';'), "a;b;;c");
    // The space survives here, while RemoveWhitespace below drops it together with the tabs and
    // breaks.
    EXPECT_EQ(RemoveTabsAndBreaks("a\tb\r\nc d"), "abc d");
    EXPECT_EQ(RemoveWhitespace(" a\tb\r\nc d "), "abcd");
    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
    EXPECT_EQ(CountChar("", ','), 0);
    EXPECT_EQ(BoolToDigit(true), "1");
    EXPECT_EQ(BoolToDigit(false), "0");
    // Only ASCII digits are kept; both bytes of the "ü" are dropped like any other non-digit.
    EXPECT_EQ(KeepDigits("a1b2-3 ü4"), "1234");
}

TEST(SmallRoutines, FillCharsAtWritesOnlyInsideTheText) {
    struct FillCase {
        int start, count;
        std::string expected;
    };
    // The start is 1-based and the range is clipped, not shifted. Start 2 with count 3 covers
    // positions 2 to 4. Start 0 with count 2 covers 0 and 1, and only 1 lies inside, so a single
    // byte is written. Start -5 with count 3 ends at -3 and writes nothing.
    const std::vector<FillCase> cases = {
        {2, 3, "a***ef"}, {1, 6, "******"}, {3, 0, "abcdef"}, {3, -2, "abcdef"},
        {5, 10, "abcd**"}, {0, 2, "*bcdef"}, {-5, 3, "abcdef"}, {7, 2, "abcdef"},
    };
    for (const auto& c : cases) {
        std::string s = "abcdef";
        FillCharsAt(s, '*', c.start, c.count);
        EXPECT_EQ(s, c.expected) << c.start << "," << c.count;
    }
}

TEST(SmallRoutines, SpacesAndTrim) {
    // Runs of spaces shrink to one, but the ends are not trimmed, so one trailing space stays.
    // Tabs are left alone, as the next check shows.
    EXPECT_EQ(CollapseSpaces("a   b  c "), "a b c ");
    EXPECT_EQ(CollapseSpaces("a\t\tb"), "a\t\tb");
    EXPECT_EQ(CollapseWhitespace(" \t a \r\n b\t\tc  "), "a b c");
    // The explicit length 11 keeps the final NUL in the string; built from the pointer alone it
    // would end before it. Control bytes such as 0x01 and NUL are trimmed like blanks.
    EXPECT_EQ(TrimText(std::string("\x01 \t a b \r\n\0", 11)), "a b");
    // Bytes of 128 and above are text, not white space.
    EXPECT_EQ(TrimText(" ä "), "ä");
    EXPECT_EQ(TrimText(Bytes({0xA0, 'x', 0xA0})), Bytes({0xA0, 'x', 0xA0}));
    EXPECT_EQ(TrimText("   "), "");
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" x "));
    // These two bytes are the UTF-8 no-break space, which counts as text here.
    EXPECT_FALSE(IsBlank(Bytes({0xC2, 0xA0})));
}

TEST(SmallRoutines, LineBreakConversions) {
    struct BreakCase {
        std::string input, crlf, cr;
    };
    // A text that already holds a CRLF is returned unchanged by LineBreaksToCrLf, even when single
    // LFs are mixed in. In "a\n\rb" the LF is expanded and the CR behind it stays as it is.
    // CrLfToCr shortens only complete pairs, so a lone LF survives.
    const std::vector<BreakCase> cases = {
        {"a\nb\nc", "a\r\nb\r\nc", "a\nb\nc"},
        {"a\rb\r", "a\r\nb\r\n", "a\rb\r"},
        {"a\r\nb\r\n", "a\r\nb\r\n", "a\rb\r"},
        {"a\r\nb\nc", "a\r\nb\nc", "a\rb\nc"},  // mixed stays unchanged
        {"a\n\rb", "a\r\n\rb", "a\n\rb"},
        {"plain", "plain", "plain"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineBreaksToCrLf(c.input), c.crlf);
        EXPECT_EQ(CrLfToCr(c.input), c.cr);
    }
    EXPECT_EQ(CRLF, "\r\n");
}

TEST(SmallRoutines, StripQuotes) {
    // Quotes go only as a matching pair at both ends, and just one layer, so inner quotes stay. A
    // text that is nothing but one quote mark becomes empty.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"'abc'", "abc"},     {"\"abc\"", "abc"}, {"\"abc'", "\"abc'"}, {"\"", ""},
        {"'", ""},            {"''", ""},         {"abc", "abc"},       {"'abc", "'abc"},
        {"abc'", "abc'"},     {"", ""},           {"\"a\"b\"", "a\"b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(StripQuotes(in), out) << in;
}

TEST(SmallRoutines, DigitsToIntDef) {
    struct IntCase {
        std::string s;
        std::int32_t expected;
    };
    // Non-digits are skipped, so "12-34" reads as 1234. A minus counts only when nothing but
    // blanks stands before it: "  -7" is -7 but "a-5" is 5. Without digits, or beyond the 32-bit
    // range, the default 99 comes back. Leading zeros do not count towards overflow.
    const std::vector<IntCase> cases = {
        {"12-34", 1234},      {"-5 kB", -5},          {"a-5", 5},
        {"  -7", -7},         {"-", 99},              {"", 99},
        {"abc", 99},          {"99999999999", 99},    {"2147483647", 2147483647},
        {"2147483648", 99},   {"-2147483647", -2147483647},
        {"000000000000042", 42},
    };
    for (const auto& c : cases) EXPECT_EQ(DigitsToIntDef(c.s, 99), c.expected) << c.s;
    EXPECT_EQ(DigitsToInt("x"), 0);
    EXPECT_EQ(DigitsToInt("1.5"), 15);
}

TEST(SmallRoutines, HexRgbToColor) {
    // Red ends up in the lowest byte, so "123456" becomes 0x563412. Digits after the sixth are
    // ignored, and missing ones count as zero: "FF00" is pure red. One bad character makes the
    // whole result 0, not just its own component.
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {"FF0000", 0x0000FFu}, {"00FF00", 0x00FF00u}, {"0000ff", 0xFF0000u},
        {"123456", 0x563412u}, {"12345678", 0x563412u}, {"FF00", 0x0000FFu},
        {"AB", 0xABu},         {"", 0u},             {"GG0000", 0u},
        {"#FF0000", 0u},       {"FF 000", 0u},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HexRgbToColor(in), out) << in;
}

TEST(SmallRoutines, CutFieldAndNextField) {
    std::string s = "a\tb\r\nc";
    // Tab, CR and LF each end a field, and just that one byte is removed with it. A CRLF therefore
    // yields an extra empty field between "b" and "c".
    EXPECT_EQ(CutField(s), "a");
    EXPECT_EQ(s, "b\r\nc");
    EXPECT_EQ(CutField(s), "b");
    EXPECT_EQ(s, "\nc");
    EXPECT_EQ(CutField(s), "");
    EXPECT_EQ(s, "c");
    EXPECT_EQ(CutField(s), "c");
    EXPECT_EQ(s, "");

    std::string rest = "x\t \t\t";
    std::string field;
    EXPECT_TRUE(NextField(rest, field));
    EXPECT_EQ(field, "x");
    EXPECT_FALSE(NextField(rest, field));  // both the field and the rest are blank
    std::string middle = "\t\ty";
    // The field is empty, but "y" is still to come, so the call must report success. A loop that
    // stopped at the first empty field would lose it.
    EXPECT_TRUE(NextField(middle, field));
    EXPECT_EQ(field, "");
}

TEST(SmallRoutines, CutLineExactAndNotExact) {
    struct LineCase {
        std::string s;
        bool exact;
        std::string line, rest;
    };
    // With exact set, a single break is removed, and CRLF counts as one while LF CR counts as two.
    // Without it, the whole run of breaks goes, so "a\n\r\n\nb" leaves "b".
    const std::vector<LineCase> cases = {
        {"a\r\n\r\nb", true, "a", "\r\nb"},
        {"a\r\n\r\nb", false, "a", "b"},
        {"a\rb", true, "a", "b"},
        {"a\nb", true, "a", "b"},
        {"a\n\rb", true, "a", "\rb"},
        {"a\n\r\n\nb", false, "a", "b"},
        {"abc", true, "abc", ""},
        {"abc", false, "abc", ""},
        {"", true, "", ""},
        {"\r\nx", true, "", "x"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        EXPECT_EQ(CutLine(s, c.exact), c.line);
        EXPECT_EQ(s, c.rest);
    }

    std::string text = "one\r\n\r\n two \n  \n";
    std::string line;
    std::vector<std::string> lines;
    while (NextLine(text, line)) lines.push_back(line);
    // The empty line is skipped, blanks around "two" are kept, and the rest made of blanks ends
    // the loop without an entry.
    EXPECT_EQ(lines, (std::vector<std::string>{"one", " two "}));
}

TEST(SmallRoutines, CountAndRepeat) {
    // Matches do not overlap: "aaaa" holds "aa" twice, not three times.
    EXPECT_EQ(CountStr("aaaa", "aa"), 2);
    EXPECT_EQ(CountStr("aaa", "aa"), 1);
    EXPECT_EQ(CountStr("abcabc", "bc"), 2);
    EXPECT_EQ(CountStr("abc", ""), 0);
    EXPECT_EQ(CountStr("", "a"), 0);
    EXPECT_EQ(RepeatStr("ab", 3), "ababab");
    EXPECT_EQ(RepeatStr("ab", 0), "");
    EXPECT_EQ(RepeatStr("ab", -1), "");
}

TEST(SmallRoutines, Positions) {
    // Start 0 is accepted and searches from the beginning, while a negative start finds nothing.
    // The start position itself is included, so starting at 2 still finds the "b" at 2.
    EXPECT_EQ(PosFrom("b", "abcabc", 0), 2);
    EXPECT_EQ(PosFrom("b", "abcabc", 1), 2);
    EXPECT_EQ(PosFrom("b", "abcabc", 2), 2);
    EXPECT_EQ(PosFrom("b", "abcabc", 3), 5);
    EXPECT_EQ(PosFrom("b", "abcabc", 6), 0);
    EXPECT_EQ(PosFrom("b", "abcabc", 100), 0);
    EXPECT_EQ(PosFrom("b", "abcabc", -1), 0);
    EXPECT_EQ(PosFrom("", "abc", 1), 0);
    EXPECT_EQ(PosFrom("a", "", 1), 0);
    EXPECT_EQ(LastPos("bc", "abcabc"), 5);
    EXPECT_EQ(LastPos("x", "abc"), 0);
    EXPECT_EQ(LastPos("", "abc"), 0);
    EXPECT_EQ(PosText("WORLD", "Hello World"), 7);
    EXPECT_EQ(PosText("", "abc"), 0);
    EXPECT_EQ(PosText("Ä", "aÄ"), 2);
    EXPECT_EQ(PosText("Ä", "aä"), 0);  // only ASCII letters fold
    EXPECT_EQ(PosText("ä", "Ä"), 0);
    EXPECT_TRUE(ContainsText("Hello World", "o w"));
    EXPECT_FALSE(ContainsText("Hello", ""));
    EXPECT_TRUE(StartsWithStr("abc", "ab"));
    EXPECT_FALSE(StartsWithStr("abc", "AB"));
    EXPECT_FALSE(StartsWithStr("abc", ""));
    EXPECT_FALSE(StartsWithStr("a", "abc"));
}

TEST(SmallRoutines, Choices) {
    EXPECT_EQ(IfThenStr(true, "a", "b"), "a");
    EXPECT_EQ(IfThenStr(false, "a", "b"), "b");
    EXPECT_EQ(IfThenInt(true, 1, 2), 1);
    EXPECT_EQ(IfThenInt(false, 1, 2), 2);
    EXPECT_EQ(ClampInt(5, 1, 10), 5);
    EXPECT_EQ(ClampInt(-5, 1, 10), 1);
    EXPECT_EQ(ClampInt(50, 1, 10), 10);
    EXPECT_EQ(ClampInt(5, 10, 1), 1);  // high wins
    EXPECT_EQ(IntMax(-3, 2), 2);
    // The values lie outside the 32-bit range, so a narrowing on the way would change the result.
    EXPECT_EQ(Int64Max(-3, 5000000000LL), 5000000000LL);
    EXPECT_EQ(Int64Min(-5000000000LL, 3), -5000000000LL);
}

TEST(SmallRoutines, Base64DecodeStr) {
    EXPECT_EQ(Base64DecodeStr("aGVsbG8gd29ybGQ="), "hello world");
    EXPECT_EQ(Base64DecodeStr(""), "");
}

class UniqueTimestampTest : public ::testing::Test {
protected:
    // Runs before each test of this fixture, so the start-up call has to tolerate being repeated
    // within one process.
    void SetUp() override { MyToolInit(); }
};

// The stamp after the prefix: 17 time digits, then the counter.
std::string TimePart(const std::string& stamp, std::size_t prefixLength) {
    return stamp.substr(prefixLength, 17);
}

TEST_F(UniqueTimestampTest, FormatIsPrefixLocalTimeAndCounter) {
    // The counter is advanced before it is used, so a stamp made after setting 41 ends in 42.
    MyToolTimestampCounter() = 41;
    // Bracketing the call with two clock readings avoids a fixed expected time. The fields have
    // fixed widths from year down to milliseconds, so comparing the strings compares the times.
    const std::string before = QDateTime::currentDateTime().toString("yyyyMMddHHmmsszzz").toStdString();
    const std::string stamp = UniqueTimestamp("bv");
    const std::string after = QDateTime::currentDateTime().toString("yyyyMMddHHmmsszzz").toStdString();
    ASSERT_EQ(stamp.size(), 2u + 17u + 2u);
    EXPECT_EQ(stamp.substr(0, 2), "bv");
    EXPECT_EQ(stamp.substr(19), "42");
    EXPECT_EQ(MyToolTimestampCounter(), 42);
    const std::string time = TimePart(stamp, 2);
    EXPECT_EQ(KeepDigits(time), time);
    EXPECT_LE(before, time);
    EXPECT_GE(after, time);
}

TEST_F(UniqueTimestampTest, CounterAdvancesAndWrapsAfter999999) {
    // Three calls step across the limit: 999999, then 1, then 2. The value 0 is skipped.
    MyToolTimestampCounter() = 999998;
    const std::string a = UniqueTimestamp("");
    const std::string b = UniqueTimestamp("");
    const std::string c = UniqueTimestamp("");
    EXPECT_EQ(a.substr(17), "999999");
    EXPECT_EQ(b.substr(17), "1");
    EXPECT_EQ(c.substr(17), "2");
    // Both stamps may fall into the same millisecond, where the counter alone keeps them apart.
    EXPECT_NE(b, c);
    EXPECT_EQ(MyToolTimestampCounter(), 2);
}

TEST_F(UniqueTimestampTest, UniqueAcrossThreads) {
    MyToolTimestampCounter() = 1;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    // Sized before the threads start, so the outer vector never moves and each thread appends only
    // to its own element.
    std::vector<std::vector<std::string>> stamps(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&stamps, t] {
            for (int i = 0; i < kPerThread; ++i) stamps[t].push_back(UniqueTimestamp("job"));
        });
    for (auto& th : threads) th.join();
    std::set<std::string> all;
    for (const auto& v : stamps) all.insert(v.begin(), v.end());
    // A set drops duplicates, so two equal stamps among the 8000 would make it smaller.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // Starting at 1, 8000 calls must end at 8001. A lower number would mean that an increment was
    // lost between threads.
    EXPECT_EQ(MyToolTimestampCounter(), 1 + kThreads * kPerThread);
}

}  // namespace

// The first byte is looked up in both cases; a near miss in one case must not
// hide a match that starts with the other.
TEST(PosTextTest, FindsFirstMatchWhicheverCaseItStartsWith) {
    // In "xAxaB" the "A" at 2 is followed by "x" and fails, so the match is the "aB" at 4. In
    // "aAB" the lower-case "a" fails first and the match starts at the capital, at 2.
    struct Case {
        const char* sub;
        const char* s;
        int pos;
    } cases[] = {
        {"ab", "xAxaB", 4},  {"Ab", "aAB", 2},         {"<html", "<HTM<HtMl>", 5},
        {"b", "aaaB", 4},    {"abc", "ab", 0},          {"x", "", 0},
        {"zz", "zZz", 1},    {"body", "<BODY></body>", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(PosText(c.sub, c.s), c.pos) << c.sub << " in " << c.s;
}

// Candidates are scanned sixteen positions at a time: matches that straddle,
// start or end at a block edge, or lie in the short tail must all be found,
// and only ASCII letters fold ("[" is not "{", "@" is not "`").
TEST(PosTextTest, FindsMatchesAtEveryPlaceOfALongText) {
    // Fifteen filler bytes put a match at position 16, the last of the first block, with its
    // second byte already in the next one. One more filler moves the start to 17, the first
    // position of the second block.
    const std::string x15(15, 'x');
    // Forty bytes are two blocks and a half, so short texts appended here are found in or near the
    // tail. The row ending in "styl" must give 0, since the match would need one byte more than
    // there is.
    const std::string x40(40, 'x');
    struct Case {
        std::string sub;
        std::string s;
        int pos;
    } cases[] = {
        {"ab", x15 + "AB", 16},
        {"ab", x15 + "xAb", 17},
        {"style", x40 + "StYlE", 41},
        {"style", x40 + "styl", 0},
        {"<svg", x40 + "<SVG" + x15, 41},
        {"[a", x40 + "{a[A", 43},
        {"@x", x40 + "`x", 0},
        {"ab", x40 + "aXab", 43},
        {"url", x15 + x15 + "uRL(", 31},
        {"abc", x40 + "abX" + x15 + "abc", 59},
    };
    for (const Case& c : cases) EXPECT_EQ(PosText(c.sub, c.s), c.pos) << c.sub << " in " << c.s;
}
