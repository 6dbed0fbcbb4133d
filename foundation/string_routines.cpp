/*
 * Works on texts as plain bytes: trimming, cutting, replacing, searching, counting and small
 * conversions. The functions share no state; results come back as new strings, except that the
 * cutting functions take their piece off the front of the caller's string, so a loop over them
 * consumes the text. Positions are 1-based with 0 for "not found", and ToPos makes that step from
 * the 0-based library searches. Trimming and the blank test treat every byte below 33 as blank,
 * while the functions that collapse or remove inner blanks look at space, TAB, CR and LF.
 */
#include "foundation/string_routines.h"

#if defined(__SSE2__)
#endif

#include <cstring>

#include <algorithm>
#include <limits>

#include "diagnostics/report_codecs.h"
#include "foundation/byte_scan.h"
#include "foundation/string_case.h"
#include "foundation/text_encoding.h"
#include "platform/text_lines.h"

namespace {

// The cast matters where char is signed: the bytes of a UTF-8 sequence would be negative there and
// count as blanks.
bool IsBelow33(char c) { return static_cast<unsigned char>(c) < 33; }
bool IsBreak(char c) { return c == '\r' || c == '\n'; }
bool IsTabOrBreak(char c) { return c == '\t' || IsBreak(c); }

// 1-based position of a find() result, 0 for npos.
int ToPos(std::size_t found) {
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}


// The digit's value 0 to 15, or -1 for a byte that is no hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <typename Pred>
std::string RemoveIf(std::string_view s, Pred pred) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!pred(c)) out.push_back(c);
    return out;
}

}  // namespace

