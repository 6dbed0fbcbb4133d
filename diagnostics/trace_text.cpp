/*
 * Searches, cuts and cleans byte strings for the diagnostics. Searches without regard to case run
 * on a lowercased copy, while the result is cut from the original text, so its case survives.
 * Apart from CutFirstField, which shortens its argument, the functions leave their input alone and
 * return a new value.
 */
#include "diagnostics/trace_text.h"

#include <limits>

namespace {

// The cast matters where char is signed: a byte from 128 up, such as part of a UTF-8 letter, would
// be negative and count as a blank.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string TrimControls(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsControlOrBlank(s[b])) ++b;
    while (e > b && IsControlOrBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string CollapseBlanks(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    // Compares with the source, not the result, so a run of any length shrinks to one blank. Tabs
    // are kept.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == ' ' && i > 0 && s[i - 1] == ' ')) r += s[i];
    return r;
}

std::string DigitsOnly(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c >= '0' && c <= '9') r += c;
    return r;
}

std::int64_t TraceDigitsToInt(std::string_view s, std::int64_t defaultValue) {
    const std::string digits = DigitsOnly(s);
    if (digits.empty()) return defaultValue;
    std::uint64_t v = 0;
    for (char c : digits) {
        const unsigned d = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so v * 10 + d never passes the largest signed value: after
        // 922337203685477580 a 7 still fits, an 8 gives the default.
        if (v > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / 10)
            return defaultValue;
        v = v * 10 + d;
    }
    const std::string trimmed = TrimControls(s);
    // Only a leading minus counts: "-1.234" gives -1234, but "a-5" gives 5.
    const bool negative = !trimmed.empty() && trimmed[0] == '-';
    return negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
}

int CountSubstr(std::string_view s, std::string_view sub) {
    if (sub.empty()) return 0;
    int n = 0;
    // Continues behind each match, so "aa" is found twice in "aaaa", not three times.
    for (std::size_t p = s.find(sub); p != std::string_view::npos; p = s.find(sub, p + sub.size())) ++n;
    return n;
}

std::string TraceRemoveChar(std::string_view s, char c) {
    std::string r;
    for (char x : s)
        if (x != c) r += x;
    return r;
}

std::string RepeatString(std::string_view s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

std::string TraceIfThenStr(bool b, std::string_view x, std::string_view y) { return std::string(b ? x : y); }

std::int64_t MaxOf(std::int64_t a, std::int64_t b) { return a > b ? a : b; }

std::string TraceReplaceAll(std::string_view s, std::string_view oldText, std::string_view newText) {
    if (oldText.empty()) return std::string(s);
    // ASCII lowercasing keeps the length, so positions found in ls are valid in s.
    const std::string ls = AsciiLowerCase(s), lo = AsciiLowerCase(oldText);
    std::string r;
    std::size_t pos = 0;
    for (std::size_t p = ls.find(lo); p != std::string::npos; p = ls.find(lo, pos)) {
        r.append(s.substr(pos, p - pos));
        r.append(newText);
        // The search goes on behind the match in the source, so inserted text is never searched
        // again and a newText containing oldText cannot loop.
        pos = p + lo.size();
    }
    r.append(s.substr(pos));
    return r;
}

std::string CutFirstField(std::string& s) {
    const std::size_t p = s.find_first_of("\t\n\r");
    if (p == std::string::npos) {
        std::string r = std::move(s);
        // A moved-from string has no guaranteed content; clearing it makes s reliably empty after
        // the last field.
        s.clear();
        return r;
    }
    std::string r = s.substr(0, p);
    // Only one separator goes, so a CR LF pair yields an extra empty field between two lines.
    s.erase(0, p + 1);
    return r;
}

std::string ExtractByPattern(std::string_view s, std::string_view pattern) {
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos || pattern.find('*', star + 1) != std::string_view::npos) return {};
    const std::string_view prefix = pattern.substr(0, star), suffix = pattern.substr(star + 1);
    if (prefix.empty()) {
        if (suffix.empty()) return {};
        const std::size_t p = s.find(suffix);
        return p == std::string_view::npos ? std::string() : std::string(s.substr(0, p + suffix.size()));
    }
    if (suffix.empty()) {
        // Begins at the last prefix: "a*" cuts "a2" from "a1a2".
        const std::size_t p = s.rfind(prefix);
        return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
    }
    // With "a*c" and "a1a2c3c", first is 0, end is 4 and start moves up to 2, which gives "a2c".
    // The later rfind cannot fail, because the first prefix lies wholly before end.
    const std::size_t first = s.find(prefix);
    if (first == std::string_view::npos) return {};
    const std::size_t end = s.find(suffix, first + prefix.size());
    if (end == std::string_view::npos) return {};
    // The last prefix that still lies before that suffix.
    const std::size_t start = s.substr(0, end).rfind(prefix);
    return std::string(s.substr(start, end + suffix.size() - start));
}

std::string GetQuotedParamValue(std::string_view commandLine, std::string_view name) {
    const std::string key = AsciiLowerCase(TraceRemoveChar(name, '=')) + "=";
    const std::string line = AsciiLowerCase(commandLine);
    const std::size_t k = line.find(key);
    if (k == std::string::npos) return {};
    // Index of the equals sign, the last character of the key; the opening quote is looked for
    // from there.
    const std::size_t eq = k + key.size() - 1;
    const std::size_t open = commandLine.find('"', eq);
    if (open == std::string_view::npos) return {};
    const std::size_t close = commandLine.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(commandLine.substr(open + 1, close - open - 1));
}
