/*
 * Checks how byte strings of unknown encoding are recognised, freed of byte order marks and turned
 * into UTF-8. The tests go from the small questions (which mark, any high bit, well-formed UTF-8)
 * through StripBom to AnyTextToUtf8, whose expected results combine the earlier answers. Tables of
 * input and expected output drive much of the work, and a failing row prints its input or its
 * label. Input is spelled out byte by byte where NULs or broken sequences matter. Utf16Of builds
 * UTF-16 input without calling a function under test, so an error there cannot hide one in the
 * decoder.
 */
#include "foundation/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

using bvtest::Bytes;

namespace {

struct BomCase {
    // Held as std::string and not as a C string, because several marks contain NUL bytes that
    // would end the text early.
    std::string text;
    // Number that DetectBom returns: 0 for the UTF-8 mark, 1 for UTF-16 BE, 2 for UTF-16 LE, 3 for
    // UTF-32 BE, 4 for UTF-32 LE and 5 for no mark.
    int kind;
};

TEST(DetectBom, KindsInTestingOrder) {
    // FF FE is also the start of FF FE 00 00, so the four-byte mark has to be tried before the
    // two-byte one. A mark that is cut off, such as EF BB or 00 00 FE, counts as no mark, while FF
    // FE alone is already complete.
    const BomCase cases[] = {
        {Bytes({0xEF, 0xBB, 0xBF, 'a'}), 0},
        {Bytes({0x00, 0x00, 0xFE, 0xFF}), 3},
        {Bytes({0xFF, 0xFE, 0x00, 0x00}), 4},  // UTF-32 LE wins over UTF-16 LE
        {Bytes({0xFE, 0xFF, 0x00, 0x41}), 1},
        {Bytes({0xFF, 0xFE, 0x41, 0x00}), 2},
        {Bytes({0xFF, 0xFE}), 2},
        {Bytes({0xEF, 0xBB}), 5},
        {Bytes({0x00, 0x00, 0xFE}), 5},
        {"", 5},
        {"abc", 5},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectBom(c.text), c.kind) << testing::PrintToString(c.text);
}

TEST(HasUtf16Bom, OnlyUtf16Marks) {
    EXPECT_TRUE(HasUtf16Bom(Bytes({0xFE, 0xFF, 0x00, 0x41})));
    EXPECT_TRUE(HasUtf16Bom(Bytes({0xFF, 0xFE, 0x41, 0x00})));
    // Starts like a UTF-16 LE mark but is the UTF-32 LE one, so the answer must agree with kind 4
    // of DetectBom.
    EXPECT_FALSE(HasUtf16Bom(Bytes({0xFF, 0xFE, 0x00, 0x00})));
    EXPECT_FALSE(HasUtf16Bom(Bytes({0xEF, 0xBB, 0xBF})));
    EXPECT_FALSE(HasUtf16Bom(""));
}

TEST(IsAsciiText, HighBitAnywhere) {
    EXPECT_TRUE(IsAsciiText(""));
    // NUL has no high bit and counts as ASCII. The length of 1001 leaves a tail behind the last
    // whole word, which needs a check of its own.
    EXPECT_TRUE(IsAsciiText(std::string(1000, 'x') + std::string(1, '\0')));
    // A high byte at every offset of a long run, so that the word-wise skip
    // is checked at each alignment.
    for (std::size_t at = 0; at < 40; ++at) {
        std::string s(40, 'a');
        // 0x80 has the high bit and no other, so a test that looks at any other bit misses it.
        s[at] = static_cast<char>(0x80);
        EXPECT_FALSE(IsAsciiText(s)) << at;
    }
}

struct Utf8Case {
    std::string text;
    // True needs two things: well-formed sequences and at least one character outside ASCII. That
    // is why the empty text and "abc" are false.
    bool valid;
};

TEST(IsValidUtf8, Table) {
    // The rows sit on the limits of each sequence length. C2 80 is U+0080, the lowest two-byte
    // character, and DF BF is U+07FF, the highest; E0 A0 80 is U+0800, F0 90 80 80 is U+10000 and
    // F4 8F BF BF is U+10FFFF. C1 BF and F0 8F BF BF lie just below such a limit and are overlong.
    // The two long rows put runs of 100 ASCII bytes around the sequences, so a fast skip over
    // ASCII must still stop at them and notice a cut-off end.
    const Utf8Case cases[] = {
        {"", false},
        {"abc", false},
        {"a\xC3\xA9", true},
        {"\xC3\xA9", true},
        {Bytes({0xC0, 0x80}), false},
        {Bytes({0xC1, 0xBF}), false},
        {Bytes({0x80}), false},
        {Bytes({0xC2, 0x80}), true},
        {Bytes({0xDF, 0xBF}), true},
        {Bytes({0xC3}), false},                    // cut off
        {Bytes({0xC3, 0x41}), false},
        {Bytes({0xE0, 0x80, 0x80}), false},        // overlong
        {Bytes({0xE0, 0xA0, 0x80}), true},
        {Bytes({0xED, 0xA0, 0x80}), true},         // encoded surrogate is accepted
        {Bytes({0xEF, 0xBF, 0xBF}), true},
        {Bytes({0xE2, 0x82}), false},
        {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), false},
        {Bytes({0xF0, 0x90, 0x80, 0x80}), true},
        {Bytes({0xF3, 0xBF, 0xBF, 0xBF}), true},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), true},
        {Bytes({0xF4, 0x90, 0x80, 0x80}), false},  // above U+10FFFF
        {Bytes({0xF5, 0x80, 0x80, 0x80}), false},
        {Bytes({0xFF}), false},
        {Bytes({0xF0, 0x90, 0x80}), false},
        {std::string(100, 'a') + "\xE2\x82\xAC" + std::string(100, 'b') + "\xC3\xA9", true},
        {std::string(100, 'a') + "\xE2\x82\xAC" + std::string(100, 'b') + "\xC3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

// Each expected answer is what IsValidUtf8 gives for the text that StripBom leaves, so plain ASCII
// is false here too.
TEST(IsUtf8Text, JudgesTheTextWithoutMarks) {
    EXPECT_TRUE(IsUtf8Text("\xEF\xBB\xBF" "a\xC3\xA9"));
    EXPECT_FALSE(IsUtf8Text("\xEF\xBB\xBF" "abc"));  // only the mark was non-ASCII
    EXPECT_FALSE(IsUtf8Text(""));
    // A UTF-16 mark before UTF-8 bytes is removed before the test.
    EXPECT_TRUE(IsUtf8Text(Bytes({0xFF, 0xFE, 0xC3, 0xA9})));
    // Behind the mark only 41 00 is left. Both bytes are ASCII, so real UTF-16 text is not
    // mistaken for UTF-8.
    EXPECT_FALSE(IsUtf8Text(Bytes({0xFF, 0xFE, 0x41, 0x00})));
    // U+FEFF inside a sequence is removed first, joining its halves.
    EXPECT_TRUE(IsUtf8Text(Bytes({'a', 0xC3, 0xEF, 0xBB, 0xBF, 0xA9})));
    // Here the removal leaves C3 as the last byte, a lead byte without its continuation.
    EXPECT_FALSE(IsUtf8Text(Bytes({'a', 0xC3, 0xEF, 0xBB, 0xBF})));
    // The mark is looked for after the triples are gone.
    EXPECT_TRUE(IsUtf8Text(Bytes({0xEF, 0xBB, 0xBF, 0xFE, 0xFF, 0xC3, 0xA9})));
}

struct StripCase {
    std::string in;
    std::string out;
};

TEST(StripBom, Table) {
    // Two steps in fixed order: the EF BB BF triples go wherever they stand, then one UTF-16 or
    // UTF-32 mark at the front. A UTF-32 LE mark must lose all four bytes; taking it for UTF-16
    // would leave 00 00 before the text.
    const StripCase cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\xEF\xBB\xBF" "abc", "abc"},
        {"a\xEF\xBB\xBF" "b\xEF\xBB\xBF", "ab"},
        {Bytes({0xFF, 0xFE, 0x41, 0x00}), Bytes({0x41, 0x00})},
        {Bytes({0xFE, 0xFF, 0x00, 0x41}), Bytes({0x00, 0x41})},
        {Bytes({0xFF, 0xFE, 0x00, 0x00, 0x41, 0, 0, 0}), Bytes({0x41, 0, 0, 0})},
        {Bytes({0x00, 0x00, 0xFE, 0xFF, 0, 0, 0, 0x41}), Bytes({0, 0, 0, 0x41})},
        // Only one leading mark goes, after the triples.
        {Bytes({0xEF, 0xBB, 0xBF, 0xFF, 0xFE, 0xFF, 0xFE}), Bytes({0xFF, 0xFE})},
        {Bytes({'a', 0xFF, 0xFE}), Bytes({'a', 0xFF, 0xFE})},
        // One pass: a triple that forms only by the removal stays.
        {Bytes({0xEF, 0xEF, 0xBB, 0xBF, 0xBB, 0xBF}), Bytes({0xEF, 0xBB, 0xBF})},
        {Bytes({0xEF, 0xBB}), Bytes({0xEF, 0xBB})},
    };
    for (const auto& c : cases) {
        // StripBom changes its argument in place, so each row works on a copy and c.in stays whole
        // for the message.
        std::string s = c.in;
        StripBom(s);
        EXPECT_EQ(s, c.out) << testing::PrintToString(c.in);
    }
}

