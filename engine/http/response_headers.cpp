/*
 * Turns the raw header text of one exchange into a result record, and resolves redirect targets
 * against the page that sent them. The main parse joins both header blocks, walks them line by
 * line into the record and two local candidates, a Location and a short Refresh, then resolves the
 * one that wins. Its steps share the record, so the report grows in the order they run. The header
 * lookup is separate and can read such a report back.
 */
#include "engine/http/response_headers.h"

#include <exception>
#include <vector>

#include "engine/http/cookie_jar.h"
#include "engine/http/idn_encoding.h"
#include "foundation/developer_log.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"
#include "platform/ascii_case.h"
#include "platform/text_lines.h"

namespace {

void AddReportLine(std::string& report, std::string_view prefix, std::string_view line) {
    // The CRLF goes before a line, not after it, so a report built here neither starts nor ends
    // with one.
    if (!report.empty()) report += CRLF;
    report += prefix;
    report += line;
}

// The Refresh delay counts when the digits before "url=" form a number of at
// most 1 (no digits at all count as 0). A number too long for any integer is
// a long delay, not 0.
bool IsShortRefreshDelay(std::string_view beforeUrl) {
    std::string digits = KeepDigits(beforeUrl);
    // Leading zeros are dropped as text, so length cannot overflow: "00" becomes empty and "01"
    // becomes "1", both short, while "10" stays "10" and is long.
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    digits = firstNonZero == std::string::npos ? std::string() : digits.substr(firstNonZero);
    return digits.empty() || digits == "1";
}

void WalkHeaderLines(TParsedResponseHeaders& r, std::string& location,
                     std::string& refreshTarget, bool useWinInetCookies) {
    std::vector<std::string> setCookies;
    for (const std::string_view line : SplitLines(r.responseHeaders, TLineEnds::Any, TEmptyLines::Drop)) {
        AddReportLine(r.report, "hdr> ", line);
        const std::size_t colon = line.find(':');
        // Lines without a colon, such as the status line "HTTP/1.1 200 OK", are reported but carry
        // no field.
        if (colon == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, colon + 1);
        const std::string_view rest = line.substr(colon + 1);
        const std::string_view value = TrimView(rest);
        if (AsciiSameText(name, "set-cookie:")) {
            // With WinInet cookies the jar is left alone, yet the cookie still shows in the
            // report.
            if (!useWinInetCookies) setCookies.emplace_back(value);
            AddReportLine(r.report, "cookie> ", value);
        } else if (AsciiSameText(name, "location:")) {
            // A later Location replaces an earlier one, even when its value is empty.
            location = value;
        } else if (AsciiSameText(name, "content-encoding:")) {
            r.contentEncoding = value;
        } else if (AsciiSameText(name, "refresh:")) {
            // The position counts from 1, with 0 for no match. In " 0; url=/a" it is 5: the first
            // 4 characters hold the delay, and the target starts at offset 4 + 4 = 8.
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
    // Set before the try, so a failure ahead of the merge still hands back the jar that came in.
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
            // A target equal to the requested URL, such as a page that refreshes itself, is no
            // redirect.
            if (!target.empty() && target != url) {
                r.relocation = target;
                r.redirected = true;
                AddReportLine(r.report, "Relocation: ", target);
            }
        }
        r.report += CRLF;
        r.report += "Statuscode: " + std::string(statusCodeText);
        // Comes last: an exception in an earlier step leaves the code at 0, while fields filled
        // before it are kept.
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
    if (AsciiStartsText(loc, "http://") || AsciiStartsText(loc, "https://")) {
        absolute = NormalizeUrl(loc);
    } else if (loc.starts_with("//")) {
        absolute = NormalizeUrl(page.sScheme + "://" + RemoveLeadingSlashes(loc));
    } else if (loc.starts_with("/")) {
        absolute = NormalizeUrl(page.sScheme + "://" + page.sHostPort + loc);
    } else if (loc.starts_with("../")) {
        std::string dir = page.sPath;
        if (!dir.empty() && dir.back() != '/') {
            const std::size_t slash = dir.rfind('/');
            // Cuts the file name but keeps the slash: "x/y/p.html" gives "x/y/". The "../" itself
            // stays in the text handed to NormalizeUrl.
            dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
        }
        absolute = NormalizeUrl(page.sScheme + "://" + IncludeTrailingSlash(page.sHostPort) + dir + loc);
    } else {
        // A bare host name, as some servers send for their own home page.
        if (AsciiLowerCase(loc) == AsciiLowerCase(page.sHost)) return {};
        std::string dir = ExtractUrlDir(page.sPath);
        // Keeps directory and file apart: "docs" and "a.html" give "docs/a.html". An empty
        // directory needs no slash, as the host part already ends with one.
        if (!dir.empty() && dir.back() != '/') dir += '/';
        absolute = NormalizeUrl(page.sScheme + "://" + IncludeTrailingSlash(page.sHostPort) + dir + loc);
    }
    return IdnEncodeUrl(absolute);
}

std::string GetHeaderValue(std::string_view headerText, std::string_view name) {
    const std::vector<std::string_view> lines = SplitLines(headerText, TLineEnds::Any, TEmptyLines::Drop);
    // Walks backwards, so the first match is the last such line; if its value is empty, earlier
    // lines are not tried.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string_view line = TrimView(*it);
        if (AsciiStartsText(line, "hdr>") || AsciiStartsText(line, "cmd>")) line = TrimView(line.substr(4));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (AsciiSameText(TrimView(line.substr(0, colon)), name)) return TrimText(line.substr(colon + 1));
    }
    return {};
}
