#include "engine/http/cookie_jar.h"

#include <vector>

#include "foundation/string_routines.h"

namespace {

// The jar's lines; line breaks of any kind end a line, empty lines are none.
std::vector<std::string_view> JarLines(std::string_view jar) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < jar.size()) {
        std::size_t end = jar.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = jar.size();
        if (end > start) lines.push_back(jar.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string_view CookieName(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

}  // namespace

void MergeSetCookie(std::string& jar, std::string_view value) {
    const std::vector<std::string_view> lines = JarLines(jar);
    for (const std::string_view line : lines) {
        // Only an identical line means "already there": a value that merely
        // occurs inside another cookie's line ("a=1" in "ba=1") is a new cookie.
        if (line == value) return;
    }
    const std::string_view name = CookieName(value);
    std::string merged;
    for (const std::string_view line : lines) {
        if (CookieName(line) == name) continue;
        merged += line;
        merged += CRLF;
    }
    merged += value;
    jar = std::move(merged);
}

std::string BuildCookieHeader(std::string_view jar) {
    std::string header;
    for (const std::string_view line : JarLines(jar)) {
        if (IsBlank(line)) continue;
        std::string_view pair;
        const std::size_t semicolon = line.find(';');
        if (semicolon != std::string_view::npos) {
            pair = line.substr(0, semicolon);
        } else if (line.find('=') != std::string_view::npos) {
            pair = line;
        } else {
            continue;
        }
        if (!header.empty()) header += "; ";
        header += pair;
    }
    return header;
}