// UTF-16 of a UTF-8 text, through an independent route (char32_t).
std::string Utf16Of(const std::u32string& text, bool bigEndian, bool mark) {
    std::string out;
    // Appends one 16-bit unit in the chosen byte order.
    auto put = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        if (bigEndian) {
            out += hi;
            out += lo;
        } else {
            out += lo;
            out += hi;
        }
    };
    // The mark takes the same way as the text, so U+FEFF comes out as FE FF or FF FE to match the
    // byte order.
    if (mark) put(0xFEFF);
    for (char32_t c : text) {
        // Characters from U+10000 up need a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
        // upper bits 0x3D give D83D and its low ten bits 0x200 give DE00.
        if (c >= 0x10000) {
            put(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            put(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            put(static_cast<char16_t>(c));
        }
    }
    return out;
}

struct AnyCase {
    // Label printed on failure, since the input may be unreadable bytes.
    const char* what;
    std::string in;
    std::string out;
};

TEST(AnyTextToUtf8, Table) {
    // The rows show which reading wins: a UTF-16 mark leads to UTF-16, valid UTF-8 and ASCII keep
    // their characters, and the rest is read as Windows-1252. NULs become blanks, each stray
    // surrogate becomes U+FFFD and an odd last byte is dropped. The bytes that Windows-1252 leaves
    // undefined give the control character of the same number, so 81 becomes C2 81.
    const AnyCase cases[] = {
        {"empty", "", ""},
        {"ascii", "plain text", "plain text"},
        {"ascii with NULs", std::string("a\0b\0", 4), "a b "},
        {"only NULs", std::string("\0\0", 2), "  "},
        {"utf-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"utf-8 with mark", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9"},
        {"U+FEFF in mid-text", "ab\xEF\xBB\xBF" "c\xC3\xA9", "abc\xC3\xA9"},
        {"ascii behind a UTF-8 mark", "\xEF\xBB\xBF" "abc", "abc"},
        {"utf-8 with NUL", std::string("\xC3\xA9\0x", 4), "\xC3\xA9 x"},
        {"windows-1252 e-acute", Bytes({0xE9}), Bytes({0xC3, 0xA9})},
        {"windows-1252 text", Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80, 0x93, 'q', 0x94}),
         "caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x9Cq\xE2\x80\x9D"},
        {"windows-1252 undefined bytes", Bytes({0x81, 0x8D, 0x8F, 0x90, 0x9D}),
         "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"windows-1252 NBSP and y-diaeresis", Bytes({0xA0, 0xFF}), "\xC2\xA0\xC3\xBF"},
        {"utf-16 le", Utf16Of(U"H\u00e9llo \u20ac \U0001F600", false, true), "H\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"utf-16 be", Utf16Of(U"Gr\u00fc\u00dfe", true, true), "Gr\xC3\xBC\xC3\x9F" "e"},
        {"utf-16 le with NUL", Utf16Of(std::u32string(U"a\0b", 3), false, true), "a b"},
        {"utf-16 lone surrogate", Bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0x00}), "\xEF\xBF\xBD" "a"},
        {"utf-16 swapped surrogates", Bytes({0xFF, 0xFE, 0x00, 0xDC, 0x00, 0xD8}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"utf-16 odd last byte", Bytes({0xFF, 0xFE, 'a', 0x00, 'b'}), "a"},
        {"utf-16 blank only", Utf16Of(U" ", false, true), " "},
        // UTF-32 is not decoded: its bytes go through the legacy code page.
        {"utf-32 le", Bytes({0xFF, 0xFE, 0x00, 0x00, 'A', 0, 0, 0}), "\xC3\xBF\xC3\xBE  A   "},
    };
    for (const auto& c : cases) EXPECT_EQ(AnyTextToUtf8(c.in), c.out) << c.what;
}

