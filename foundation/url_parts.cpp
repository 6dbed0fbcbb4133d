/*
 * CrackUrl cuts a URL from left to right with views into the caller's text: scheme, slashes,
 * authority, then path. The authority is split again into user part, host and port, and the host
 * goes to GetRegisteredDomain. The scheme tests read only the text before "://", while LinkScheme
 * needs just a ":" and checks the characters of the name, so the two can disagree about the same
 * text. The path tests look at the first characters and do not ask the file system.
 */
#include "foundation/url_parts.h"

#include "foundation/string_routines.h"
#include "platform/ascii_case.h"

#include <cctype>

namespace {

// The text before the first "://" (what CrackUrl gives as sScheme).
std::string_view SchemeOf(std::string_view url) {
    const std::size_t p = url.find("://");
    return p == std::string_view::npos ? std::string_view() : url.substr(0, p);
}

std::string_view SkipSlashes(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == '/') ++i;
    return s.substr(i);
}

}  // namespace

RCrackUrl CrackUrl(std::string_view url) {
    RCrackUrl r;
    r.bValid = true;
    // Copying the parts can fail for lack of memory. The caller then gets the parts filled so far
    // with bValid false instead of an exception.
    try {
        std::string_view rest = url;
        const std::size_t p = rest.find("://");
        if (p != std::string_view::npos) {
            r.sScheme.assign(rest.substr(0, p));
            rest.remove_prefix(p + 3);
        } else {
            // Without a scheme the first two characters go all the same.
            rest.remove_prefix(rest.size() < 2 ? rest.size() : 2);
        }
        rest = SkipSlashes(rest);

        std::size_t end = rest.find('/');
        const std::size_t q = rest.find('?');
        if (q != std::string_view::npos && (end == std::string_view::npos || q < end)) end = q;
        std::string_view authority = rest;
        if (end != std::string_view::npos) {
            authority = rest.substr(0, end);
            r.sPath.assign(SkipSlashes(rest.substr(end)));
        }

        std::string_view hostPort = authority;
        // The first "@" ends the user part; a later one stays in the host part, so "u@v@h" gives
        // the user "u" and sHostPort "v@h".
        const std::size_t at = authority.find('@');
        if (at != std::string_view::npos) {
            const std::string_view userPart = authority.substr(0, at);
            hostPort = authority.substr(at + 1);
            const std::size_t colon = userPart.find(':');
            if (colon != std::string_view::npos) {
                r.sUser.assign(userPart.substr(0, colon));
                r.sPassword.assign(userPart.substr(colon + 1));
            } else {
                r.sUser.assign(userPart);
            }
        }
        r.sHostPort.assign(hostPort);

        // No special case for bracketed IPv6 hosts: the last ":" is the port's.
        const std::size_t colon = hostPort.rfind(':');
        if (colon != std::string_view::npos) {
            r.sHost.assign(hostPort.substr(0, colon));
            r.sPort = KeepDigits(hostPort.substr(colon + 1));
        } else {
            r.sHost = r.sHostPort;
        }
        r.sDomain = GetRegisteredDomain(r.sHost);

        const std::string_view scheme = r.sScheme;
        const bool isFile = AsciiSameText(scheme, "FILE");
        if (!(isFile || AsciiSameText(scheme, "HTTP") || AsciiSameText(scheme, "HTTPS") ||
              AsciiSameText(scheme, "FTP") || AsciiSameText(scheme, "FTPS")))
            r.bValid = false;
        if (r.sHostPort.empty() && !isFile) r.bValid = false;
    } catch (...) {
        r.bValid = false;
    }
    return r;
}

std::string GetRegisteredDomain(std::string_view host) {
    const std::size_t last = host.rfind('.');
    if (last == std::string_view::npos) return std::string(host);
    const std::string_view lastLabel = host.substr(last + 1);
    // With the dot at position 0 there is nothing before it to search, and last - 1 would wrap
    // round to npos, making rfind search the whole host again. The same guard stands before the
    // search for the third label.
    const std::size_t prev = last == 0 ? std::string_view::npos : host.rfind('.', last - 1);
    const std::size_t secondFrom = prev == std::string_view::npos ? 0 : prev + 1;
    const std::string_view second = host.substr(secondFrom, last - secondFrom);

    std::string result;
    if (AsciiSameText(second, "com") || AsciiSameText(second, "co") || AsciiSameText(second, "gv") ||
        AsciiSameText(second, "gov") || AsciiSameText(second, "edu")) {
        std::string_view third;
        if (prev != std::string_view::npos) {
            const std::size_t prev2 = prev == 0 ? std::string_view::npos : host.rfind('.', prev - 1);
            const std::size_t thirdFrom = prev2 == std::string_view::npos ? 0 : prev2 + 1;
            third = host.substr(thirdFrom, prev - thirdFrom);
        }
        result.reserve(third.size() + second.size() + lastLabel.size() + 2);
        result.append(third).append(".");
    }
    result.append(second).append(".").append(lastLabel);
    return result;
}

bool IsHttpUrl(std::string_view url) {
    const std::string_view s = SchemeOf(url);
    return AsciiSameText(s, "HTTP") || AsciiSameText(s, "HTTPS");
}

bool IsFtpUrl(std::string_view url) {
    const std::string_view s = SchemeOf(url);
    return AsciiSameText(s, "FTP") || AsciiSameText(s, "FTPS");
}

bool IsFileUrl(std::string_view url) { return url.size() >= 7 && AsciiSameText(url.substr(0, 7), "FILE://"); }

// The first character is not checked, and only a backslash counts after the ":"; "C:/x" is no
// drive path here.
bool IsDrivePath(std::string_view path) { return path.size() >= 3 && path[1] == ':' && path[2] == '\\'; }

bool IsUncPath(std::string_view path) { return path.size() >= 2 && path[0] == '\\' && path[1] == '\\'; }

bool IsLocalFileUrl(std::string_view url) { return IsFileUrl(url) || IsDrivePath(url) || IsUncPath(url); }

bool IsPosixPath(std::string_view path) {
    // A second slash is refused because "//host/x" names a host; "/" alone is the root and is
    // accepted.
    return !path.empty() && path[0] == '/' && (path.size() == 1 || path[1] != '/');
}

std::string_view LinkScheme(std::string_view link) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (link.empty() || !isLetter(link[0])) return {};
    std::size_t i = 1;
    while (i < link.size() && (isLetter(link[i]) || (link[i] >= '0' && link[i] <= '9') || link[i] == '+' ||
                               link[i] == '-' || link[i] == '.'))
        ++i;
    // The scan can stop at the end of the text or at a character that no scheme holds, as in
    // "a/b:c"; neither gives a scheme. At least two characters are needed, which keeps drives out.
    if (i < 2 || i >= link.size() || link[i] != ':') return {};
    return link.substr(0, i);
}

bool IsOpaqueUrl(std::string_view url) {
    const std::string_view scheme = LinkScheme(url);
    // The start position cannot lie beyond the end, since LinkScheme found a ":" just before it.
    // With fewer than two characters left, as in "about:", compare sees a shorter text and the
    // result is true.
    return !scheme.empty() && url.compare(scheme.size() + 1, 2, "//") != 0;
}
