#pragma once
// The bookmarks of the Chromium browsers (Google Chrome, Microsoft Edge,
// Brave, Vivaldi): finding their "Bookmarks" file and reading it with a
// scanner of our own. Main thread only.

#include <cstddef>
#include <string_view>

// The reader of one Chromium source: the stored file setting, else the
// search in the profile, else the file dialog (each answer is stored, also
// ""); "Error open file" when no file can be read. Then the bookmarks of the
// file go into the list and the grid; a file that is no whole JSON object
// gives none and the box "The bookmark file could not be read:" with the
// file's name on the next line.
void ReadChromiumBookmarks(std::string_view source);

// Adds every url object of Engine().CheckFile.Text (escape-decoded) as a
// bookmark, in the order its object closes, with its texts as the browser
// holds them (no escape left). The folder is the chain of the names of the
// objects that own the arrays around it, joined by TAB. The text's
// structure counts, not the order of its keys. False, and nothing added,
// when the text does not begin with "{", has a closer without its opening
// bracket or ends with brackets open; a closer of one kind closes whatever
// of the other kind is still open inside its own.
bool ParseChromiumBookmarks();

// The 1-based position of the first double quote of s that is not escaped
// (preceded by an odd run of backslashes); 0 when there is none.
std::size_t FindUnescapedQuote(std::string_view s);