TEST(AnyTextToUtf8, ResultNeverHoldsMarksOrNuls) {
    // One input for each route: UTF-8, UTF-16 and Windows-1252. In the second, U+FEFF is a single
    // 16-bit unit in mid-text, so a search of the input for EF BB BF cannot find it.
    const std::string inputs[] = {
        std::string("\xEF\xBB\xBF\0a\xEF\xBB\xBF\xC3\xA9", 10),
        Utf16Of(std::u32string(U"x\ufeffy\0", 4), false, true),
        Bytes({0xE9, 0x00, 0xEF, 0xBB, 0xBF}),
    };
    for (const auto& in : inputs) {
        const std::string out = AnyTextToUtf8(in);
        EXPECT_EQ(out.find("\xEF\xBB\xBF"), std::string::npos) << testing::PrintToString(in);
        EXPECT_EQ(out.find('\0'), std::string::npos) << testing::PrintToString(in);
    }
}

TEST(AnyTextToUtf8, LongMixedTextKeepsEveryByte) {
    std::string in;
    for (int i = 0; i < 5000; ++i) {
        in += "line ";
        in += std::to_string(i);
        in += (i % 7 == 0) ? " gr\xC3\xBC\xC3\x9F" "e\n" : " ascii only\n";
    }
    // Valid UTF-8 must come back byte for byte, with ASCII lines and non-ASCII lines mixed.
    EXPECT_EQ(AnyTextToUtf8(in), in);
    // One Windows-1252 byte at the very end makes the whole text legacy.
    std::string legacy = in + "\xE9";
    // Reading UTF-8 as Windows-1252 turns C3 into C3 83, BC into C2 BC and 9F into C5 B8, which
    // gives the garbled word looked for below.
    const std::string out = AnyTextToUtf8(legacy);
    EXPECT_TRUE(IsValidUtf8(out));
    EXPECT_EQ(out.substr(out.size() - 2), "\xC3\xA9");
    // The UTF-8 of the other lines is read byte by byte as Windows-1252.
    EXPECT_NE(out.find("gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8" "e"), std::string::npos);
}

TEST(Windows1252ToUtf8, EveryHighByteGivesOneCharacter) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string out = Windows1252ToUtf8(std::string(1, static_cast<char>(b)));
        // IsValidUtf8 refuses pure ASCII, so this also shows that the byte became a non-ASCII
        // character.
        EXPECT_TRUE(IsValidUtf8(out)) << b;
        // From A0 up the code point equals the byte, so the two-byte form can be computed: E9
        // gives C0|3 = C3 and 80|29 = A9 (hex). Below A0 the code page has its own assignments,
        // and 80 and 9F are checked by hand.
        if (b >= 0xA0) {
            EXPECT_EQ(out, Bytes({0xC0 | (b >> 6), 0x80 | (b & 0x3F)})) << b;
        }
    }
    EXPECT_EQ(Windows1252ToUtf8(Bytes({0x80})), "\xE2\x82\xAC");
    EXPECT_EQ(Windows1252ToUtf8(Bytes({0x9F})), "\xC5\xB8");
    EXPECT_EQ(Windows1252ToUtf8("abc"), "abc");
    EXPECT_EQ(Windows1252ToUtf8(""), "");
}

}  // namespace
