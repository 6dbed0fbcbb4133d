#include "engine/http/response_headers.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/http/cookie_jar.h"
#include "engine/http/idn_encoding.h"
#include "foundation/developer_log.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"

namespace {

// Lines ended by CR, LF or CRLF; runs of line breaks count as one, so no line
// is empty.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    // A plain scan: find_first_of with a set calls memchr once per character.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        if (i > start) lines.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// s equals lower, a text in ASCII lower case, without regard to ASCII case.
bool EqualsLowerNoCase(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (AsciiLower(s[i]) != lower[i]) return false;
    return true;
}

// prefix in ASCII lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsLowerNoCase(s.substr(0, prefix.size()), prefix);
}

void AddReportLine(std::string& report, std::string_view prefix, std::string_view line) {
    if (!report.empty()) report += CRLF;
    report += prefix;
    report += line;
}

// The Refresh delay counts when the digits before "url=" form a number of at
// most 1 (no digits at all count as 0). A number too long for any integer is
// a long delay, not 0.
bool IsShortRefreshDelay(std::string_view beforeUrl) {
    std::string digits = KeepDigits(beforeUrl);
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    digits = firstNonZero == std::string::npos ? std::string() : digits.substr(firstNonZero);
    return digits.empty() || digits == "1";
}

void WalkHeaderLines(TParsedResponseHeaders& r, std::string& location,
                     std::string& refreshTarget, bool useWinInetCookies) {
    std::vector<std::string> setCookies;
    for (const std::string_view line : SplitLines(r.responseHeaders)) {
        AddReportLine(r.report, "hdr> ", line);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon + 1);
        const std::string_view rest = line.substr(colon + 1);
        const std::string_view value = TrimView(rest);
        if (EqualsLowerNoCase(name, "set-cookie:")) {
            if (!useWinInetCookies) setCookies.emplace_back(value);
            AddReportLine(r.report, "cookie> ", value);
        } else if (EqualsLowerNoCase(name, "location:")) {
            location = value;
        } else if (EqualsLowerNoCase(name, "content-encoding:")) {
            r.contentEncoding = value;
        } else if (EqualsLowerNoCase(name, "refresh:")) {
            const int q = PosText("url=", rest);
            if (q > 0 && IsShortRefreshDelay(rest.substr(0, static_cast<std::size_t>(q - 1)))) {
                refreshTarget = StripQuotes(TrimText(rest.substr(static_cast<std::size_t>(q - 1) + 4)));
            }
        }
    }
    MergeSetCookies(r.cookies, setCookies);
}

}  // namespace

TParsedResponseHeaders ParseResponseHeaders(std::string_view rawResponseHeaders,
                                            std::string_view rawRequestHeaders,
                                            std::string_view statusCodeText,
                                            std::string_view url, std::string_view cookies,
                                            bool useWinInetCookies) {
    TParsedResponseHeaders r;
    r.cookies = std::string(cookies);
    try {
        r.responseHeaders =
            TrimText(TrimText(rawResponseHeaders) + std::string(CRLF) + std::string(rawRequestHeaders));
        std::string location;
        std::string refreshTarget;
        WalkHeaderLines(r, location, refreshTarget, useWinInetCookies);

        if (location.empty() && !refreshTarget.empty()) location = refreshTarget;
        if (!location.empty()) {
            const std::string target = ResolveLocation(url, location);
            if (!target.empty() && target != url) {
                r.relocation = target;
                r.redirected = true;
                AddReportLine(r.report, "Relocation: ", target);
            }
        }
        r.report += CRLF;
        r.report += "Statuscode: " + std::string(statusCodeText);
        r.statusCode = DigitsToIntDef(KeepDigits(statusCodeText), 0);
    } catch (const std::exception& e) {
        DebugLogException(e, "ParseResponseHeaders");
    }
    return r;
}

std::string ResolveLocation(std::string_view pageUrl, std::string_view location) {
    const RCrackUrl page = CrackUrl(pageUrl);
    const std::string loc(location);
    std::string absolute;
    if (StartsWithNoCase(loc, "http://") || StartsWithNoCase(loc, "https://")) {
        absolute = NormalizeUrl(loc);
    } else if (loc.starts_with("//")) {
        absolute = NormalizeUrl(page.sScheme + "://" + RemoveLeadingSlashes(loc));
    } else if (loc.starts_with("/")) {
        absolute = NormalizeUrl(page.sScheme + "://" + page.sHostPort + loc);
    } else if (loc.starts_with("../")) {
        std::string dir = page.sPath;
        if (!dir.empty() && dir.back() != '/') {
            const std::size_t slash = dir.rfind('/');
            dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
        }
        absolute = NormalizeUrl(page.sScheme + "://" + IncludeTrailingSlash(page.sHostPort) + dir + loc);
    } else {
        // A bare host name, as some servers send for their own home page.
        if (AsciiLowerCase(loc) == AsciiLowerCase(page.sHost)) return {};
        std::string dir = ExtractUrlDir(page.sPath);
        if (!dir.empty() && dir.back() != '/') dir += '/';
        absolute = NormalizeUrl(page.sScheme + "://" + IncludeTrailingSlash(page.sHostPort) + dir + loc);
    }
    return IdnEncodeUrl(absolute);
}

std::string GetHeaderValue(std::string_view headerText, std::string_view name) {
    const std::vector<std::string_view> lines = SplitLines(headerText);
    const std::string wanted = AsciiLowerCase(name);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string_view line = TrimView(*it);
        if (StartsWithNoCase(line, "hdr>") || StartsWithNoCase(line, "cmd>")) line = TrimView(line.substr(4));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (EqualsLowerNoCase(TrimView(line.substr(0, colon)), wanted)) return TrimText(line.substr(colon + 1));
    }
    return {};
}
