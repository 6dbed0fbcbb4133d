#include "engine/check/result_classification.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/engine_state.h"
#include "engine/http/idn_encoding.h"
#include "engine/http/meta_refresh.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/program_settings.h"
#include "foundation/byte_scan.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"
#include "platform/ascii_case.h"

namespace {

// DetectHtmlRedirect for a page that may hold a meta refresh.
bool RefreshLeadsAway(std::string_view body, std::string_view pageUrl);

// A 2xx body shorter than this was not really delivered.
constexpr std::size_t kMinPageLength = 10;

constexpr std::array<std::string_view, 5> k400Titles = {
    "<TITLE>400", "<TITLE>ERROR400", "<TITLE>HTTP400", "<TITLE>BADREQUEST", "<TITLE>ERRORBADREQUEST"};
constexpr std::array<std::string_view, 4> k401Titles = {
    "<TITLE>401", "<TITLE>ERROR401", "<TITLE>HTTP401", "<TITLE>AUTHENTICATIONFAILURE"};
constexpr std::array<std::string_view, 5> k403Titles = {
    "<TITLE>403", "<TITLE>ERROR403", "<TITLE>HTTP403", "<TITLE>ACCESSFORBIDDEN", "<TITLE>FORBIDDEN"};
// The ones that begin with "<TITLE>" match only a title without attributes;
// those that end with "</TITLE>" match the end of any title.
constexpr std::array<std::string_view, 32> k404Titles = {
    "<TITLE>404-NOTFOUND",
    "<TITLE>404-NICHTGEFUNDEN",
    "<TITLE>404-FILE",
    "<TITLE>404-DATEI",
    "<TITLE>404NOTFOUND",
    "<TITLE>404NICHTGEFUNDEN",
    "<TITLE>404FILE",
    "<TITLE>404DATEI",
    "<TITLE>404",
    "<TITLE>ERROR404",
    "<TITLE>ERROR-404",
    "<TITLE>FEHLER404",
    "<TITLE>FEHLER-404",
    "<TITLE>HTTP404",
    "<TITLE>HTTP-404",
    "<TITLE>NOTFOUND",
    "<TITLE>FILENOTFOUND",
    "<TITLE>OBJECTNOTFOUND",
    "<TITLE>NICHTGEFUNDEN",
    "<TITLE>DATEINICHTGEFUNDEN",
    "<TITLE>NICHTVORHANDEN",
    "<TITLE>DATEINICHTVORHANDEN",
    "<TITLE>URLCURRENTLYNOTAVAILABLE",
    "<TITLE>URLNOTAVAILABLE",
    "<TITLE>URLCURRENTLYUNAVAILABLE",
    "<TITLE>URLUNAVAILABLE",
    "<TITLE>RESOURCENOTFOUND",
    "404</TITLE>",
    "FILENOTFOUND</TITLE>",
    "DATEINICHTGEFUNDEN</TITLE>",
    "URLNICHTGEFUNDEN</TITLE>",
    "OBJECTNOTFOUND</TITLE>",
};

constexpr std::string_view kTitleOpen = "<TITLE>";
constexpr std::string_view kTitleClose = "</TITLE>";

// The patterns are looked for in the page with ':', TAB, LF, CR and blanks
// left out and ASCII letters upper-cased. Each one begins with "<TITLE>" or
// ends with "</TITLE>", so it can only occur where a title tag stands: the
// page is scanned once for its title tags, and the patterns are compared
// with the few characters around each one instead of searching the whole
// page for every pattern.
template <std::size_t N>
constexpr bool AllAtTitleTags(const std::array<std::string_view, N>& patterns) {
    for (std::string_view p : patterns)
        if (!p.starts_with(kTitleOpen) && !p.ends_with(kTitleClose)) return false;
    return true;
}
static_assert(AllAtTitleTags(k400Titles) && AllAtTitleTags(k401Titles) && AllAtTitleTags(k403Titles) &&
              AllAtTitleTags(k404Titles));

template <std::size_t N>
constexpr std::size_t LongestPattern(const std::array<std::string_view, N>& patterns) {
    std::size_t longest = 0;
    for (std::string_view p : patterns) longest = std::max(longest, p.size());
    return longest;
}
// How many characters a pattern can reach past the "<" of a title tag.
constexpr std::size_t kTitleWindow = std::max(
    {LongestPattern(k400Titles), LongestPattern(k401Titles), LongestPattern(k403Titles), LongestPattern(k404Titles)});

constexpr bool IsWorkGap(char c) { return c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the work text from body[from] on begins with `word`.
bool WorkStartsWith(std::string_view body, std::size_t from, std::string_view word) {
    std::size_t i = from;
    for (const char w : word) {
        while (i < body.size() && IsWorkGap(body[i])) ++i;
        if (i == body.size() || AsciiUpperChar(body[i]) != w) return false;
        ++i;
    }
    return true;
}

// Up to `size` characters of the work text from body[from] on.
std::size_t WorkForward(std::string_view body, std::size_t from, char* out, std::size_t size) {
    std::size_t n = 0;
    for (std::size_t i = from; i < body.size() && n < size; ++i)
        if (!IsWorkGap(body[i])) out[n++] = AsciiUpperChar(body[i]);
    return n;
}

// Up to `size` characters of the work text that end just before body[to],
// in reading order at the end of out[0..size).
std::size_t WorkBackward(std::string_view body, std::size_t to, char* out, std::size_t size) {
    std::size_t n = 0;
    for (std::size_t i = to; i > 0 && n < size;)
        if (!IsWorkGap(body[--i])) out[size - ++n] = AsciiUpperChar(body[i]);
    return n;
}

// Which families of error titles the page holds.
struct TTitleFindings {
    bool badRequest = false;
    bool authentication = false;
    bool forbidden = false;
    bool notFound = false;

    bool All() const { return badRequest && authentication && forbidden && notFound; }
};

template <std::size_t N>
bool AnyStartsWindow(std::string_view window, const std::array<std::string_view, N>& patterns) {
    for (std::string_view p : patterns)
        if (window.starts_with(p)) return true;
    return false;
}

template <std::size_t N>
bool AnyEndsWindow(std::string_view window, const std::array<std::string_view, N>& patterns) {
    for (std::string_view p : patterns)
        if (window.ends_with(p)) return true;
    return false;
}

// Compares the patterns at the "<" at body[lt] when it begins "<TITLE>" or
// "</TITLE>" in the work text; most "<" begin other tags and fail at once.
void MatchTitleTag(std::string_view body, std::size_t lt, TTitleFindings& found) {
    if (WorkStartsWith(body, lt, kTitleOpen)) {
        char ahead[kTitleWindow];
        const std::string_view window(ahead, WorkForward(body, lt, ahead, kTitleWindow));
        found.badRequest = found.badRequest || AnyStartsWindow(window, k400Titles);
        found.authentication = found.authentication || AnyStartsWindow(window, k401Titles);
        found.forbidden = found.forbidden || AnyStartsWindow(window, k403Titles);
        found.notFound = found.notFound || AnyStartsWindow(window, k404Titles);
    } else if (WorkStartsWith(body, lt, kTitleClose)) {
        // The work text before the tag, and the tag.
        char around[kTitleWindow + kTitleClose.size()];
        const std::size_t before = WorkBackward(body, lt, around, kTitleWindow);
        std::copy(kTitleClose.begin(), kTitleClose.end(), around + kTitleWindow);
        const std::string_view window(around + kTitleWindow - before, before + kTitleClose.size());
        found.badRequest = found.badRequest || AnyEndsWindow(window, k400Titles);
        found.authentication = found.authentication || AnyEndsWindow(window, k401Titles);
        found.forbidden = found.forbidden || AnyEndsWindow(window, k403Titles);
        found.notFound = found.notFound || AnyEndsWindow(window, k404Titles);
    }
}

// The quick mask of the places p[0..15] that may begin "<TITLE>" or
// "</TITLE>" in the work text: only a "<" followed by a gap, by "t" and then
// a gap or "i", or by "/" and then a gap or "t" followed by a gap or "i" can
// (a gap may be any byte up to 32 or ':' for this quick test). Reads p[0]
// to p[18].
unsigned MarkTitleTags([[maybe_unused]] const char* p) {
#if defined(__SSE2__)
    const TBytes16 lt = Is16(Load16(p), '<');
    if (Mask16(lt) == 0) return 0u;
    const auto gap = [](TBytes16 v) { return Or16(IsUpTo32(v), Is16(v, ':')); };
    const TBytes16 v1 = Load16(p + 1);
    const TBytes16 v2 = Load16(p + 2);
    const TBytes16 v3 = Load16(p + 3);
    const TBytes16 gap2 = gap(v2);
    const TBytes16 open = And16(IsLetter16(v1, 't'), Or16(IsLetter16(v2, 'i'), gap2));
    const TBytes16 closeT = And16(IsLetter16(v2, 't'), Or16(IsLetter16(v3, 'i'), gap(v3)));
    const TBytes16 close = And16(Is16(v1, '/'), Or16(closeT, gap2));
    return Mask16(And16(lt, Or16(gap(v1), Or16(open, close))));
#else
    return 0u;
#endif
}

// What one pass over a page finds: its families of error titles, and
// whether it may hold a meta refresh (MayHoldMetaRefresh).
struct TPageScan {
    TTitleFindings titles;
    bool mayRefresh = false;
};

// Both searches in one pass: each place either may begin a title tag or may
// hold a refresh, and the exact test of each holds for any place, so the
// union of the two quick masks leaves out no place either search needs.
TPageScan ScanPage(std::string_view body) {
    TPageScan scan;
    const auto mark = [&scan](const char* p) {
        unsigned m = MarkTitleTags(p);
        if (!scan.mayRefresh) m |= MarkMetaRefreshPlaces(p);
        return m;
    };
    AnyPlaceWhere(body, 1, 3, mark, [body, &scan](std::size_t i) {
        if (!scan.mayRefresh && IsMetaRefreshPlace(body, i)) scan.mayRefresh = true;
        if (body[i] == '<') MatchTitleTag(body, i, scan.titles);
        return scan.mayRefresh && scan.titles.All();
    });
    return scan;
}

void AddFinding(std::string& text, std::string_view finding) {
    if (!text.empty()) text += ", ";
    text += finding;
}

std::string TitleFinding(std::string_view what) {
    return TranslateText(what) + " (" + TranslateText("document title") + ")";
}

// The last path segment of the URL (query attached); empty for a folder.
std::string UrlFileNamePart(std::string_view url) {
    const RCrackUrl parts = CrackUrl(url);
    const std::string& path = parts.sPath;
    if (path.empty() || path.back() == '/') return {};
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Bytes that a request line, or a browser, writes in percent form without
// changing the address: blanks and control bytes, bytes from 0x7F on, and
// the printable characters that no URL holds raw. "%2F" and the other
// escapes that do change an address stay.
bool IsEscapedOnTheWire(unsigned char b) {
    return b <= 0x20 || b >= 0x7F ||
           std::string_view("\"<>`{}|^'").find(static_cast<char>(b)) != std::string_view::npos;
}

// The address as the server saw it: the host as sent (Punycode), bytes of
// the request line's percent forms as themselves; lower case with every
// "www." removed and without trailing "/".
std::string RedirectKey(std::string_view url) {
    return ExcludeTrailingSlashes(
        StrReplaceAll(LowerCaseUtf8(UrlDecode(IdnEncodeUrl(url), IsEscapedOnTheWire)), "www.", "", false));
}

struct TResultPair {
    std::string code;
    std::string text;
    bool recheck = false;
};

TResultPair HttpStatusPair(std::int32_t status) {
    switch (status) {
        case 302: return {"", TranslateText("timeout"), true};
        case 400: return {"400", TranslateText("bad request"), true};
        case 401: return {"401", TranslateText("authentication failure"), true};
        case 403: return {"403", TranslateText("access forbidden"), true};
        case 404: return {"404", TranslateText("file not found"), true};
        default: return {std::to_string(status), TranslateText("error"), true};
    }
}

TResultPair Classify(const TBookmark* bookmark, std::string_view body, std::int32_t httpStatus,
                     std::int32_t code) {
    if (IsCheckAborted()) return {"", "aborted", false};
    switch (code) {
        case kResultPage: {
            if (body.size() < kMinPageLength) return {"", TranslateText("error open URL"), true};
            std::string text;
            if (bookmark != nullptr) AnalyzePageContent(body, bookmark->CheckUrl, bookmark->UrlAfterCheck, text);
            if (!text.empty()) return {"", text, false};
            return {"", "OK", false};
        }
        case kResultBadUrl: return {"", TranslateText("error in URL"), false};
        case kResultExcluded: return {"", "excluded", false};
        case kResultNotChecked: return {"", "not checked", false};
        case kResultLocalMissing: return {"404", TranslateText("file not found"), false};
        case kResultLocalFound: return {"", "OK", false};
        default: return HttpStatusPair(httpStatus);
    }
}

// The browser recheck brought no answer: no result came, the browser could
// not load the page (status 0), or the check was aborted meanwhile.
bool RecheckUnanswered(const TBookmark* bookmark, std::int32_t httpStatus, std::int32_t code) {
    if (bookmark == nullptr || !bookmark->ViaBrowser || !bookmark->ResultBeforeRecheck) return false;
    return IsCheckAborted() || (code == kResultHttpStatus && httpStatus == 0);
}

}  // namespace

void HandleResult(int row, std::string_view body, std::int32_t httpStatus, std::int32_t code) {
    TEngineState& s = Engine();
    if (!s.IsCheckRunning) return;

    IResultGridRow* gridRow = GridRow(row);
    TBookmark* bookmark = BookmarkOfRow(gridRow);
    if (gridRow != nullptr) gridRow->SetCellImageIndex(s.Ui.Columns.colImage, kImageNone);

    if (RecheckUnanswered(bookmark, httpStatus, code)) {
        RestoreResultBeforeRecheck(row, bookmark);
        CompleteRowCheck();
        return;
    }
    const TResultPair pair = Classify(bookmark, body, httpStatus, code);
    if (bookmark != nullptr) {
        // The browser's answer replaces the first result for good.
        if (bookmark->ViaBrowser) bookmark->ResultBeforeRecheck.reset();
        SetResult(row, pair.code, pair.text);
        if (pair.recheck) RecheckViaBrowser(row, bookmark);
    }
    CompleteRowCheck();
}

void RestoreResultBeforeRecheck(int row, TBookmark* bookmark) {
    if (bookmark == nullptr || !bookmark->ResultBeforeRecheck) return;
    const TBookmarkResult first = std::move(*bookmark->ResultBeforeRecheck);
    bookmark->ResultBeforeRecheck.reset();
    bookmark->StatusCode = first.StatusCode;
    bookmark->StatusText = first.StatusText;
    bookmark->UrlAfterCheck = first.UrlAfterCheck;
    if (IResultGridRow* gridRow = GridRow(row)) {
        const TGridColumns& c = Engine().Ui.Columns;
        gridRow->SetCellText(c.colStatus, first.StatusCode);
        gridRow->SetCellText(c.colStatusText, first.StatusText);
        gridRow->SetCellImageIndex(c.colImage, kImageNone);
    }
}

void SetResult(int row, std::string_view code, std::string_view text) {
    IResultGridRow* gridRow = GridRow(row);
    TBookmark* bookmark = BookmarkOfRow(gridRow);
    if (bookmark == nullptr) return;
    std::string status(text);
    // Only the server moves an address: the final URL is compared with the
    // one that was asked for, not with the URL as read.
    const std::string& asked = bookmark->RequestedUrl.empty() ? bookmark->Url() : bookmark->RequestedUrl;
    if (!bookmark->UrlAfterCheck.empty() && RedirectKey(asked) != RedirectKey(bookmark->UrlAfterCheck))
        status = "redirected, " + status;
    const TGridColumns& c = Engine().Ui.Columns;
    gridRow->SetCellText(c.colStatus, code);
    gridRow->SetCellText(c.colStatusText, status);
    bookmark->StatusCode = std::string(code);
    bookmark->StatusText = status;
}

void RecheckViaBrowser(int row, TBookmark* bookmark) {
    if (bookmark == nullptr || bookmark->ViaBrowser || !IsHttpUrl(bookmark->Url())) return;
    TEngineState& s = Engine();
    bookmark->ResultBeforeRecheck = std::make_unique<TBookmarkResult>(
        TBookmarkResult{bookmark->StatusCode, bookmark->StatusText, bookmark->UrlAfterCheck});
    bookmark->StatusCode.clear();
    bookmark->StatusText.clear();
    bookmark->SetMarked(true);
    bookmark->ViaBrowser = true;
    ++s.CheckTotal;
    if (IResultGridRow* gridRow = GridRow(row)) {
        gridRow->SetCellText(s.Ui.Columns.colStatus, "");
        gridRow->SetCellText(s.Ui.Columns.colStatusText, "");
        gridRow->SetCellImageIndex(s.Ui.Columns.colImage, kImageQueued);
    }
}

void AnalyzePageContent(std::string_view body, std::string_view checkUrl,
                        std::string_view finalUrl, std::string& text) {
    const std::string fileName = UrlFileNamePart(finalUrl);

    const bool html = (ContainsText(body, "<html") || ContainsText(body, "<body")) &&
                      body.find('>') != std::string_view::npos;
    if (!html) return;

    const TPageScan scan = ScanPage(body);
    const TTitleFindings& titles = scan.titles;
    if (scan.mayRefresh && RefreshLeadsAway(body, checkUrl)) AddFinding(text, "HTML-Redirection");
    if (titles.badRequest) AddFinding(text, TitleFinding("bad request"));
    if (titles.authentication) AddFinding(text, TitleFinding("authentication failure"));
    if (titles.forbidden) AddFinding(text, TitleFinding("access forbidden"));
    if (fileName.find("404.") != std::string::npos)
        AddFinding(text, TranslateText("file not found") + " (" + TranslateText("file name") + " / " +
                             fileName + ")");
    if (titles.notFound) AddFinding(text, TitleFinding("file not found"));
}

bool DetectHtmlRedirect(std::string_view body, std::string_view pageUrl) {
    // Most pages have no refresh at all: then neither the NOFRAMES section
    // nor the refresh is looked for. What the section's removal leaves can
    // hold a refresh only where the whole page can.
    return MayHoldMetaRefresh(body) && RefreshLeadsAway(body, pageUrl);
}

namespace {

bool RefreshLeadsAway(std::string_view body, std::string_view pageUrl) {
    std::string withoutNoFrames;
    std::string_view html = body;
    // 1-based, 0 when missing.
    const int open = PosText("<noframes>", body);
    const int close = PosText("</noframes>", body);
    if (open > 0 && close > open) {
        withoutNoFrames = std::string(body.substr(0, static_cast<std::size_t>(open - 1))) +
                          std::string(body.substr(static_cast<std::size_t>(close - 1)));
        html = withoutNoFrames;
    }

    std::int32_t delay = 0;
    std::string target = GetMetaRefreshUrl(html, pageUrl, delay);
    if (target.empty()) return false;

    const RCrackUrl page = CrackUrl(pageUrl);
    if (target.find("://") == std::string::npos) {
        const std::string origin = page.sScheme + "://" + page.sHostPort + "/";
        if (target.front() == '/')
            target = origin + RemoveLeadingSlashes(target);
        else
            target = origin + page.sPath + target;
    }
    if (AsciiLowerCase(CrackUrl(target).sHostPort) != AsciiLowerCase(page.sHostPort)) return true;
    return AsciiLowerCase(ExtractUrlDir(pageUrl)) != AsciiLowerCase(ExtractUrlDir(target));
}

}  // namespace
