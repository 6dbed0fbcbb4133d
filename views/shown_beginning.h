#pragma once
// What a view shows of a text too large to show whole at once: its
// beginning, and one closing line that says how many bytes were left out.
// A page of tens of megabytes would otherwise hold the main thread for
// seconds while it is laid out and keep gigabytes of layout data.

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes of a text that the source memo lays out; more is left out.
inline constexpr std::size_t kShownTextLimit = 2 * 1024 * 1024;
// The most bytes of a page that the light viewer lays out: its layout
// measures every word, and costs more per byte than the memo's.
inline constexpr std::size_t kShownHtmlLimit = 1024 * 1024;

// The longest line, in code points, that the source memo lays out in one
// piece: a line without any place to break it is cut into lines this long.
inline constexpr std::size_t kLongestShownLine = 4096;

struct TShownBeginning {
    std::string_view Text;
    std::size_t LeftOutBytes = 0;
};

// The text when it has at most `limit` bytes; otherwise its first bytes up
// to the last character start at or before `limit`, so that no UTF-8
// character is cut in two.
TShownBeginning ShownBeginning(std::string_view text, std::size_t limit = kShownTextLimit);

// The same for a page of HTML, ended before the tag that the limit cuts, so
// that no half tag shows as text.
TShownBeginning ShownHtmlBeginning(std::string_view html, std::size_t limit = kShownHtmlLimit);

// The closing line of a text shown in part: "--- 1234 more bytes left out ---".
std::string LeftOutLine(std::size_t bytes);

// The text with every line (CR LF, LF or CR ending it) longer than
// maxPoints code points cut into lines of maxPoints code points, joined by
// CR LF. Shorter lines stay as they are.
std::string CutOverlongLines(std::string_view text, std::size_t maxPoints = kLongestShownLine);
