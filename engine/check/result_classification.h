#pragma once
// Every row of a check ends here: the outcome of the row (a worker's HTTP
// result or a code of the scheduler) becomes its result pair, a status code
// text and a status text, written into the bookmark and its grid row. A
// failed http or https row is queued once more for the browser engine; a
// delivered page is looked into for soft-404 titles and meta refreshes.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

class TBookmark;

// Result codes of HandleResult.
inline constexpr std::int32_t kResultPage = 0;          // a 2xx page to analyse
inline constexpr std::int32_t kResultHttpStatus = 1;    // another status, or none (0)
inline constexpr std::int32_t kResultBadUrl = 100;      // malformed http or https URL
inline constexpr std::int32_t kResultNotChecked = 109;  // scheme or form not checked
inline constexpr std::int32_t kResultLocalMissing = 110;
inline constexpr std::int32_t kResultLocalFound = 111;
inline constexpr std::int32_t kResultExcluded = 112;

// Classifies the row's outcome, writes the pair (SetResult), queues a recheck
// where due and then runs the scheduler's completion step. A recheck without
// an answer leaves the row's first result standing. Dropped without a trace
// while no check runs.
void HandleResult(int row, std::string_view body, std::int32_t httpStatus, std::int32_t code);

// Writes the pair into the row's cells and bookmark; the text gets
// "redirected, " in front when the URL after the check differs from the URL
// as read (case, "www." and trailing "/" aside).
void SetResult(int row, std::string_view code, std::string_view text);

// Queues the row once more, for the helper program: only when it was not
// checked through the browser yet and its URL is http or https. The result
// it replaces is kept: when the recheck brings no answer (status 0, no
// result, or an abort), HandleResult puts it back instead of an error.
void RecheckViaBrowser(int row, TBookmark* bookmark);

// Puts the result kept by RecheckViaBrowser back into the bookmark (code,
// text, final URL) and its row (cells, no image); nothing when none is kept.
void RestoreResultBeforeRecheck(int row, TBookmark* bookmark);

// Appends the findings of the page analysis to text, joined by ", ": a meta
// refresh elsewhere, error titles (400, 401, 403, 404) and a file name with
// "404.". Nothing for a body that is not HTML.
void AnalyzePageContent(std::string_view body, std::string_view checkUrl,
                        std::string_view finalUrl, std::string& text);

// True when the page's first meta refresh leads to another host or another
// folder (a refresh inside a NOFRAMES section does not count).
bool DetectHtmlRedirect(std::string_view body, std::string_view pageUrl);
