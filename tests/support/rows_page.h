#pragma once
// A page of any size made of short paragraphs with a link each, 64 bytes to
// a paragraph: the large pages of the log window's tests and benches.

#include <cstddef>
#include <cstdio>
#include <string>

namespace bvtest {

// "<html><body>" and then "<p>Row 0000000 <a href=\"/r/0000000\">next</a> xx...</p>"
// paragraphs, one to a line or all on one line, cut to exactly `bytes`.
inline std::string RowsPage(std::size_t bytes, bool oneLine) {
    std::string page = "<html><body>";
    page.reserve(bytes + 64);
    char unit[80];
    for (int row = 0; page.size() < bytes; ++row) {
        const int n = std::snprintf(unit, sizeof unit, "<p>Row %07d <a href=\"/r/%07d\">next</a> ", row, row);
        std::string text(unit, static_cast<std::size_t>(n));
        text.resize(59, 'x');
        text += "</p>";
        text += oneLine ? ' ' : '\n';
        page += text;
    }
    page.resize(bytes);
    return page;
}

}  // namespace bvtest
