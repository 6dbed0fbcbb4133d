#pragma once
// Opening URLs in the browser the bookmarks came from, and finding a
// bookmark in that browser's bookmark manager by typing into its window.

#include <string>

// A browser source opens the URL in its own browser; any other source in the
// system's default handler.
void OpenUrlWithBrowser(const std::string& url);

// Brings the current source's running browser to the front and lets its
// bookmark manager search for the URL.
void OpenBookmarkManagerSearch(const std::string& url);
