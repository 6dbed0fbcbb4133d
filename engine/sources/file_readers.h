#pragma once
// The readers of the file sources: a browser's bookmark export or the links
// of any HTML page, CSV and tab-delimited tables (one bookmark per line, the
// URL in the column the user picks) and the URLs written in a text file.
// Each asks the user for the file (the HTML reader takes the command line's
// file once instead), loads it into Engine().CheckFile and adds its bookmarks
// with AddBookmark. A cancelled dialog or a file that cannot be read shows
// "Error open file" and adds nothing. Main thread only.

#include <string_view>

// "HTML file": a Netscape bookmark file with its folders, any other page with
// every link and the tag it was found in.
void ReadHtmlBookmarks();
// Whether the text is a browser's bookmark export ("do not edit!" among its
// five header marks).
bool IsNetscapeBookmarkFile(std::string_view text);
// Reads the bookmark export named by Engine().CheckFile.FileName again and
// adds its bookmarks with their folder paths (names joined by TAB). A failed
// load sets the file name to "-1".
void ParseNetscapeBookmarks();
// "CSV file" and "Tab-delimited file": the field the user picks of each line
// is its URL, the whole line its name.
void ReadCsvBookmarks();
void ReadTabBookmarks();
// "Text file": every http, https, ftp and ftps URL in the text.
void ReadTextBookmarks();

// Asks the user for a file with this filter (no initial folder) and loads it
// into Engine().CheckFile; shows "Error open file" and answers False when the
// dialog was cancelled or the file is missing or unreadable.
bool OpenCheckFile(std::string_view filter);
// Loads Engine().CheckFile.FileName; the same message and answer on failure.
bool LoadCheckFile();
