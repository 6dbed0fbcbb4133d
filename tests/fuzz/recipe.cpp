/*
 * Turns a recipe into bytes in two passes. BuildRecipe first cuts the text into command and
 * argument pairs, then Run interprets them in order and calls itself for the body of a repeat
 * block. Every step appends to the same output string, so a failure leaves what was built so far
 * in it. The first error ends the whole run: its reason is stored and false is handed up through
 * the nested calls.
 */
#include "recipe.h"

#include <cstddef>
#include <cstdlib>
#include <vector>

namespace bvfuzz {

namespace {

constexpr std::size_t kMaxRecipeOutput = std::size_t{256} * 1024 * 1024;

// Both views point into the text given to BuildRecipe, which must stay alive while Run works.
struct TLine {
    std::string_view command;
    std::string_view argument;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view s, std::string& out, std::string& error) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size()) {
            error = "a backslash ends the line";
            return false;
        }
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case '0':
                out += '\0';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x': {
                // A digit past the end of the line counts as -1, so "\x4" at the end fails here
                // instead of reading beyond the view.
                const int hi = i + 1 < s.size() ? HexValue(s[i + 1]) : -1;
                const int lo = i + 2 < s.size() ? HexValue(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                // "\x41" gives 4 * 16 + 1 = 65, an "A".
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + s[i];
                return false;
        }
    }
    return true;
}

// Runs lines[from, to) count times.
bool Run(const std::vector<TLine>& lines, std::size_t from, std::size_t to, std::string& out, std::string& error);

// The index of the "end" that closes the block opened at `open`, or lines.size().
std::size_t MatchingEnd(const std::vector<TLine>& lines, std::size_t open) {
    // For repeat, repeat, end, end opened at the first line, depth goes 1, 2, 1, 0 and the fourth
    // line is the match.
    int depth = 0;
    for (std::size_t i = open; i < lines.size(); ++i) {
        if (lines[i].command == "repeat") ++depth;
        if (lines[i].command == "end" && --depth == 0) return i;
    }
    return lines.size();
}

bool Run(const std::vector<TLine>& lines, std::size_t from, std::size_t to, std::string& out, std::string& error) {
    for (std::size_t i = from; i < to; ++i) {
        const TLine& line = lines[i];
        if (line.command == "text") {
            if (!Unescape(line.argument, out, error)) return false;
        } else if (line.command == "repeat") {
            char* endp = nullptr;
            const std::string count(line.argument);
            const unsigned long long n = std::strtoull(count.c_str(), &endp, 10);
            // The number must fill the argument: "12x" stops at the "x" and is refused.
            if (count.empty() || *endp != '\0') {
                error = "repeat needs a count";
                return false;
            }
            const std::size_t end = MatchingEnd(lines, i);
            if (end == lines.size()) {
                error = "repeat without end";
                return false;
            }
            for (unsigned long long k = 0; k < n; ++k) {
                if (!Run(lines, i + 1, end, out, error)) return false;
            }
            // Resumes after the block's "end", so an "end" that the loop does meet has no open
            // repeat.
            i = end;
        } else if (line.command == "end") {
            error = "end without repeat";
            return false;
        } else {
            error = "unknown command \"" + std::string(line.command) + "\"";
            return false;
        }
        // Checked after each line, also inside a block, so a nested repeat stops soon after
        // passing the limit.
        if (out.size() > kMaxRecipeOutput) {
            error = "the input grows beyond 256 MB";
            return false;
        }
    }
    return true;
}

}  // namespace

bool BuildRecipe(std::string_view recipe, std::string& out, std::string& error) {
    std::vector<TLine> lines;
    while (!recipe.empty()) {
        const std::size_t eol = recipe.find('\n');
        std::string_view line = recipe.substr(0, eol);
        // Without the npos case, eol + 1 would wrap to 0 and the last line would be read forever.
        recipe = eol == std::string_view::npos ? std::string_view() : recipe.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == '#') continue;
        // Only the first space separates; further ones belong to the argument, so a text line can
        // begin with blanks.
        const std::size_t blank = line.find(' ');
        TLine parsed;
        parsed.command = line.substr(0, blank);
        if (blank != std::string_view::npos) parsed.argument = line.substr(blank + 1);
        lines.push_back(parsed);
    }
    out.clear();
    return Run(lines, 0, lines.size(), out, error);
}

}  // namespace bvfuzz
