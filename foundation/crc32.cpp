// CRC-32 (zlib/PKZIP), the decoder of CRC-tagged values, the four-digit text
// hash and two hexadecimal parsers.

#include "foundation/crc32.h"

#include <stdexcept>

#include <zlib.h>

#include "diagnostics/report_codecs.h"
#include "foundation/text_encoding.h"

std::uint32_t Crc32OfText(std::string_view s) {
    if (s.empty()) return 0;
    return static_cast<std::uint32_t>(
        crc32_z(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<z_size_t>(s.size())));
}

std::uint32_t Crc32Buf(const void* buf, std::uint32_t length) {
    if (length == 0) return 0;
    return Crc32OfText(std::string_view(static_cast<const char*>(buf), length));
}

std::string Crc32Text(std::string_view s) {
    if (s.empty()) return {};
    return std::to_string(Crc32OfText(s));
}

// The value is Base64 of: CRC text, ":", data. The first ":" separates them,
// since the CRC text is digits only.
std::string DecodeCrcBase64(std::string_view tagged) {
    std::string t = Base64Decode(tagged);
    const std::size_t colon = t.find(':');
    std::string_view crc;
    std::size_t dataStart = 0;
    if (colon != std::string::npos) {
        crc = std::string_view(t).substr(0, colon);
        dataStart = colon + 1;
    }
    if (Crc32Text(std::string_view(t).substr(dataStart)) != crc) return {};
    t.erase(0, dataStart);
    return t;
}

std::string DecodeCheckedValue(std::string_view tagged) {
    return AnyTextToUtf8(DecodeCrcBase64(tagged));
}

// The same four-digit hash as the report tokens use.
std::int32_t SmallTextHash(std::string_view s) { return std::stoi(TextHash4(s)); }

std::string SmallTextHashStr(std::string_view s) {
    return std::to_string(SmallTextHash(s));
}

namespace {

// 0-15 for a hexadecimal digit of either case, -1 otherwise.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string HexPairsToStr(std::string_view s) {
    std::string out;
    out.reserve(s.size() / 2);
    for (std::size_t i = 0; i + 2 <= s.size(); i += 2) {
        const int hi = HexDigit(s[i]);
        const int lo = HexDigit(s[i + 1]);
        out += (hi < 0 || lo < 0) ? '\0' : static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::int32_t HexStrToInt(std::string_view s) {
    if (!s.empty() && s.front() == '$') s.remove_prefix(1);
    if (s.size() >= 2 && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    // Wrapping 32-bit sum: only the last eight digits count.
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0) throw std::invalid_argument("not a hexadecimal digit in \"" + std::string(s) + "\"");
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(v);
}
