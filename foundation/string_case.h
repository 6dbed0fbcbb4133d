#pragma once
// Case mapping that never changes the UTF-8 byte length of a text, so byte
// positions found in a lowered text are positions in the original.

#include <cstdint>
#include <string>
#include <string_view>

// The ASCII-only rules (AsciiLowerCase, AsciiSameText, ...) sit in the platform
// layer, where the diagnostics reach them too.
#include "platform/ascii_case.h"

// Fills the 65536-entry lower-case table. Called once at start, before MyToolInit;
// later calls do nothing. The case routines build it on first use too.
void BuildLowerCaseTable();

char16_t LowerCaseWideChar(char16_t c);
std::u16string LowerCaseWide(std::u16string_view s);

// True when no byte is 128 or above (true for the empty text).
bool IsPlainAscii(std::string_view s);

// Lower/upper case of UTF-8 text; same byte length as the input. Bytes that do
// not form valid UTF-8 stay as they are.
std::string LowerCaseUtf8(std::string_view s);
std::string UpperCaseUtf8(std::string_view s);
