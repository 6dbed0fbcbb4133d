#include "foundation/url_resolve.h"

#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_parts.h"
#include "foundation/url_paths.h"

#include <array>

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// Text up to its first "?" and then up to its first "#".
std::string_view CutQueryAndAnchor(std::string_view s) {
    s = s.substr(0, s.find('?'));
    return s.substr(0, s.find('#'));
}

constexpr std::array<std::string_view, 13> kAbsolutePrefixes = {
    "GOPHER://", "TELNET://", "HTTPS://", "HTTP://", "FILE://", "NEWS://", "MAILTO:",
    "TEL:",      "ED2K://",   "STEAM:",   "MAGNET:", "FTP://",  "FTPS://"};

// A scheme name ("a".."z", "0".."9", "-", possibly none) directly followed by "://".
bool HasSchemeNamePrefix(std::string_view link) {
    std::size_t i = 0;
    while (i < link.size()) {
        const char l = AsciiLowerChar(link[i]);
        if (!((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9') || l == '-')) break;
        ++i;
    }
    return StartsWith(link.substr(i), "://");
}

bool IsSlash(char c) { return c == '/' || c == '\\'; }

// The schemes whose URLs a browser reads as host and path also without "//"
// after the ":".
bool IsHierarchicalScheme(std::string_view scheme) {
    for (const std::string_view s : {"http", "https", "ftp", "file"})
        if (AsciiSameText(scheme, s)) return true;
    return false;
}

// A file URL's host part, which CrackUrl gives without the slashes before it.
// Drive forms ("C:") keep "file://"; any other host part is a folder of this
// machine's root and is written after "file:///", where "localhost" is dropped.
std::string FileUrlPrefix(std::string_view scheme, std::string_view hostPort) {
    if (hostPort.find(':') != std::string_view::npos)
        return std::string(scheme) + "://" + IncludeTrailingSlash(hostPort);
    std::string prefix = std::string(scheme) + ":///";
    if (!hostPort.empty() && AsciiLowerCase(hostPort) != "localhost") prefix += IncludeTrailingSlash(hostPort);
    return prefix;
}

// A file URL of this machine: the host part that CrackUrl gives (without the
// slashes before it) holds no drive ":" and is really the first folder, or the
// file, of a path from the root.
bool IsRootedFileUrl(const RCrackUrl& parts) {
    return AsciiLowerCase(parts.sScheme) == "file" && parts.sHostPort.find(':') == std::string::npos;
}

// The path from the root of such a URL, without its leading "/": the text after
// the slashes behind "://" and after a "localhost" host. Unlike CrackUrl's host
// part and path it tells the file "file:///a.htm" from the folder "file:///a.htm/".
std::string RootedFilePath(std::string_view url) {
    const auto skipSlashes = [](std::string_view& s) {
        while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    };
    std::string_view rest = url.substr(url.find("://") + 3);
    skipSlashes(rest);
    constexpr std::string_view kLocalhost = "LOCALHOST";
    if (AsciiStartsText(rest, kLocalhost) &&
        (rest.size() == kLocalhost.size() || rest[kLocalhost.size()] == '/' || rest[kLocalhost.size()] == '?')) {
        rest.remove_prefix(kLocalhost.size());
        skipSlashes(rest);
    }
    return std::string(rest);
}

// The parts of a page or base URL that its links are joined to. A file URL of
// this machine gets its whole path from the root as the path, under the host
// "localhost" (written as "file:///"), so that a page in the root folder has
// the root as its folder and ".." can climb up to it.
RCrackUrl CrackBaseUrl(std::string_view url) {
    RCrackUrl parts = CrackUrl(url);
    if (IsRootedFileUrl(parts)) {
        parts.sPath = RootedFilePath(url);
        parts.sHostPort = "localhost";
    }
    return parts;
}

// The "." and ".." segments of a path taken out: each "/../" with the segment
// before it (again and again, so ".." may climb over segments that a removal
// has joined), then every leading "./", then every "/./" down to "/"; the result
// starts with "/" and never with "/../". Each rule fires where its first
// occurrence is completed while the path is copied: the copy so far holds no
// occurrence, and a removal can only complete a new one at its end, so the
// first occurrence is always found there and the work is linear.
std::string RemoveDotSegments(std::string_view path) {
    std::string up;
    up.reserve(path.size());
    for (const char c : path) {
        up.push_back(c);
        if (up.size() < 4 || up.compare(up.size() - 4, 4, "/../") != 0) continue;
        const std::size_t i = up.size() - 4;
        const std::size_t j = i == 0 ? std::string::npos : up.rfind('/', i - 1);
        up.resize(j == std::string::npos ? 0 : j + 1);
    }

    std::string_view rest = up;
    // All of them, or a second pass would take the next one.
    while (StartsWith(rest, "./")) rest.remove_prefix(2);
    std::string out;
    out.reserve(rest.size() + 1);
    for (const char c : rest) {
        out.push_back(c);
        if (out.size() >= 3 && out.compare(out.size() - 3, 3, "/./") == 0) out.resize(out.size() - 2);
    }
    if (out.empty() || out[0] != '/') out.insert(0, "/");
    std::size_t k = 0;
    while (out.compare(k, 4, "/../") == 0) k += 3;
    out.erase(0, k);
    return out;
}

}  // namespace

std::string BuildAbsoluteUrl(std::string_view linkIn, std::string_view scheme, std::string_view hostPort,
                             std::string_view baseDirIn) {
    std::string link = ReplaceChar(linkIn, '\\', '/');
    std::string baseDir = ReplaceChar(baseDirIn, '\\', '/');
    const bool queryOrAnchor = !link.empty() && (link[0] == '?' || link[0] == '#');
    // A link that begins with a scheme of its own is absolute whatever the
    // scheme ("about:blank", "sms:1", "x-app:open"), and so is a "//" link
    // once the page's scheme stands before it. Told before "./" goes:
    // "./about:blank" and "./mailto:a" are relative paths.
    bool absolute = !LinkScheme(link).empty();
    if (StartsWith(link, "//")) link = std::string(scheme) + ":" + link;
    for (const std::string_view prefix : kAbsolutePrefixes)
        if (AsciiStartsText(link, prefix)) absolute = true;

    if (StartsWith(link, "./")) link.erase(0, 2);
    if (link.empty()) link = "/";
    if (hostPort.empty() || absolute) return link;

    if (!queryOrAnchor) baseDir = IncludeTrailingSlash(baseDir);

    if (AsciiLowerCase(scheme) == "file") {
        if (baseDir == "/") baseDir.clear();
        // A query or anchor belongs to the page itself, never to a folder of
        // that name: it is joined without a "/" in between.
        std::string url = FileUrlPrefix(scheme, hostPort) + baseDir;
        if (!queryOrAnchor && !url.ends_with(":///")) url = IncludeTrailingSlash(url);
        return url + link;
    }

    std::string url = std::string(scheme) + "://" + IncludeTrailingSlash(hostPort);
    if (StartsWith(link, "/")) return url + link.substr(1);
    if (StartsWith(baseDir, "/")) baseDir.erase(0, 1);
    return url + baseDir + link;
}

std::string MakeAbsoluteUrl(std::string_view baseHrefIn, std::string_view pageUrlIn, std::string_view linkIn) {
    if (IsFileUrl(linkIn) || IsDrivePath(linkIn) || IsHttpUrl(linkIn) || IsFtpUrl(linkIn) ||
        AsciiStartsText(linkIn, "DATA:IMAGE") ||
        (linkIn.find("://") != std::string_view::npos && HasSchemeNamePrefix(linkIn)))
        return std::string(linkIn);
    // A base that names no folder ("about:blank") has none to join links to.
    if (IsOpaqueUrl(baseHrefIn)) baseHrefIn = {};
    if (const std::string_view scheme = LinkScheme(linkIn); !scheme.empty()) {
        // Any scheme but those of hosts and paths makes the link absolute:
        // "about:blank", "sms:1", "magnet:?xt=..." are never paths.
        if (!IsHierarchicalScheme(scheme)) return std::string(linkIn);
        std::string_view rest = linkIn.substr(scheme.size() + 1);
        if (!(rest.size() >= 2 && IsSlash(rest[0]) && IsSlash(rest[1]))) {
            // Without "//" a browser reads the link against a base of the
            // same scheme as relative ("http:/x/", "http:x"), and against
            // any other as naming the host ("https:x" is https://x/; the
            // text of a file URL is its path from the root).
            const std::string_view base = baseHrefIn.empty() || baseHrefIn == "/" ? pageUrlIn : baseHrefIn;
            if (AsciiSameText(CrackUrl(base).sScheme, scheme)) {
                if (rest.empty()) return NormalizeUrl(base.substr(0, base.find('#')));
                // The rest is a path even where it looks like a scheme.
                if (!LinkScheme(rest).empty()) return MakeAbsoluteUrl(baseHrefIn, pageUrlIn, "./" + std::string(rest));
                return MakeAbsoluteUrl(baseHrefIn, pageUrlIn, rest);
            }
            while (!rest.empty() && IsSlash(rest.front())) rest.remove_prefix(1);
            const bool file = AsciiSameText(scheme, "file");
            return std::string(scheme) + (file ? ":///" : "://") + std::string(rest);
        }
    }

    std::string baseHref = ReplaceChar(baseHrefIn, '\\', '/');
    std::string pageUrl = ReplaceChar(pageUrlIn, '\\', '/');
    const std::string link = ReplaceChar(linkIn, '\\', '/');
    const bool queryOrAnchor = !link.empty() && (link[0] == '?' || link[0] == '#');
    const bool anchor = !link.empty() && link[0] == '#';

    RCrackUrl parts;
    if (!baseHref.empty()) {
        baseHref = std::string(CutQueryAndAnchor(baseHref));
        if (baseHref == "/") {
            parts = CrackBaseUrl(pageUrl);
            parts.sPath.clear();
        } else {
            parts = CrackBaseUrl(baseHref);
        }
    } else {
        pageUrl = std::string(CutQueryAndAnchor(pageUrl));
        parts = CrackBaseUrl(pageUrl);
    }

    std::string baseDir = parts.sPath;
    if (parts.sPath.size() > 1 && parts.sPath.back() != '/' && !queryOrAnchor) baseDir = ExtractUrlDir(parts.sPath);

    const std::string absolute = BuildAbsoluteUrl(link, parts.sScheme, parts.sHostPort, baseDir);
    if (anchor && pageUrl + link == absolute) return link;
    return NormalizeUrl(absolute);
}

std::string ResolveLinkUrl(std::string_view baseHref, std::string_view pageUrl, std::string_view link) {
    if (!baseHref.empty() && !IsHttpUrl(baseHref) && !IsLocalFileUrl(baseHref)) {
        const std::string base = MakeAbsoluteUrl("", pageUrl, baseHref);
        return MakeAbsoluteUrl(base, pageUrl, link);
    }
    return MakeAbsoluteUrl(baseHref, pageUrl, link);
}

namespace {

// NormalizeUrl; `again` passes more are allowed where the form written is
// read differently the next time.
std::string NormalizeUrlPass(std::string_view url, int again) {
    if (url.empty() || url[0] == '/' || AsciiStartsText(url, "MAILTO:") || AsciiStartsText(url, "TEL:") ||
        IsOpaqueUrl(url))
        return std::string(url);

    const RCrackUrl parts = CrackUrl(url);
    const std::string scheme = AsciiLowerCase(parts.sScheme);
    // A file URL is written without them.
    const bool credentials = !parts.sUser.empty() && !parts.sPassword.empty() && scheme != "file";
    std::string_view hostPort = parts.sHostPort;
    // Only the first "@" ended a user part that is dropped: the rest of it
    // goes too, or the next pass would drop it.
    if (const std::size_t at = hostPort.rfind('@'); !credentials && at != std::string_view::npos)
        hostPort.remove_prefix(at + 1);
    // Without a host there are no parts to rebuild: written after "://" the
    // path would be read as the host by the next pass.
    if (hostPort.empty() && scheme != "file") return std::string(url);

    // A file URL of this machine is one path from the root, so ".." may climb
    // over its first folder.
    const bool rootedFile = IsRootedFileUrl(parts);
    std::string path = rootedFile ? RootedFilePath(url) : parts.sPath;
    std::string query;
    if (const std::size_t q = path.find('?'); q != std::string::npos) {
        query = path.substr(q);
        path.erase(q);
    }

    path = RemoveDotSegments(path);

    std::size_t firstKept = 0;
    while (firstKept < path.size() && path[firstKept] == '/') ++firstKept;

    std::string result;
    if (scheme == "file") {
        result = FileUrlPrefix(scheme, rootedFile ? std::string_view() : hostPort);
    } else {
        result = scheme + "://";
        if (credentials) result += parts.sUser + ":" + parts.sPassword + "@";
        result += IncludeTrailingSlash(hostPort);
    }
    result.append(path, firstKept).append(query);

    const bool localForm = AsciiStartsText(result, "FILE:") ||
                           (result.size() >= 3 && result[1] == ':' && (result[2] == '\\' || result[2] == '/'));
    if (localForm)
        result = StrReplaceAll(result, "%20", " ", false);
    else if (result.find(' ') != std::string::npos)
        result = StrReplaceAll(result, " ", "%20", false);
    // A path from the root whose first folder, once ".." climbed over the
    // ones before it, holds ":" or "@" is read as a drive or a user the next
    // time: that reading gives the one form.
    if (rootedFile && again > 0) {
        const std::string_view first = std::string_view(path).substr(firstKept, path.find('/', firstKept) - firstKept);
        if (first.find_first_of(":@") != std::string_view::npos) return NormalizeUrlPass(result, again - 1);
    }
    return result;
}

}  // namespace

std::string NormalizeUrl(std::string_view url) {
    // Each pass may read what the one before wrote differently (a user part
    // or a drive in the first folder of a path from the root); the one form
    // is where a pass changes nothing more. Every such pass drops text, so
    // a few suffice for any address; the bound only keeps the loop finite.
    std::string normal = NormalizeUrlPass(url, 2);
    for (int pass = 0; pass < 16; ++pass) {
        std::string next = NormalizeUrlPass(normal, 2);
        if (next == normal) break;
        normal = std::move(next);
    }
    return normal;
}
