#pragma once
// Turns the bytes of any text from outside into UTF-8.

#include <string>
#include <string_view>

// 0 UTF-8, 1 UTF-16 BE, 2 UTF-16 LE, 3 UTF-32 BE, 4 UTF-32 LE, 5 none.
int DetectBom(std::string_view s);
bool IsAsciiText(std::string_view s);
bool IsValidUtf8(std::string_view s);
bool IsUtf8Text(std::string_view s);
bool HasUtf16Bom(std::string_view s);
void StripBom(std::string& s);
// Whether StripBom would change the text.
bool HasBomToStrip(std::string_view s);
std::string AnyTextToUtf8(std::string s);
// Appends the UTF-8 bytes of one code point (up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t c);
// Windows-1252 bytes to UTF-8 (the legacy code page of AnyTextToUtf8).
std::string Windows1252ToUtf8(std::string_view s);
