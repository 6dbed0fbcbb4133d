#pragma once
// Small byte-string routines: cut, split, trim, search, count. Positions are
// 1-based byte positions; a "blank" is byte 32; line breaks are CR and LF.
// None of them throws.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view CRLF = "\r\n";

std::string StrReplaceAllCore(std::string_view s, std::string_view oldText,
                              std::string_view newText, bool ignoreCase);
std::string StrReplaceAll(std::string_view s, std::string_view oldText,
                          std::string_view newText, bool ignoreCase);

// prefix + "yyyymmddhhnnsszzz" (local time) + the advanced counter in decimal.
std::string UniqueTimestamp(std::string_view prefix);

std::string StrLeft(std::string_view s, int n);
std::string StrRight(std::string_view s, int n);
std::string RemoveChar(std::string_view s, char c);
std::string ReplaceChar(std::string_view s, char a, char b);
void FillCharsAt(std::string& s, char c, int start, int count);
std::string RemoveTabsAndBreaks(std::string_view s);
std::string RemoveWhitespace(std::string_view s);
std::string CollapseSpaces(std::string_view s);
std::string CollapseWhitespace(std::string_view s);
std::string TrimText(std::string_view s);
// TrimText without the copy: a view into s.
std::string_view TrimView(std::string_view s);
// The lines of a text; CR LF, CR and LF each end a line, and a break at the
// very end starts no further line.
std::vector<std::string> SplitTextLines(std::string_view text);
std::string LineBreaksToCrLf(std::string_view s);
std::string CrLfToCr(std::string_view s);
std::string StripQuotes(std::string_view s);
std::string KeepDigits(std::string_view s);
std::int32_t DigitsToIntDef(std::string_view s, std::int32_t def);
std::int32_t DigitsToInt(std::string_view s);
std::string BoolToDigit(bool b);
std::string Base64DecodeStr(std::string_view s);
std::uint32_t HexRgbToColor(std::string_view s);
std::string CutField(std::string& s);
bool NextField(std::string& s, std::string& field);
std::string CutLine(std::string& s, bool exact);
bool NextLine(std::string& s, std::string& line);
int CountChar(std::string_view s, char c);
int CountStr(std::string_view s, std::string_view sub);
std::string RepeatStr(std::string_view s, int n);
int PosFrom(std::string_view sub, std::string_view s, int start);
int LastPos(std::string_view sub, std::string_view s);
int PosText(std::string_view sub, std::string_view s);
bool ContainsText(std::string_view s, std::string_view sub);
bool StartsWithStr(std::string_view s, std::string_view prefix);
std::string IfThenStr(bool condition, std::string_view a, std::string_view b);
int IfThenInt(bool condition, int a, int b);
int ClampInt(int v, int low, int high);
int IntMax(int a, int b);
std::int64_t Int64Max(std::int64_t a, std::int64_t b);
std::int64_t Int64Min(std::int64_t a, std::int64_t b);

// True when the text without bytes below 33 at both ends is empty.
bool IsBlank(std::string_view s);
