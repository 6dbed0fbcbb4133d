/*
 * Converts between local paths and file URLs and finds the folder and file name in a URL. Both
 * conversions tell three forms apart: a drive path, a path from this machine's root, and a path on
 * another host. The drive test comes before a text is treated as a root path, because "/C:/a" fits
 * both. UrlHasFileName uses UrlToFilePath to ask the file system about local files and judges
 * other URLs by their text alone.
 */
#include "foundation/url_paths.h"

#include "foundation/file_queries.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/text_encoding.h"
#include "foundation/url_coding.h"
#include "foundation/url_parts.h"

#include <array>

namespace {

bool IsSlash(char c) { return c == '/' || c == '\\'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:", "C:/..." or "C:\...": a drive letter at the front.
bool StartsWithDrive(std::string_view s) {
    // "C:" alone counts, but "C:x" does not, so a name that merely has a ":" in second place is no
    // drive.
    return s.size() >= 2 && IsAsciiLetter(s[0]) && s[1] == ':' && (s.size() == 2 || IsSlash(s[2]));
}

// The part of a file URL after "file://" names this machine's own file
// system: "/p" (three slashes) or "localhost/p". Gives the path from its
// first "/" on, or npos when the URL names another host.
std::size_t LocalPathStart(std::string_view afterScheme) {
    if (!afterScheme.empty() && afterScheme[0] == '/' && (afterScheme.size() == 1 || afterScheme[1] != '/')) return 0;
    // 9 is the index of the "/" in "localhost/", so the path keeps its leading slash.
    if (AsciiStartsText(afterScheme, "localhost/")) return 9;
    return std::string_view::npos;
}

std::string SkipLeadingSlashes(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsSlash(s[i])) ++i;
    return std::string(s.substr(i));
}

// Anchor and query removed, percent-decoded; UTF-8 with non-ASCII characters
// goes through the text conversion (which also drops a byte-order mark).
std::string DecodedFileUrl(std::string_view s) {
    // Anchor and query must go before decoding: a "%23" or "%3F" in a file name turns into "#" or
    // "?" and would otherwise be taken for the start of one.
    std::string r = UrlDecode(RemoveUrlQuery(RemoveUrlAnchor(s)));
    if (!IsPlainAscii(r) && IsValidUtf8(r)) r = AnyTextToUtf8(std::move(r));
    return r;
}

// Drive-letter forms: the Windows path with "\" delimiters.
std::string DrivePathFromUrl(std::string_view s) {
    std::string r = DecodedFileUrl(s);
    // The escapes are already decoded once, so these three find only what was escaped twice:
    // "%2520" became "%20" and now becomes a space.
    r = StrReplaceAll(r, "%20", " ", false);
    r = StrReplaceAll(r, "%23", "#", false);
    r = StrReplaceAll(r, "%26", "&", false);
    r = StrReplaceAll(r, "file://", "", true);
    r = SkipLeadingSlashes(r);
    r = ReplaceChar(r, '/', '\\');
    std::string out;
    out.reserve(r.size());
    for (const char c : r)
        if (!(c == '\\' && !out.empty() && out.back() == '\\')) out.push_back(c);
    return out;
}

// Entries must be lower case, since UrlHasFileName lowers the URL and the comparison is exact. The
// array size must match their number: a spare entry would be empty, and an empty extension matches
// every path.
constexpr std::array<std::string_view, 60> kFileExtensions = {
    ".htm",  ".html", ".shtml", ".shtm", ".stm",  ".jhtml", ".jhtm", ".ihtml", ".ihtm", ".phtml", ".phtm", ".xml",
    ".json", ".hts",  ".php",   ".php3", ".php4", ".mv",    ".pl",   ".cgi",   ".asp",  ".aspx",  ".gsp",  ".jsp",
    ".cfm",  ".tpl",  ".htt",   ".txt",  ".dat",  ".sht",   ".swf",  ".css",   ".zip",  ".gz",    ".7zip", ".7z",
    ".rar",  ".exe",  ".ace",   ".tz",   ".gif",  ".jpg",   ".jpeg", ".svg",   ".pdf",  ".doc",   ".docx", ".xls",
    ".xlsx", ".mp3",  ".mid",   ".mpg",  ".mpeg", ".dll",   ".chm",  ".hlp",   ".rtf",  ".avi",   ".ppt",  ".pptx"};

}  // namespace

