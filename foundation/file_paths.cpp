/*
 * Cuts and joins paths as plain byte strings with "/" as the only delimiter, without resolving
 * them. The helpers take views and return fresh strings that outlive the caller's buffer; only
 * ProgramDir hands out a reference, to a string kept in a static. MatchesWildcard works on a bare
 * name: MaskHasFile and ListFiles pass it directory entries without their folder.
 */
#include "foundation/file_paths.h"

#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "platform/command_line.h"

std::string MakePortablePath(std::string_view path) { return std::string(path); }

std::string ExpandPortablePath(std::string_view path) {
    // The size test leaves a bare "$:" unchanged.
    if (path.size() >= 3 && (path[0] == '$' || path[0] == ':') && path[1] == ':') {
        std::string_view rest = path.substr(2);
        if (!rest.empty() && rest.front() == '/') return std::string(rest);
        return "/" + std::string(rest);
    }
    return std::string(path);
}

std::string IncludeTrailingDelimiter(std::string_view s) {
    std::string r(s);
    if (r.empty() || r.back() != '/') r += '/';
    return r;
}

// A path made only of slashes, the root included, comes back as "".
std::string ExcludeTrailingDelimiters(std::string_view s) {
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return std::string(s);
}

std::string IncludeTrailingSlash(std::string_view s) { return IncludeTrailingDelimiter(s); }

std::string ExcludeTrailingSlashes(std::string_view s) { return ExcludeTrailingDelimiters(s); }

std::string RemoveLeadingSlashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    return std::string(s);
}

std::string FileNameWithoutExt(std::string_view path) {
    const auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A leading dot counts as well: ".profile" gives "", while "a.tar.gz" gives "a.tar".
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string ExtractFileExt(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot in a folder name is no extension: "/a.b/c" with ".txt" gives "/a.b/c.txt".
    const bool hasExt = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    std::string changed(hasExt ? path.substr(0, dot) : path);
    changed += ext;
    return changed;
}

const std::string& ProgramDir() {
    // Initialised once, even when several threads make the first call together.
    static const std::string dir = [] {
        const std::string path = ProgramPath();
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? std::string("/") : path.substr(0, slash + 1);
    }();
    return dir;
}

bool IsExtInList(std::string_view ext, std::string_view list) {
    if (ext.empty() || ext == "." || ext.front() != '.' || list.empty()) return false;
    // Every entry ends up between dots, so a plain search finds whole entries only: "htm, html"
    // becomes ".htm.html.", which holds ".htm." but not ".ht.".
    std::string entries = ".";
    for (char c : list) {
        if (c == ' ') continue;
        entries += (c == ',' || c == ';' || c == ':') ? '.' : c;
    }
    entries += '.';
    const std::string probe = AsciiLowerCase(ext) + ".";
    return AsciiLowerCase(entries).find(probe) != std::string::npos;
}

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

bool MatchesWildcard(std::string_view nameIn, std::string_view maskIn) {
    const std::string name = LowerCaseUtf8(TrimText(nameIn));
    std::string mask = LowerCaseUtf8(TrimText(maskIn));
    if (name.empty()) return false;
    if (mask.empty() || mask == "*" || mask == "*.*") return true;
    // Done before the stars are looked up: "read*.*" also matches "readme", which has no dot, and
    // "a*b*.*" stays within two stars.
    if (EndsWith(mask, "*.*")) mask = StrReplaceAll(mask, "*.*", "*", false);

    const auto first = mask.find('*');
    if (first == std::string::npos) return name == mask;
    const auto last = mask.rfind('*');
    const std::string_view m(mask);
    const std::string_view head = m.substr(0, first);
    const std::string_view tail = m.substr(last + 1);
    std::string_view rest(name);
    if (rest.substr(0, head.size()) != head) return false;
    // The head is cut off before the tail is tested, so the two cannot share characters: "ab*ba"
    // does not match "aba", where only "a" is left for "ba".
    rest.remove_prefix(head.size());
    if (!EndsWith(rest, tail)) return false;
    rest.remove_suffix(tail.size());
    if (first == last) return true;

    const std::string_view middle = m.substr(first + 1, last - first - 1);
    if (middle.find('*') != std::string_view::npos) return false;  // three or more
    // The middle must lie between head and tail: for "a*b*c", "axbyc" leaves "xby", which holds
    // "b". An empty middle, as in "**", is always found.
    return rest.find(middle) != std::string_view::npos;
}
