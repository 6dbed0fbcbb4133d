/*
 * Builds a log line in the order cut, escape, stamp. The 1000-byte limit applies to the raw text,
 * so the prefix and the escapes can make the result longer.
 */
#include "foundation/debug_log_line.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t kMaxTextBytes = 1000;

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The no-break space is the two bytes C2 A0 in UTF-8; the extra ++i skips the second. A C2
        // followed by anything else is copied as it is.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            out += "#160";
            ++i;
        } else if (c < 32 && c != '\r' && c != '\n') {
            out += '#' + std::to_string(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string TimeToHhnnss(TDateTime t) {
    if (t == 0) return {};
    const TTraceDateParts p = DecodeTraceDateTime(t);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", p.hour, p.minute, p.second);
    return digits;
}

std::string DebugLogLine(TDateTime now, std::string_view program, std::string_view text) {
    std::string body;
    if (text.size() > kMaxTextBytes)
        body = EscapeControls("Size>1000[!]: " + std::string(text.substr(0, kMaxTextBytes)));
    else
        body = EscapeControls(text);
    const std::string digits = TimeToHhnnss(now);
    // The zero date-time gives no digits; std::min keeps substr from throwing then, and the stamp
    // becomes "::".
    const auto pair = [&digits](std::size_t at) { return digits.substr(std::min(at, digits.size()), 2); };
    return pair(0) + ":" + pair(2) + ":" + pair(4) + " [" + std::string(program) + "] " + body;
}