std::string MakeFileUrl(std::string_view s) {
    if (IsPosixPath(s)) return "file://" + std::string(s);
    std::string r(s);
    if (AsciiStartsText(r, "file:")) {
        // A view into s, not r, so it stays valid when r gets a new value below.
        const std::string_view afterScheme = std::string_view(s).substr(5);
        // file:///p and file://localhost/p: a path of this machine.
        if (afterScheme.size() >= 2 && afterScheme.compare(0, 2, "//") == 0) {
            const std::size_t local = LocalPathStart(afterScheme.substr(2));
            if (local != std::string_view::npos) {
                const std::string rest = SkipLeadingSlashes(afterScheme.substr(2 + local));
                if (!StartsWithDrive(rest)) return ReplaceChar("file:///" + rest, '\\', '/');
            }
        }
        r = SkipLeadingSlashes(afterScheme);
        if (r.find(':') == std::string::npos) r = "\\\\" + r;  // a server path
    }
    if ((r.size() >= 3 && r[1] == ':' && IsSlash(r[2])) || IsUncPath(r)) r = "file://" + r;
    if (AsciiStartsText(r, "file://")) r = ReplaceChar(r, '\\', '/');
    return r;
}

std::string UrlToFilePath(std::string_view s) {
    if (IsFileUrl(s)) {
        const std::string_view afterScheme = s.substr(7);
        // Must come before LocalPathStart, which would take "/C:/a" for a path from the root.
        if (StartsWithDrive(SkipLeadingSlashes(afterScheme))) return DrivePathFromUrl(s);
        const std::size_t local = LocalPathStart(afterScheme);
        if (local == std::string_view::npos) return std::string(s);  // another host
        const std::string path = DecodedFileUrl(afterScheme.substr(local));
        std::string out;
        out.reserve(path.size() + 1);
        // The slash put in first absorbs the path's own leading one, and the loop drops every
        // slash that follows another, including one decoded from "%2F".
        out.push_back('/');
        for (const char c : path)
            if (!(c == '/' && out.back() == '/')) out.push_back(c);
        return out;
    }
    if (s.size() >= 3 && s[1] == ':' && IsSlash(s[2])) return DrivePathFromUrl(s);
    return std::string(s);
}

bool UrlEndsWithExt(std::string_view path, std::string_view ext) {
    if (path.size() < ext.size()) return false;
    if (path.substr(path.size() - ext.size()) == ext) return true;
    // Finds an extension in front of a query, as in "a.php?x=1", which the test at the end of the
    // text misses.
    std::string withQuery(ext);
    withQuery.push_back('?');
    return path.find(withQuery) != std::string_view::npos;
}

bool UrlHasFileName(std::string_view url) {
    if (url.empty() || url.back() == '/') return false;
    // Anything that is not an existing directory counts as a file, so the answer for a local path
    // can change with the disk.
    if (IsFileUrl(url) || IsDrivePath(url) || IsPosixPath(url)) return !MyDirectoryExists(UrlToFilePath(url));
    std::string path = CrackUrl(AsciiLowerCase(url)).sPath;
    if (path.empty() || path == "/") return false;
    for (const std::string_view ext : kFileExtensions)
        if (UrlEndsWithExt(path, ext)) return true;
    // With no known extension, a dot in the last segment decides, but not as its first character:
    // "a/b.xyz" names a file, "a/.xyz" does not.
    if (path.find('.') == std::string::npos) return false;
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    const std::size_t dot = path.find('.');
    return dot != std::string::npos && dot > 0;
}

std::string ExtractUrlDir(std::string_view s) {
    const std::size_t slash = s.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(s.substr(0, slash + 1));
}

std::string ExtractUrlFileName(std::string_view s) {
    std::string r = RemoveUrlAnchor(s);
    // The query goes before the last "/" is looked for, as it may hold slashes itself:
    // "p/a.htm?u=/b" gives "a.htm", not "b".
    const std::size_t q = r.find('?');
    if (q != std::string::npos) r.erase(q);
    const std::size_t slash = r.rfind('/');
    if (slash != std::string::npos) r.erase(0, slash + 1);
    const std::size_t dot = r.find('.');
    if (dot == std::string::npos) return {};
    const std::size_t amp = r.find('&');
    // Cuts parameters joined without a "?": "a.htm&x=1" gives "a.htm". The "&" must follow at
    // least one character of the extension, so "a&b.htm" stays whole.
    if (amp != std::string::npos && amp > dot + 1) r.erase(amp);
    return r;
}
