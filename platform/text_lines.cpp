/*
 * Gathers ForEachLine's views into one vector, sized beforehand by the LF count; the text must
 * outlive the result.
 */
#include "platform/text_lines.h"

std::vector<std::string_view> SplitLines(std::string_view text, TLineEnds ends, TEmptyLines empty) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ForEachLine(text, ends, empty, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}
