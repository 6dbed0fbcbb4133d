#pragma once
// The broken-link report: the current results as an HTML page in the report
// folder, opened with the desktop's handler for ".htm". Every text taken from
// a bookmark file, a web page or a server is escaped, so nothing in it can
// add markup or script to the page. Main thread only; it changes nothing.

#include <string>
#include <string_view>

// Writes "bv" + a unique time stamp + ".htm" into the report folder with the
// URLs that have an error code, a warning or a redirection (rows from the
// last to the first in creation order) and opens it. When the file cannot be
// written nothing is opened and the user is told so; when it cannot be
// opened, a message names the file.
void BuildBrokenLinkReport();

// "<", ">" and the double quote as "&lt;", "&gt;" and "&quot;"; "&" stays,
// so a URL's query keeps working in an href.
std::string HtmlEscape(std::string_view text);

// The status-text tests of the report's sections; substrings are matched
// case-sensitively.
// Contains "excluded".
bool IsExcludedStatus(std::string_view statusText);
// Empty, or contains "not checked".
bool IsNotCheckedStatus(std::string_view statusText);
// Neither empty nor exactly "OK".
bool IsNotOkStatus(std::string_view statusText);
// Contains "redirected" or "HTML-Redirection".
bool IsRedirectStatus(std::string_view statusText);
