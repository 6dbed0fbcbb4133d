#include "foundation/string_case.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace {

using bvtest::Bytes;

std::string EncodeUtf8(char16_t c) {
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Declared first so that it runs before anything else has built the table:
// several threads race to the first use.
TEST(StringCase, FirstUseFromManyThreadsGivesTheSameResult) {
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] { results[i] = LowerCaseUtf8("ÄÖÜ ABC Ωμέγα"); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, "äöü abc ωμέγα");
}

struct CaseCase {
    const char* name;
    std::string input;
    std::string lower;
    std::string upper;
};

TEST(StringCase, LowerAndUpperOfValidText) {
    const std::vector<CaseCase> cases = {
        {"empty", "", "", ""},
        {"ascii", "Hello World 123!", "hello world 123!", "HELLO WORLD 123!"},
        {"ascii bounds", "@AZ[`az{", "@az[`az{", "@AZ[`AZ{"},
        {"german", "ÄÖÜ straße", "äöü straße", "ÄÖÜ STRAßE"},
        {"cyrillic", "Привет МИР", "привет мир", "ПРИВЕТ МИР"},
        {"greek", "ΑΒΓ αβγ", "αβγ αβγ", "ΑΒΓ ΑΒΓ"},
        {"cjk has no case", "漢字テキスト", "漢字テキスト", "漢字テキスト"},
        // The lower form of İ is the one-byte i: the length would change.
        {"capital I with dot above", "İstanbul", "İstanbul", "İSTANBUL"},
        // The upper form of ı is the one-byte I.
        {"dotless i", "ı", "ı", "ı"},
        {"y with diaeresis", "ÿ", "ÿ", "Ÿ"},
        {"Y with diaeresis", "Ÿ", "ÿ", "Ÿ"},
        // Kelvin sign lowers to the one-byte k.
        {"Kelvin sign", "\u212A", "\u212A", "\u212A"},
        {"fullwidth letters", "ＡＢＣａｂｃ", "ａｂｃａｂｃ", "ＡＢＣＡＢＣ"},
        // Beyond the 16-bit range (two UTF-16 units) nothing is mapped.
        {"Deseret", "\U00010400\U00010428", "\U00010400\U00010428", "\U00010400\U00010428"},
        {"mixed long", "The QUICK brown Fox ÜBER straße 東京 ЖУК jumps OVER",
         "the quick brown fox über straße 東京 жук jumps over",
         "THE QUICK BROWN FOX ÜBER STRAßE 東京 ЖУК JUMPS OVER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LowerCaseUtf8(c.input), c.lower);
        EXPECT_EQ(UpperCaseUtf8(c.input), c.upper);
        EXPECT_EQ(LowerCaseUtf8(c.input).size(), c.input.size());
        EXPECT_EQ(UpperCaseUtf8(c.input).size(), c.input.size());
    }
}

// Every code unit of the 16-bit range, encoded alone and between ASCII text:
// the UTF-8 routines agree with the table, keep the length and agree with the
// Unicode data wherever the length allows.
TEST(StringCase, EveryCodeUnitKeepsItsLengthAndFollowsTheTable) {
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
        const char16_t c = static_cast<char16_t>(u);
        if (IsSurrogate(c)) {
            EXPECT_EQ(LowerCaseWideChar(c), c);
            continue;
        }
        const std::string enc = EncodeUtf8(c);
        const char16_t low = LowerCaseWideChar(c);
        ASSERT_EQ(EncodeUtf8(low).size(), enc.size()) << "code unit " << u;
        const char32_t qtLow = QChar::toLower(static_cast<char32_t>(u));
        if (qtLow <= 0xFFFF && EncodeUtf8(static_cast<char16_t>(qtLow)).size() == enc.size())
            ASSERT_EQ(low, qtLow) << "code unit " << u;
        else
            ASSERT_EQ(low, c) << "code unit " << u;

        const std::string text = "Ab" + enc + "Cd";
        ASSERT_EQ(LowerCaseUtf8(text), "ab" + EncodeUtf8(low) + "cd") << "code unit " << u;

        const std::string up = UpperCaseUtf8(enc);
        ASSERT_EQ(up.size(), enc.size()) << "code unit " << u;
        const char32_t qtUp = (u >= 'a' && u <= 'z') ? u - 32
                              : (u < 0x80 ? u : QChar::toUpper(static_cast<char32_t>(u)));
        if (qtUp <= 0xFFFF && EncodeUtf8(static_cast<char16_t>(qtUp)).size() == enc.size())
            ASSERT_EQ(up, EncodeUtf8(static_cast<char16_t>(qtUp))) << "code unit " << u;
        else
            ASSERT_EQ(up, enc) << "code unit " << u;
    }
}

