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

// Lowers the ASCII letters of the text from start on.
void LowerAsciiFrom(std::string& text, std::size_t start) {
    for (std::size_t i = start; i < text.size(); ++i) text[i] = AsciiLowerChar(text[i]);
}

// The sort keys: with ASCII letters in lower case, byte order is the order
// of CompareTextAscii.
void AppendErrorsFirstSortKey(const TBookmark& bookmark, std::string& key) {
    const std::size_t start = key.size();
    AppendErrorsFirstKey(bookmark, key);
    LowerAsciiFrom(key, start);
}

void AppendFolderSortKey(const TBookmark& bookmark, std::string& key) {
    const std::size_t start = key.size();
    key += bookmark.Folder;
    LowerAsciiFrom(key, start);
}

// StripWww's rule on the lower-case URL, which needs no search without
// case; the text is shortened where it stands.
void AppendUrlSortKey(const TBookmark& bookmark, std::string& key) {
    const std::size_t start = key.size();
    key += bookmark.Url();
    LowerAsciiFrom(key, start);
    const bool slashes = std::string_view(key).substr(start).find("//") != std::string_view::npos;
    const std::string_view pattern = slashes ? "//www." : "www.";
    // What stays of each match: the "//".
    const std::size_t kept = slashes ? 2 : 0;
    // Moves the text before each match (and the kept part) to its place;
    // the search goes on behind the match, where nothing was moved to.
    std::size_t written = start;
    std::size_t copied = start;
    const auto move = [&key, &written, &copied](std::size_t end) {
        std::char_traits<char>::move(key.data() + written, key.data() + copied, end - copied);
        written += end - copied;
    };
    for (std::size_t p = key.find(pattern, start); p != std::string::npos; p = key.find(pattern, p + pattern.size())) {
        move(p + kept);
        copied = p + pattern.size();
    }
    move(key.size());
    key.resize(written);
}

template <void (*Append)(const TBookmark&, std::string&)>
std::string KeyOf(const TBookmark& bookmark) {
    std::string key;
    Append(bookmark, key);
    return key;
}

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

void AppendErrorsFirstKey(const TBookmark& bookmark, std::string& key) {
    if (!bookmark.StatusCode.empty())
        key += '9';
    else if (HasWarningStatus(bookmark))
        key += '8';
    else if (bookmark.StatusText == "OK")
        key += '0';
    else
        key += '1';
    // The last 10 characters of ten zeros and the code.
    const std::string& code = bookmark.StatusCode;
    if (code.size() < 10) key.append(10 - code.size(), '0');
    key.append(code, code.size() > 10 ? code.size() - 10 : 0);
    key += bookmark.StatusText == "OK" ? std::string_view("~~~~~~~~~~") : std::string_view(bookmark.StatusText);
    key += '\t';
    key += bookmark.Name;
    key += '\t';
    key += bookmark.Url();
}

std::string ErrorsFirstKey(const TBookmark& bookmark) {
    std::string key;
    AppendErrorsFirstKey(bookmark, key);
    return key;
}

constexpr TBookmarkOrder CompareBookmarksErrorsFirst{&KeyOf<AppendErrorsFirstSortKey>, true, &AppendErrorsFirstSortKey};
constexpr TBookmarkOrder CompareBookmarksByFolder{&KeyOf<AppendFolderSortKey>, false, &AppendFolderSortKey};
constexpr TBookmarkOrder CompareBookmarksByUrl{&KeyOf<AppendUrlSortKey>, false, &AppendUrlSortKey};

std::string StripWww(std::string_view url) {
    if (url.find("//") != std::string_view::npos) return StrReplaceAll(url, "//www.", "//", true);
    return StrReplaceAll(url, "www.", "", true);
}

std::string NormalisedUrl(std::string_view url) {
    return IncludeTrailingSlash(RemoveUrlAnchor(LowerCaseUtf8(StripWww(url))));
}

bool SameNormalisedUrl(std::string_view a, std::string_view b) { return NormalisedUrl(a) == NormalisedUrl(b); }
