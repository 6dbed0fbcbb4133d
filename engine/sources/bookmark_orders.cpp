#include "engine/sources/bookmark_orders.h"

#include "engine/sources/bookmark_list.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"

namespace {

unsigned char FoldAscii(char c) { return static_cast<unsigned char>(AsciiLowerChar(c)); }

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// StripWww's rule; without ignoreCase for a text whose ASCII letters are
// already lower case.
std::string StripWwwFinding(std::string_view url, bool ignoreCase) {
    if (url.find("//") != std::string_view::npos) return StrReplaceAll(url, "//www.", "//", ignoreCase);
    return StrReplaceAll(url, "www.", "", ignoreCase);
}

std::string NormalisedForDuplicates(std::string_view url) {
    return IncludeTrailingSlash(RemoveUrlAnchor(LowerCaseUtf8(StripWww(url))));
}

// The sort keys: with ASCII letters in lower case, byte order is the order
// of CompareTextAscii.
std::string ErrorsFirstSortKey(const TBookmark& bookmark) { return AsciiLowerCase(ErrorsFirstKey(bookmark)); }

std::string FolderSortKey(const TBookmark& bookmark) { return AsciiLowerCase(bookmark.Folder); }

// Lower case first spares the search its own lower-case copy.
std::string UrlSortKey(const TBookmark& bookmark) { return StripWwwFinding(AsciiLowerCase(bookmark.Url()), false); }

}  // namespace

int CompareTextAscii(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = FoldAscii(a[i]);
        const unsigned char y = FoldAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool HasWarningStatus(const TBookmark& bookmark) {
    const std::string& text = bookmark.StatusText;
    return !text.empty() && text != "OK" && text != "excluded" && !EndsWith(text, ", OK");
}

std::string ErrorsFirstKey(const TBookmark& bookmark) {
    std::string key;
    if (!bookmark.StatusCode.empty()) key = "9";
    else if (HasWarningStatus(bookmark)) key = "8";
    else if (bookmark.StatusText == "OK") key = "0";
    else key = "1";
    const std::string padded = "0000000000" + bookmark.StatusCode;
    key += padded.substr(padded.size() - 10);
    key += bookmark.StatusText == "OK" ? std::string("~~~~~~~~~~") : bookmark.StatusText;
    key += '\t';
    key += bookmark.Name;
    key += '\t';
    key += bookmark.Url();
    return key;
}

constexpr TBookmarkOrder CompareBookmarksErrorsFirst{&ErrorsFirstSortKey, true};
constexpr TBookmarkOrder CompareBookmarksByFolder{&FolderSortKey, false};
constexpr TBookmarkOrder CompareBookmarksByUrl{&UrlSortKey, false};

std::string StripWww(std::string_view url) { return StripWwwFinding(url, true); }

bool SameNormalisedUrl(std::string_view a, std::string_view b) {
    return NormalisedForDuplicates(a) == NormalisedForDuplicates(b);
}