// The word-at-a-time ASCII path and the byte path must agree at every offset
// and for every byte value below 128.
TEST(StringCase, AsciiAtEveryAlignmentMatchesAsciiMapping) {
    std::string all;
    for (int b = 0; b < 128; ++b) all.push_back(static_cast<char>(b));
    for (std::size_t offset = 0; offset < 9; ++offset) {
        for (const std::string& tail : {std::string(), std::string("Ä")}) {
            const std::string text = std::string(offset, 'Q') + all + all + tail;
            SCOPED_TRACE(offset);
            EXPECT_EQ(LowerCaseUtf8(text), AsciiLowerCase(text.substr(0, text.size() - tail.size())) +
                                               (tail.empty() ? "" : "ä"));
            EXPECT_EQ(UpperCaseUtf8(text), AsciiUpperCase(text));
        }
    }
}

TEST(StringCase, InvalidUtf8KeepsItsBytesAndMapsTheValidRest) {
    struct InvalidCase {
        const char* name;
        std::string input;
        std::string lower;
    };
    const std::vector<InvalidCase> cases = {
        {"lone continuation byte", Bytes({0x80, 'A'}), Bytes({0x80, 'a'})},
        {"truncated two-byte at end", "AB" + Bytes({0xC3}), "ab" + Bytes({0xC3})},
        {"truncated three-byte at end", "Ä" + Bytes({0xE4, 0xB8}), "ä" + Bytes({0xE4, 0xB8})},
        {"truncated four-byte at end", Bytes({0xF0, 0x90, 0x90}), Bytes({0xF0, 0x90, 0x90})},
        {"lead byte then ASCII", Bytes({0xC3, 'A', 'B'}), Bytes({0xC3, 'a', 'b'})},
        // C3 84 is Ä; as an overlong C0/C1 form or behind a bad lead it is not.
        {"lead byte then valid sequence", Bytes({0xE4, 0xC3, 0x84}), Bytes({0xE4, 0xC3, 0xA4})},
        {"overlong two-byte A", Bytes({0xC1, 0x81}), Bytes({0xC1, 0x81})},
        {"overlong three-byte", Bytes({0xE0, 0x83, 0x84}), Bytes({0xE0, 0x83, 0x84})},
        {"encoded surrogate", Bytes({0xED, 0xA0, 0x80}), Bytes({0xED, 0xA0, 0x80})},
        {"beyond U+10FFFF", Bytes({0xF4, 0x90, 0x80, 0x80}), Bytes({0xF4, 0x90, 0x80, 0x80})},
        {"F5 and FF", Bytes({0xF5, 'X', 0xFF, 'Y'}), Bytes({0xF5, 'x', 0xFF, 'y'})},
        {"Latin-1 bytes", Bytes({'S', 0xDC, 'D', 0xC4}), Bytes({'s', 0xDC, 'd', 0xC4})},
        {"four-byte with bad tail", Bytes({0xF0, 0x90, 'A', 0x80}), Bytes({0xF0, 0x90, 'a', 0x80})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string low = LowerCaseUtf8(c.input);
        EXPECT_EQ(low, c.lower);
        EXPECT_EQ(UpperCaseUtf8(c.input).size(), c.input.size());
    }
    // A pattern of invalid bytes inside a long ASCII text does not disturb the
    // positions of the text around it.
    const std::string text = std::string(13, 'X') + Bytes({0xE2, 0x82}) + std::string(20, 'Y');
    const std::string low = LowerCaseUtf8(text);
    EXPECT_EQ(low, std::string(13, 'x') + Bytes({0xE2, 0x82}) + std::string(20, 'y'));
}

// For valid text the result is that of the plain route through UTF-16: decode,
// map every code unit through the table, encode again. Random bytes (mostly
// invalid) only need to keep their length and stay inside the text.
TEST(StringCase, RandomTextMatchesTheUtf16RouteAndRandomBytesKeepLength) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> kind(0, 5);
    for (int round = 0; round < 2000; ++round) {
        std::u32string points;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            char32_t cp = 0;
            switch (kind(rng)) {
                case 0: case 1: cp = 0x20 + rng() % 0x5F; break;
                case 2: cp = 0x80 + rng() % 0x780; break;
                case 3: cp = 0x800 + rng() % (0xD800 - 0x800); break;
                case 4: cp = 0xE000 + rng() % 0x2000; break;
                default: cp = 0x10000 + rng() % 0x100000; break;
            }
            points.push_back(cp);
        }
        const QString q = QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
        const QByteArray utf8 = q.toUtf8();
        const std::string text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        QString mapped = q;
        for (QChar& ch : mapped) ch = QChar(LowerCaseWideChar(ch.unicode()));
        const QByteArray expected = mapped.toUtf8();
        ASSERT_EQ(LowerCaseUtf8(text), std::string(expected.constData(), static_cast<std::size_t>(expected.size())))
            << "round " << round;

        std::string bytes(rng() % 40, '\0');
        for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
        ASSERT_EQ(LowerCaseUtf8(bytes).size(), bytes.size());
        ASSERT_EQ(UpperCaseUtf8(bytes).size(), bytes.size());
    }
}

