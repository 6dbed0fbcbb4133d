// RC4 and the RC4 variant behind developer tokens.

#include "diagnostics/report_codecs.h"

#include <array>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

using SBox = std::array<std::uint8_t, 256>;

// Encrypts or decrypts a string by XORing each character with one generated byte, so the output is
// as long as the input. Both public functions build a fresh permutation of 0 to 255 from the key
// on each call; nothing carries over, and a second call with the same key gives the input back.
// KeySchedule divides by the key length, so its callers return on an empty key first.
SBox KeySchedule(std::string_view key) {
    SBox s;
    std::iota(s.begin(), s.end(), std::uint8_t{0});
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + s[i] + static_cast<unsigned char>(key[i % key.size()]));
        std::swap(s[i], s[j]);
    }
    return s;
}

}  // namespace

std::string Rc4Crypt(std::string_view data, std::string_view key) {
    std::string out(data);
    if (key.empty()) return out;  // no key schedule without a key
    SBox s = KeySchedule(key);
    std::uint8_t i = 0, j = 0;
    for (char& ch : out) {
        ++i;
        j = static_cast<std::uint8_t>(j + s[i]);
        std::swap(s[i], s[j]);
        ch = static_cast<char>(static_cast<unsigned char>(ch) ^ s[static_cast<std::uint8_t>(s[i] + s[j])]);
    }
    return out;
}

std::string Rc4VariantCrypt(std::string_view data, std::string_view key) {
    std::string out(data);
    if (key.empty()) return out;
    SBox s = KeySchedule(key);
    std::uint8_t i = 0, j = 0, k = 0, z = 23;
    for (char& ch : out) {
        i = static_cast<std::uint8_t>(i + 17);
        // The output byte z also feeds the next lookup. The step of 17 is odd, so i still visits
        // all 256 entries before it repeats.
        j = static_cast<std::uint8_t>(k + s[static_cast<std::uint8_t>(j + s[i])]);
        k = static_cast<std::uint8_t>(i + k + s[j]);
        std::swap(s[i], s[j]);
        z = s[static_cast<std::uint8_t>(j + s[static_cast<std::uint8_t>(i + s[static_cast<std::uint8_t>(z + k)])])];
        ch = static_cast<char>(static_cast<unsigned char>(ch) ^ z);
    }
    return out;
}
