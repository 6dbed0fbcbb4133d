#pragma once
// Small text routines of the diagnostics (byte strings, ASCII rules).

#include <cstdint>
#include <string>
#include <string_view>

// The ASCII case rules (AsciiLowerCase, AsciiSameText, ...) of every layer.
#include "platform/ascii_case.h"

// Removes blanks and control characters (codes up to 32) at both ends.
std::string TrimControls(std::string_view s);
// Drops every blank that directly follows a blank.
std::string CollapseBlanks(std::string_view s);
// Keeps the characters "0"-"9".
std::string DigitsOnly(std::string_view s);
// The number formed by DigitsOnly(s), negated when s trimmed starts with "-";
// the default when there are no digits or the number does not fit 64 bits.
std::int64_t TraceDigitsToInt(std::string_view s, std::int64_t defaultValue);
// Non-overlapping, case-sensitive occurrences, left to right; 0 for an empty sub.
int CountSubstr(std::string_view s, std::string_view sub);
std::string TraceRemoveChar(std::string_view s, char c);
// s repeated n times ('' for n below 1).
std::string RepeatString(std::string_view s, int n);
std::string TraceIfThenStr(bool b, std::string_view x, std::string_view y);
std::int64_t MaxOf(std::int64_t a, std::int64_t b);
// Every occurrence of `oldText` replaced, without regard to ASCII case.
std::string TraceReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText);
// The text of s before its first TAB, LF or CR (all of s when there is none);
// s loses that text and the one separator character.
std::string CutFirstField(std::string& s);
// Cuts a piece out of s by a pattern with exactly one "*" ('' otherwise):
// "*suffix", "prefix*" or "prefix*suffix" (the shortest piece that ends at
// the first suffix after the first prefix).
std::string ExtractByPattern(std::string_view s, std::string_view pattern);
// The value of name="value" in a command line, the name found without
// regard to ASCII case; '' without both double quotes.
std::string GetQuotedParamValue(std::string_view commandLine, std::string_view name);
