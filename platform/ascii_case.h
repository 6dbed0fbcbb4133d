#pragma once
// ASCII-only case rules: A-Z and a-z map onto each other and every other byte
// stays as it is, so a UTF-8 text keeps its length and byte positions. The
// comparisons run inside search loops over whole files and pages, so they
// are inline.

#include <string>
#include <string_view>

constexpr char AsciiLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string AsciiLowerCase(std::string_view s);
std::string AsciiUpperCase(std::string_view s);

// The same byte but for ASCII case. Two bytes that differ only in the 0x20
// bit are one letter when that bit set gives a-z.
constexpr bool AsciiSameChar(char a, char b) {
    const auto diff = static_cast<unsigned char>(a ^ b);
    if (diff == 0) return true;
    const auto lower = static_cast<unsigned char>(a | 0x20);
    return diff == 0x20 && lower >= 'a' && lower <= 'z';
}

// Same length and the same bytes but for ASCII case.
constexpr bool AsciiSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!AsciiSameChar(a[i], b[i])) return false;
    return true;
}

// s begins with prefix, ASCII case ignored.
constexpr bool AsciiStartsText(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && AsciiSameText(std::string_view(s.data(), prefix.size()), prefix);
}
