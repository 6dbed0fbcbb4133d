/*
 * Cuts texts down to a byte limit, or their lines to a code point limit, without splitting a UTF-8
 * character. The two beginnings are views into the caller's text, which must outlive them, and
 * shown and left-out bytes always add up to its size.
 */
#include "views/shown_beginning.h"

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TShownBeginning ShownBeginning(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return {text, 0};
    // text[end] is the first byte left out. With limit 4, "abc" and a two-byte character, text[4]
    // is a continuation byte, so end drops to 3 and 2 bytes are left out.
    std::size_t end = limit;
    // At most three bytes back: a UTF-8 character has at most four. Bytes
    // that are no UTF-8 at all are cut where the limit falls.
    for (int back = 0; back < 3 && end > 0 && IsContinuationByte(text[end]); ++back) --end;
    if (IsContinuationByte(text[end])) end = limit;
    return {text.substr(0, end), text.size() - end};
}

TShownBeginning ShownHtmlBeginning(std::string_view html, std::size_t limit) {
    TShownBeginning shown = ShownBeginning(html, limit);
    if (shown.LeftOutBytes == 0) return shown;
    const std::size_t lt = shown.Text.rfind('<');
    const std::size_t gt = shown.Text.rfind('>');
    // A last '<' without a later '>' is a tag still open. One at position 0 stays, or nothing
    // would be shown.
    if (lt != std::string_view::npos && lt > 0 && (gt == std::string_view::npos || gt < lt)) {
        shown.LeftOutBytes += shown.Text.size() - lt;
        shown.Text = shown.Text.substr(0, lt);
    }
    return shown;
}

std::string LeftOutLine(std::size_t bytes) { return "--- " + std::to_string(bytes) + " more bytes left out ---"; }

std::string CutOverlongLines(std::string_view text, std::size_t maxPoints) {
    // A text never has more code points than bytes, so this one has no line to cut.
    if (maxPoints == 0 || text.size() <= maxPoints) return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / maxPoints * 2);
    std::size_t points = 0;  // code points of the line so far
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            points = 0;
        } else if (!IsContinuationByte(c)) {
            // Breaks only when another character follows: with maxPoints 3, "abc" stays whole and
            // "abcd" becomes "abc", CR LF, "d".
            if (points == maxPoints) {
                out.append("\r\n");
                points = 0;
            }
            ++points;
        }
        out.push_back(c);
    }
    return out;
}
