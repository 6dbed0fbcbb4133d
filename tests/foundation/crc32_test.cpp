/*
 * Checks the CRC-32 functions against zlib, then the checked Base64 text that is built on them, a
 * four-digit text hash and two readers of hexadecimal text. Tag builds the checked form from the
 * decimal CRC, a colon and the data; DecodeCrcBase64 has to give the data back, or empty text once
 * the parts no longer fit. DecodeCheckedValue goes one step further and turns the data into UTF-8.
 * Random contents come from fixed seeds, so a failure can be repeated.
 */
#include "foundation/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include "diagnostics/report_codecs.h"
#include "tests/support/test_support.h"

using bvtest::Bytes;

namespace {

// The C++ standard fixes the output of std::mt19937, so a seed stands for the same bytes on every
// platform.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::uint32_t ZlibCrc(std::string_view s) {
    // The inner call with Z_NULL returns zlib's starting value, which the outer call carries over
    // the data.
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The tagged form as the helper program writes it.
std::string Tag(std::string_view data) {
    // The CRC is taken over the raw bytes, so a decoder has to check it before it converts the
    // data.
    return Base64Encode(Crc32Text(data) + ":" + std::string(data));
}

TEST(Crc32, EqualsZlibOverTheSameBytes) {
    // The text of zero bytes needs its explicit length; without it the string would be empty.
    const std::string texts[] = {
        "a", "123456789", "The quick brown fox jumps over the lazy dog", "\xC3\xA9t\xC3\xA9",
        std::string("\0\0\0", 3), RandomBytes(1, 1), RandomBytes(4095, 2), RandomBytes(1 << 20, 3),
    };
    for (const auto& t : texts) {
        EXPECT_EQ(Crc32OfText(t), ZlibCrc(t)) << t.size();
        EXPECT_EQ(Crc32Buf(t.data(), static_cast<std::uint32_t>(t.size())), ZlibCrc(t));
        EXPECT_EQ(Crc32Text(t), std::to_string(ZlibCrc(t)));
    }
    // The usual check value for CRC-32, in hexadecimal here and as the same number in decimal
    // below.
    EXPECT_EQ(Crc32OfText("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32Text("123456789"), "3421780262");
}

TEST(Crc32, NothingGivesZeroAndEmptyText) {
    EXPECT_EQ(Crc32OfText(""), 0u);
    EXPECT_EQ(Crc32Buf(nullptr, 0), 0u);
    // Empty text rather than "0", so empty input has no CRC to write in front of a colon.
    EXPECT_EQ(Crc32Text(""), "");
}

TEST(DecodeCrcBase64, RoundTripsDataWithColonsAndAnyBytes) {
    const std::string values[] = {
        "a", "key: value: more", ":", "::::", std::string("x\0y", 3), RandomBytes(200000, 4),
    };
    // Only the first colon separates. For "::::" the decoder sees the CRC and five colons, and the
    // last four are data.
    for (const auto& v : values) EXPECT_EQ(DecodeCrcBase64(Tag(v)), v);
    // The helper program's form and the diagnostics' form are one format.
    EXPECT_EQ(Tag("page"), TraceMakeChecked("page"));
}

TEST(DecodeCrcBase64, FailedChecksGiveEmptyText) {
    const std::string data = "HTTP/1.1 200 OK\r\nServer: x\r\n";
    const std::string crc = Crc32Text(data);
    std::string changed = data;
    // Turns "HTTP/1.1" into "HTTP/2.1" and leaves the length as it was.
    changed[5] = '2';
    // The CRC is compared as text and not as a number, so a leading zero or a trailing blank is
    // refused although the value would be equal.
    const std::string cases[] = {
        Base64Encode(":"),                           // empty data
        Base64Encode(crc + ":" + changed),           // one character changed
        Base64Encode(crc + ":" + data.substr(0, data.size() - 1)),  // lost a byte
        Base64Encode(data),                          // no ":"
        Base64Encode("0" + crc + ":" + data),        // leading zero
        Base64Encode(crc + " :" + data),             // trailing blank
        "not base64 at all!",
        "",
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeCrcBase64(c), "") << c;
}

TEST(DecodeCheckedValue, ConvertsTheDataToUtf8) {
    EXPECT_EQ(DecodeCheckedValue(Tag("caf\xE9")), "caf\xC3\xA9");           // Windows-1252
    EXPECT_EQ(DecodeCheckedValue(Tag(Bytes({0xFF, 0xFE, 'o', 0, 'k', 0}))), "ok");  // UTF-16 LE
    EXPECT_EQ(DecodeCheckedValue(Tag(std::string("a\0b", 3))), "a b");
    EXPECT_EQ(DecodeCheckedValue(Tag("\xEF\xBB\xBF" "caf\xC3\xA9")), "caf\xC3\xA9");
    EXPECT_EQ(DecodeCheckedValue(Tag("x") + "A"), "x");  // a short tail is ignored
    EXPECT_EQ(DecodeCheckedValue("bad"), "");
}

TEST(SmallTextHash, KnownValuesAndRange) {
    // The empty text keeps the value 5381, which lies inside the four-digit range too.
    EXPECT_EQ(SmallTextHash(""), 5381);
    EXPECT_EQ(SmallTextHash("a"), 1664);
    EXPECT_EQ(SmallTextHash("abc"), 4186);
    EXPECT_EQ(SmallTextHashStr(""), "5381");
    // The lengths run from 0 to 63 bytes and start again every 64 seeds.
    for (unsigned seed = 0; seed < 500; ++seed) {
        const std::string s = RandomBytes(seed % 64, seed);
        const std::int32_t h = SmallTextHash(s);
        EXPECT_GE(h, 1000);
        EXPECT_LE(h, 9999);
        EXPECT_EQ(SmallTextHashStr(s), TextHash4(s));
    }
}

TEST(HexPairsToStr, Table) {
    // A pair with a character that is no hexadecimal digit becomes one zero byte, and the pairs
    // after it still count. A single digit at the end is dropped, so "ABC" gives only AB.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"A", ""},
        {"ABC", "\xAB"},
        {"zz41", std::string("\0A", 2)},
        {"4a4B", "JK"},
        {"0g41", std::string("\0A", 2)},
        {"00ff", std::string("\0\xFF", 2)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HexPairsToStr(in), out) << in;
}

TEST(HexStrToInt, Table) {
    // One "$" and then one "0x" may come first, and nothing after them means 0. Eight digits fill
    // all 32 bits, so values from 80000000 on come out negative.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"1F", 31},       {"$1f", 31},     {"0x1F", 31},    {"$0X1F", 31},  {"0x1f", 31},
        {"", 0},          {"$", 0},        {"0x", 0},       {"$0x", 0},     {"0", 0},
        {"7FFFFFFF", 0x7FFFFFFF},          {"FFFFFFFF", -1},
        {"80000000", INT32_MIN},           {"123456789", 0x23456789},  // only the last eight digits count
        {"abcdef", 0xABCDEF},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(HexStrToInt(in), out) << in;
}

TEST(HexStrToInt, ThrowsForOtherCharacters) {
    // Blanks and signs are refused, and so is a prefix that comes twice.
    for (const char* bad : {"1G", " 1F", "1F ", "-1", "$$1", "0x0x1", "x"}) {
        EXPECT_THROW(HexStrToInt(bad), std::invalid_argument) << bad;
    }
}

}  // namespace
