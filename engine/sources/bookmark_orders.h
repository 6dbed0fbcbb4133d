#pragma once
// The error and warning rule, the three list orders and the duplicate
// equality of bookmarks.

#include <string>
#include <string_view>

class TBookmark;

// ASCII letters without regard to case, other bytes by value; on a common
// prefix the shorter text is smaller. Negative, 0 or positive.
int CompareTextAscii(std::string_view a, std::string_view b);

// A bookmark with a status code is an error. Without one it is a warning when
// this is True: a status text that is not empty, not "OK", not "excluded" and
// does not end with ", OK" (all exact).
bool HasWarningStatus(const TBookmark& bookmark);

// The errors-first key: class digit, status code right-aligned with zeros to
// 10 characters, status text ("~~~~~~~~~~" for "OK"), TAB, name, TAB, URL.
std::string ErrorsFirstKey(const TBookmark& bookmark);
// Descending by that key: errors first, then warnings, the rest, "OK" last.
int CompareBookmarksErrorsFirst(const TBookmark& a, const TBookmark& b);
// Ascending by folder.
int CompareBookmarksByFolder(const TBookmark& a, const TBookmark& b);
// Ascending by URL without its "www.".
int CompareBookmarksByUrl(const TBookmark& a, const TBookmark& b);

// With "//" in the URL every "//www." becomes "//", else every "www." goes
// (ASCII case ignored when finding them).
std::string StripWww(std::string_view url);
// Equal after StripWww, lower case, anchor removal and a trailing "/".
bool SameNormalisedUrl(std::string_view a, std::string_view b);
