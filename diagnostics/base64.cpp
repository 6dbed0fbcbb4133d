// Base64 encoder and the lenient decoder used for report tokens and
// CRC-tagged values.

#include "diagnostics/report_codecs.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of a padding character; it takes part in the shifts like any value.
constexpr std::uint8_t kPad = 255;
// A character outside the alphabet: it leaves its position as it was.
constexpr std::uint8_t kUnset = 254;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t) v = kUnset;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    t[static_cast<unsigned char>('=')] = kPad;
    return t;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::string_view data) {
    const std::size_t n = data.size();
    std::string out((n + 2) / 3 * 4, '\0');
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    if (const std::size_t left = n - i; left > 0) {
        std::uint32_t v = std::uint32_t{p[i]} << 16;
        if (left == 2) v |= std::uint32_t{p[i + 1]} << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

// Lenient: only whole groups of four are read, a character outside the
// alphabet keeps the value its position had in the group before, and a
// padded group does not end the text.
std::string Base64Decode(std::string_view text) {
    const std::size_t groups = text.size() / 4;
    std::string out(groups * 3, '\0');
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    std::uint8_t v[4] = {0, 0, 0, 0};
    for (std::size_t g = 0; g < groups; ++g, p += 4) {
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t c = kDecode[p[k]];
            if (c != kUnset) v[k] = c;
        }
        const unsigned a = v[0], b = v[1], c = v[2], d = v[3];
        *o++ = static_cast<unsigned char>((a << 2) | (b >> 4));
        if (c != kPad) {
            *o++ = static_cast<unsigned char>((b << 4) | (c >> 2));
            if (d != kPad) *o++ = static_cast<unsigned char>((c << 6) | d);
        }
    }
    out.resize(static_cast<std::size_t>(reinterpret_cast<char*>(o) - out.data()));
    return out;
}
