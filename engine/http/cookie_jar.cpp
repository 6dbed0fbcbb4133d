#include "engine/http/cookie_jar.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/string_routines.h"
#include "platform/text_lines.h"

namespace {

// The jar's lines; line breaks of any kind end a line, empty lines are none.
std::vector<std::string_view> JarLines(std::string_view jar) {
    return SplitLines(jar, TLineEnds::Any, TEmptyLines::Drop);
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

void MergeSetCookies(std::string& jar, const std::vector<std::string>& values) {
    for (const std::string& v : values) {
        // A value holding a line break would be split into lines by the next
        // merge; keep the one-by-one semantics exactly in that odd case.
        if (v.find_first_of("\r\n") != std::string::npos) {
            for (const std::string& value : values) MergeSetCookie(jar, value);
            return;
        }
    }

    // The jar as a list of entries with tombstones, an index of the live
    // lines by text (for "already there") and by cookie name (for removal).
    struct TEntry {
        std::string_view text;
        bool live = true;
    };
    std::vector<TEntry> entries;
    std::unordered_map<std::string_view, int> liveByText;
    std::unordered_map<std::string_view, std::vector<std::size_t>> liveByName;
    const std::string original = jar;
    auto add = [&](std::string_view text) {
        liveByName[CookieName(text)].push_back(entries.size());
        ++liveByText[text];
        entries.push_back({text, true});
    };
    for (const std::string_view line : JarLines(original)) add(line);

    bool changed = false;
    for (const std::string& value : values) {
        const auto same = liveByText.find(value);
        if (same != liveByText.end() && same->second > 0) continue;
        changed = true;
        // Each merge rebuilds the jar from its non-empty lines: an empty value
        // appended earlier is gone again.
        if (!entries.empty() && entries.back().live && entries.back().text.empty()) {
            entries.back().live = false;
            --liveByText[entries.back().text];
        }
        auto byName = liveByName.find(CookieName(value));
        if (byName != liveByName.end()) {
            for (const std::size_t i : byName->second) {
                if (!entries[i].live) continue;
                entries[i].live = false;
                --liveByText[entries[i].text];
            }
            byName->second.clear();
        }
        add(value);
    }
    if (!changed) return;

    std::string merged;
    bool first = true;
    for (const TEntry& e : entries) {
        if (!e.live) continue;
        if (!first) merged += CRLF;
        merged += e.text;
        first = false;
    }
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
