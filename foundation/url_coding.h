#pragma once
// Percent-encoding, in-page anchors and queries of URLs. Pure functions.

#include <string>
#include <string_view>

// ASCII letters and digits stay; every other byte becomes "%" + two upper-case
// hexadecimal digits.
std::string UrlEncode(std::string_view s);
// "%" + two hexadecimal digits becomes that byte; everything else (also "+")
// is copied. With `decodes`, only the escapes of the bytes it accepts are
// read; the others stay as written.
std::string UrlDecode(std::string_view s, bool (*decodes)(unsigned char) = nullptr);

// The text from the last "#" on when it is an in-page anchor, else empty.
std::string GetUrlAnchor(std::string_view url);
// The url without its in-page anchor.
std::string RemoveUrlAnchor(std::string_view url);
// The url without everything from its first "?" on.
std::string RemoveUrlQuery(std::string_view url);
