#pragma once
// The error and warning rule, the three list orders and the duplicate
// equality of bookmarks.

#include <string>
#include <string_view>

#include "engine/sources/bookmark_list.h"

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
// The same appended to key.
void AppendErrorsFirstKey(const TBookmark& bookmark, std::string& key);
// The three list orders, compared as CompareTextAscii compares; called with
// two bookmarks they return negative, 0 or positive, and the list's sort
// builds each bookmark's key only once.
// Descending by that key: errors first, then warnings, the rest, "OK" last.
extern const TBookmarkOrder CompareBookmarksErrorsFirst;
// Ascending by folder.
extern const TBookmarkOrder CompareBookmarksByFolder;
// Ascending by URL without its "www.".
extern const TBookmarkOrder CompareBookmarksByUrl;

// With "//" in the URL every "//www." becomes "//", else every "www." goes
// (ASCII case ignored when finding them).
std::string StripWww(std::string_view url);
// The URL after StripWww, lower case, anchor removal and a trailing "/".
std::string NormalisedUrl(std::string_view url);
// Equal after StripWww, lower case, anchor removal and a trailing "/".
bool SameNormalisedUrl(std::string_view a, std::string_view b);