TEST(StringCase, IsPlainAscii) {
    EXPECT_TRUE(IsPlainAscii(""));
    EXPECT_TRUE(IsPlainAscii("plain text with 0123456789 and ~"));
    EXPECT_TRUE(IsPlainAscii(std::string("\0\x7F", 2)));
    EXPECT_FALSE(IsPlainAscii("ä"));
    // A high byte at each position in and after a full eight-byte word.
    for (std::size_t pos = 0; pos < 19; ++pos) {
        std::string s(19, 'a');
        s[pos] = static_cast<char>(0x80);
        EXPECT_FALSE(IsPlainAscii(s)) << pos;
    }
}

TEST(StringCase, WideCharAndWideText) {
    EXPECT_EQ(LowerCaseWideChar(u'A'), u'a');
    EXPECT_EQ(LowerCaseWideChar(u'a'), u'a');
    EXPECT_EQ(LowerCaseWideChar(u'Ä'), u'ä');
    EXPECT_EQ(LowerCaseWideChar(u'Ж'), u'ж');
    EXPECT_EQ(LowerCaseWideChar(u'\u0130'), u'\u0130');
    EXPECT_EQ(LowerCaseWideChar(u'\u212A'), u'\u212A');
    EXPECT_EQ(LowerCaseWideChar(0xD801), 0xD801);
    EXPECT_EQ(LowerCaseWideChar(0xDC00), 0xDC00);
    EXPECT_EQ(LowerCaseWide(u"ABC ÄÖÜ İ \U00010400"), u"abc äöü İ \U00010400");
    EXPECT_EQ(LowerCaseWide(u""), u"");
    BuildLowerCaseTable();  // A later call changes nothing.
    EXPECT_EQ(LowerCaseWideChar(u'Ä'), u'ä');
}

TEST(StringCase, AsciiMappingsLeaveOtherBytesAlone) {
    EXPECT_EQ(AsciiLowerCase("ÄbC-Z@[ü"), "Äbc-z@[ü");
    EXPECT_EQ(AsciiUpperCase("äBc-z`{Ü"), "äBC-Z`{Ü");
    EXPECT_EQ(AsciiLowerCase(Bytes({0xC1, 'A'})), Bytes({0xC1, 'a'}));
}

}  // namespace
