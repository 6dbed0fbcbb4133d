#pragma once
// The reader of the source "Firefox": the bookmarks of places.sqlite, read
// from a copy in the program's temp folder so that the browser's own
// database is never opened. Main thread only.

#include <functional>

// Finds the profile's database (setting, search, then the open-file dialog),
// copies it with its write-ahead log, and adds every http, https and local
// file bookmark with its folder path (folder titles joined by TAB). The tags
// folder's bookmarks are left out unless they are local file links. An SQLite
// failure while reading leaves as ESQLiteException or
// ESQLiteFetchRowException; the rows added before it stay, and the database
// is closed on every path.
void ReadFirefoxBookmarks();

// Called in each copy round (1, 2, 3) after the database file was copied and
// before its log is: tests change the profile there as a running browser
// would. Returns the previous one; an empty function calls nothing.
using TFirefoxCopyRoundHook = std::function<void(int round)>;
TFirefoxCopyRoundHook SetFirefoxCopyRoundHook(TFirefoxCopyRoundHook hook);