// A text of blanks alone lets b run up to e, so the second loop does nothing and the view is
// empty. The view is valid as long as the caller's text is.
std::string_view TrimView(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && IsBelow33(s[b])) ++b;
    while (e > b && IsBelow33(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    ForEachLine(text, TLineEnds::Any, TEmptyLines::Keep, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// Matches are taken from left to right without overlap, and inserted text is not searched again:
// "aaa" with "aa" replaced by "b" gives "ba". An empty oldText changes nothing.
std::string StrReplaceAllCore(std::string_view s, std::string_view oldText,
                              std::string_view newText, bool ignoreCase) {
    if (s.empty()) return {};
    if (oldText.empty()) return std::string(s);

    // The search runs on the work text; the result is built from s, so the
    // text between matches keeps its case.
    std::string_view pattern = oldText;
    std::string_view work = s;
    // Declared outside the block below because pattern and work may become views into these two
    // strings and are used until the end.
    std::string loweredPattern;
    std::string loweredWork;
    if (ignoreCase) {
        const bool ascii = IsAsciiText(oldText);
        const std::string up = ascii ? AsciiUpperCase(oldText) : UpperCaseUtf8(oldText);
        std::string low = ascii ? AsciiLowerCase(oldText) : LowerCaseUtf8(oldText);
        // Equal upper and lower forms mean the pattern has no letter case, as in "123"; the exact
        // search on s is then enough and no lowered copy of s is made.
        if (up != low) {
            loweredPattern = std::move(low);
            loweredWork = ascii ? AsciiLowerCase(s) : LowerCaseUtf8(s);
            pattern = loweredPattern;
            work = loweredWork;
        }
    }
    // The case mappings keep the byte length, also of invalid UTF-8; should a
    // lowered text ever differ, the walk stays inside the shorter one.
    const std::size_t limit = std::min(s.size(), work.size());
    const std::size_t step = pattern.size();

    // The first pass counts so that the result is allocated once at its final size. "a-b-c" with
    // "-" replaced by "--" has 2 matches: 5 - 2 + 4 = 7 bytes. Both passes need the same loop
    // conditions, or the size would not fit.
    std::size_t matches = 0;
    for (std::size_t p = work.find(pattern); p != std::string_view::npos && p + step <= limit;
         p = work.find(pattern, p + step))
        ++matches;
    if (matches == 0) return std::string(s);

    std::string out;
    out.reserve(s.size() - matches * step + matches * newText.size());
    std::size_t copied = 0;
    for (std::size_t p = work.find(pattern); p != std::string_view::npos && p + step <= limit;
         p = work.find(pattern, p + step)) {
        out.append(s.substr(copied, p - copied));
        out.append(newText);
        copied = p + step;
    }
    // The rest behind the last match; empty when the text ends with a match.
    out.append(s.substr(copied));
    return out;
}

std::string StrReplaceAll(std::string_view s, std::string_view oldText,
                          std::string_view newText, bool ignoreCase) {
    return StrReplaceAllCore(s, oldText, newText, ignoreCase);
}

// The first n bytes; an n beyond the end gives the whole text, because substr shortens the count
// itself.
std::string StrLeft(std::string_view s, int n) {
    if (n <= 0) return {};
    return std::string(s.substr(0, static_cast<std::size_t>(n)));
}

std::string StrRight(std::string_view s, int n) {
    if (n <= 0) return {};
    // Limiting k to the size keeps the unsigned subtraction below from wrapping around.
    const std::size_t k = std::min(s.size(), static_cast<std::size_t>(n));
    return std::string(s.substr(s.size() - k));
}

std::string RemoveChar(std::string_view s, char c) {
    return RemoveIf(s, [c](char x) { return x == c; });
}

std::string ReplaceChar(std::string_view s, char a, char b) {
    std::string out(s);
    std::replace(out.begin(), out.end(), a, b);
    return out;
}

// Overwrites count bytes from the 1-based position start and never changes the length. With start
// -1 and count 4 the range is -1 to 2, so positions 1 and 2 are written. The sums are 64-bit, so a
// large start plus count cannot overflow.
void FillCharsAt(std::string& s, char c, int start, int count) {
    if (count <= 0) return;
    // Only positions inside the text are written.
    const std::int64_t first = std::max<std::int64_t>(start, 1);
    const std::int64_t last =
        std::min<std::int64_t>(static_cast<std::int64_t>(start) + count - 1,
                               static_cast<std::int64_t>(s.size()));
    for (std::int64_t p = first; p <= last; ++p) s[static_cast<std::size_t>(p - 1)] = c;
}

std::string RemoveTabsAndBreaks(std::string_view s) { return RemoveIf(s, IsTabOrBreak); }

std::string RemoveWhitespace(std::string_view s) {
    return RemoveIf(s, [](char c) { return c == ' ' || IsTabOrBreak(c); });
}

// Looks at the previous byte of the input, not of the result, so the first space of a run stays
// and the others go.
std::string CollapseSpaces(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == ' ' && i > 0 && s[i - 1] == ' ')) out.push_back(s[i]);
    return out;
}

// The order matters: breaks and tabs become spaces first, so that mixed runs collapse to one, and
// trimming comes last. "a", TAB, CR, LF, "b" becomes "a b".
std::string CollapseWhitespace(std::string_view s) {
    std::string blanks(s);
    for (char& c : blanks)
        if (IsTabOrBreak(c)) c = ' ';
    return TrimText(CollapseSpaces(blanks));
}

std::string TrimText(std::string_view s) { return std::string(TrimView(s)); }

std::string LineBreaksToCrLf(std::string_view s) {
    // One CR LF anywhere marks the text as already converted, and it is returned unchanged.
    // Without this test its LF would be expanded again, giving CR CR LF.
    if (s.find(CRLF) != std::string_view::npos) return std::string(s);
    char lone = 0;
    // One kind of break is converted, and LF goes before CR: in a text holding both as single
    // bytes, the CRs stay as they are.
    if (s.find('\n') != std::string_view::npos)
        lone = '\n';
    else if (s.find('\r') != std::string_view::npos)
        lone = '\r';
    if (lone == 0) return std::string(s);
    std::string out;
    // Each converted break grows by one byte, so the count of breaks is the extra room needed.
    out.reserve(s.size() + static_cast<std::size_t>(CountChar(s, lone)));
    for (char c : s) {
        if (c == lone)
            out.append(CRLF);
        else
            out.push_back(c);
    }
    return out;
}

// Keeps the CR of a pair and jumps over its LF; an LF without a CR in front stays.
std::string CrLfToCr(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return out;
}

// Removes one pair of equal quotes, single or double. Quotes that differ, or one at just one end,
// leave the text as it is.
std::string StripQuotes(std::string_view s) {
    if (s.empty()) return {};
    const char q = s.front();
    if ((q == '"' || q == '\'') && s.back() == q) {
        // A lone quote is first and last byte at once; it is answered here, before size() - 2 is
        // formed.
        if (s.size() == 1) return {};
        return std::string(s.substr(1, s.size() - 2));
    }
    return std::string(s);
}

std::string KeepDigits(std::string_view s) {
    return RemoveIf(s, [](char c) { return c < '0' || c > '9'; });
}

// Joins all digits of the text, wherever they stand, into one number: "-1a2" gives -12. The
// default is returned without any digit or when the digits exceed 2147483647, so -2147483648 gives
// the default too.
std::int32_t DigitsToIntDef(std::string_view s, std::int32_t def) {
    const std::string d = KeepDigits(s);
    if (d.empty()) return def;
    std::int64_t v = 0;
    for (char c : d) {
        v = v * 10 + (c - '0');
        // Tested after every digit, so v stays far from the 64-bit limit however long the text is.
        if (v > std::numeric_limits<std::int32_t>::max()) return def;
    }
    const std::string_view t = TrimView(s);
    // The sign counts only as the first byte after trimming: "a-5" gives 5.
    if (!t.empty() && t.front() == '-') v = -v;
    return static_cast<std::int32_t>(v);
}

std::int32_t DigitsToInt(std::string_view s) { return DigitsToIntDef(s, 0); }

std::string BoolToDigit(bool b) { return b ? "1" : "0"; }

std::string Base64DecodeStr(std::string_view s) { return Base64Decode(s); }

// "FF8000" is regrouped to "0080FF" and gives 0x000080FF. A byte that is no hex digit among the
// first six makes the result 0, so a leading "#" must be removed by the caller.
std::uint32_t HexRgbToColor(std::string_view s) {
    // RRGGBB becomes 0x00BBGGRR; a shorter text uses the digits it has.
    const std::string_view rgb = s.substr(0, std::min<std::size_t>(s.size(), 6));
    std::string bgr;
    if (rgb.size() > 4) bgr.append(rgb.substr(4));
    if (rgb.size() > 2) bgr.append(rgb.substr(2, 2));
    bgr.append(rgb.substr(0, 2));
    std::uint32_t v = 0;
    for (char c : bgr) {
        const int h = HexValue(c);
        if (h < 0) return 0;
        v = (v << 4) | static_cast<std::uint32_t>(h);
    }
    return v;
}

// Cuts off the text before the first TAB, CR or LF and drops that one separator. CR LF counts as
// two separators, with an empty field between them. Without a separator the whole text is the
// field and s ends up empty.
std::string CutField(std::string& s) {
    const auto it = std::find_if(s.begin(), s.end(), IsTabOrBreak);
    if (it == s.end()) {
        std::string field = std::move(s);
        // A moved-from string has no guaranteed content, and callers rely on s being empty here.
        s.clear();
        return field;
    }
    const std::size_t k = static_cast<std::size_t>(it - s.begin());
    std::string field = s.substr(0, k);
    s.erase(0, k + 1);
    return field;
}

// False once the field and the rest are both blank, which ends a loop. An empty field with more
// text behind it still counts: "a", TAB, TAB, "b" yields "a", "" and "b". Blank fields at the end
// are not reported.
bool NextField(std::string& s, std::string& field) {
    field = CutField(s);
    return !(IsBlank(field) && IsBlank(s));
}

// With exact, one break is removed, CR LF counting as one, so empty lines are kept. Otherwise the
// whole run of breaks goes: "a", LF, LF, "b" leaves "b", where exact leaves LF and "b".
std::string CutLine(std::string& s, bool exact) {
    const auto it = std::find_if(s.begin(), s.end(), IsBreak);
    if (it == s.end()) {
        std::string line = std::move(s);
        s.clear();
        return line;
    }
    const std::size_t k = static_cast<std::size_t>(it - s.begin());
    std::string line = s.substr(0, k);
    std::size_t end = k + 1;
    if (exact) {
        if (s[k] == '\r' && end < s.size() && s[end] == '\n') ++end;
    } else {
        while (end < s.size() && IsBreak(s[end])) ++end;
    }
    s.erase(0, end);
    return line;
}

// Same end rule as NextField. Runs of breaks are swallowed, so an empty line can only come from a
// break at the start of s.
bool NextLine(std::string& s, std::string& line) {
    line = CutLine(s, false);
    return !(IsBlank(line) && IsBlank(s));
}

int CountChar(std::string_view s, char c) {
    return static_cast<int>(std::count(s.begin(), s.end(), c));
}

int CountStr(std::string_view s, std::string_view sub) {
    // An empty sub would be found at the same place again and the loop would never end.
    if (sub.empty()) return 0;
    int n = 0;
    for (std::size_t p = s.find(sub); p != std::string_view::npos; p = s.find(sub, p + sub.size()))
        ++n;
    return n;
}

std::string RepeatStr(std::string_view s, int n) {
    std::string out;
    if (n <= 0) return out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.append(s);
    return out;
}

// The result counts from the start of s, not from start: "a" in "banana" from 3 gives 4. A start
// of 0 means 1; a negative one finds nothing.
int PosFrom(std::string_view sub, std::string_view s, int start) {
    if (sub.empty() || s.empty() || start < 0) return 0;
    if (start == 0) start = 1;
    const std::size_t from = static_cast<std::size_t>(start) - 1;
    if (from >= s.size()) return 0;
    return ToPos(s.find(sub, from));
}

int LastPos(std::string_view sub, std::string_view s) {
    // rfind reports an empty sub at the very end, which would look like a match.
    if (sub.empty()) return 0;
    return ToPos(s.rfind(sub));
}

int PosText(std::string_view sub, std::string_view s) {
    if (sub.empty() || sub.size() > s.size()) return 0;
    // Runs over whole response bodies: compare in place instead of lowering
    // copies. Candidates are found 16 positions at a time by their first and
    // last bytes (a letter matches in either case: OR-ing 0x20 maps exactly
    // its two cases onto the lower one), then checked in full.
    auto lower = [](unsigned char c) { return static_cast<unsigned char>(AsciiLowerChar(static_cast<char>(c))); };
    // The bit is given for letters alone; OR-ing it for other bytes would make "[" equal to "{".
    auto caseBit = [](unsigned char c) -> unsigned char { return c >= 'a' && c <= 'z' ? 0x20 : 0; };
    // The last index where sub still fits; the size test above keeps it from wrapping around.
    const std::size_t last = s.size() - sub.size();
    const auto* base = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char first = lower(static_cast<unsigned char>(sub[0]));
    const std::size_t lastOffset = sub.size() - 1;
    const unsigned char second = lower(static_cast<unsigned char>(sub[lastOffset]));
    const unsigned char firstBit = caseBit(first);
    const unsigned char secondBit = caseBit(second);
    auto matchesAt = [&](std::size_t i) {
        for (std::size_t k = 0; k < sub.size(); ++k)
            if (lower(base[i + k]) != lower(static_cast<unsigned char>(sub[k]))) return false;
        return true;
    };
    if (sub.size() > 1) {
        std::size_t found = 0;
        // The view holds the possible start positions, last + 1 of them, so no reported start lets
        // sub run past the end of s.
        const bool hit = AnyPlaceWhere(
            std::string_view(s.data(), last + 1), 0, lastOffset,
            [&](const char* p) {
#if defined(__SSE2__)
                const TBytes16 c0 = _mm_set1_epi8(static_cast<char>(first));
                const TBytes16 c1 = _mm_set1_epi8(static_cast<char>(second));
                const TBytes16 v0 = Or16(Load16(p), _mm_set1_epi8(static_cast<char>(firstBit)));
                const TBytes16 v1 = Or16(Load16(p + lastOffset), _mm_set1_epi8(static_cast<char>(secondBit)));
                // A set bit means that both the first and the last byte fit at that offset. The
                // bytes between are still unchecked, so it marks a candidate.
                return Mask16(And16(_mm_cmpeq_epi8(v0, c0), _mm_cmpeq_epi8(v1, c1)));
#else
                (void)p;  // only called where SSE2 is there
                return 0u;
#endif
            },
            [&](std::size_t i) {
                // Compares the first byte before the full check, and sets found only on success,
                // so found has meaning only when hit is true.
                if ((base[i] | firstBit) != first || !matchesAt(i)) return false;
                found = i;
                return true;
            });
        return hit ? static_cast<int>(found) + 1 : 0;
    }
    if (sub.size() == 1) {
        // One byte: memchr for each of its cases.
        const auto upper = static_cast<unsigned char>(AsciiUpperChar(static_cast<char>(first)));
        const void* lo = std::memchr(base, first, s.size());
        const void* up = upper != first ? std::memchr(base, upper, s.size()) : nullptr;
        if (lo == nullptr && up == nullptr) return 0;
        // With both cases present the earlier address wins; a null pointer has to be sorted out
        // before min compares them.
        const void* hit = lo == nullptr ? up : up == nullptr ? lo : std::min(lo, up);
        return static_cast<int>(static_cast<const unsigned char*>(hit) - base) + 1;
    }
    return 0;
}

// Takes the text first, while PosText takes the searched part first. An empty sub is not
// contained.
bool ContainsText(std::string_view s, std::string_view sub) { return PosText(sub, s) > 0; }

// Unlike starts_with, an empty prefix gives false.
bool StartsWithStr(std::string_view s, std::string_view prefix) {
    return !prefix.empty() && s.starts_with(prefix);
}

std::string IfThenStr(bool condition, std::string_view a, std::string_view b) {
    return std::string(condition ? a : b);
}

int IfThenInt(bool condition, int a, int b) { return condition ? a : b; }

// The upper bound is tested last and wins if the bounds are crossed: 5 with low 10 and high 3
// gives 3.
int ClampInt(int v, int low, int high) {
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

int IntMax(int a, int b) { return a > b ? a : b; }

std::int64_t Int64Max(std::int64_t a, std::int64_t b) { return a > b ? a : b; }

std::int64_t Int64Min(std::int64_t a, std::int64_t b) { return a < b ? a : b; }

bool IsBlank(std::string_view s) { return TrimView(s).empty(); }
