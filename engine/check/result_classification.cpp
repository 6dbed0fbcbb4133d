#include "engine/check/result_classification.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/check/check_lock.h"
#include "engine/check/check_scheduler.h"
#include "engine/engine_state.h"
#include "engine/http/meta_refresh.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/program_settings.h"
#include "foundation/file_paths.h"
#include "foundation/string_case.h"
#include "foundation/string_routines.h"
#include "foundation/url_tools.h"

namespace {

constexpr int kImageNone = 0;
constexpr int kImageQueued = 2;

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

// Where "<TITLE>" and "</TITLE>" stand in a work text. Every title pattern
// begins with the one or ends with the other, so it can only match there:
// the patterns are compared at these places instead of each being searched
// for through the whole page.
struct TTitleMarks {
    std::vector<std::size_t> opens;
    std::vector<std::size_t> closes;
};

std::vector<std::size_t> Occurrences(std::string_view text, std::string_view what) {
    std::vector<std::size_t> at;
    for (std::size_t i = text.find(what); i != std::string_view::npos; i = text.find(what, i + 1)) at.push_back(i);
    return at;
}

TTitleMarks FindTitleMarks(std::string_view work) {
    return {Occurrences(work, kTitleOpen), Occurrences(work, kTitleClose)};
}

bool ContainsPattern(std::string_view work, const TTitleMarks& marks, std::string_view p) {
    if (p.starts_with(kTitleOpen)) {
        for (const std::size_t at : marks.opens)
            if (work.substr(at).starts_with(p)) return true;
        return false;
    }
    if (p.ends_with(kTitleClose)) {
        const std::size_t before = p.size() - kTitleClose.size();
        for (const std::size_t at : marks.closes)
            if (at >= before && work.substr(at - before).starts_with(p)) return true;
        return false;
    }
    return work.find(p) != std::string_view::npos;
}

template <std::size_t N>
bool ContainsAny(std::string_view work, const TTitleMarks& marks, const std::array<std::string_view, N>& patterns) {
    for (std::string_view p : patterns)
        if (ContainsPattern(work, marks, p)) return true;
    return false;
}

void AddFinding(std::string& text, std::string_view finding) {
    if (!text.empty()) text += ", ";
    text += finding;
}

std::string TitleFinding(std::string_view what) {
    return TranslateText(what) + " (" + TranslateText("document title") + ")";
}

// The body without ':', TAB, LF, CR and blanks, ASCII letters upper-cased.
std::string WorkText(std::string_view body) {
    std::string work;
    work.reserve(body.size());
    for (char c : body) {
        if (c == ':' || c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        work.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return work;
}

// The last path segment of the URL (query attached); empty for a folder.
std::string UrlFileNamePart(std::string_view url) {
    const RCrackUrl parts = CrackUrl(url);
    const std::string& path = parts.sPath;
    if (path.empty() || path.back() == '/') return {};
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Lower case with every "www." removed and without trailing "/".
std::string RedirectKey(std::string_view url) {
    return ExcludeTrailingSlashes(StrReplaceAll(LowerCaseUtf8(url), "www.", "", false));
}

IResultGridRow* GridRow(int row) {
    IResultGrid* grid = Engine().Ui.Grid;
    return grid == nullptr ? nullptr : grid->GetItem(row);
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

}  // namespace

void HandleResult(int row, std::string_view body, std::int32_t httpStatus, std::int32_t code) {
    TEngineState& s = Engine();
    if (!s.IsCheckRunning) return;

    IResultGridRow* gridRow = GridRow(row);
    TBookmark* bookmark = BookmarkOfRow(gridRow);
    if (gridRow != nullptr) gridRow->SetCellImageIndex(s.Ui.Columns.colImage, kImageNone);

    const TResultPair pair = Classify(bookmark, body, httpStatus, code);
    if (bookmark != nullptr) {
        SetResult(row, pair.code, pair.text);
        if (pair.recheck) RecheckViaBrowser(row, bookmark);
    }
    CompleteRowCheck();
}

void SetResult(int row, std::string_view code, std::string_view text) {
    IResultGridRow* gridRow = GridRow(row);
    TBookmark* bookmark = BookmarkOfRow(gridRow);
    if (bookmark == nullptr) return;
    std::string status(text);
    if (!bookmark->UrlAfterCheck.empty() &&
        RedirectKey(bookmark->Url()) != RedirectKey(bookmark->UrlAfterCheck))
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

    const std::string work = WorkText(body);
    const TTitleMarks marks = FindTitleMarks(work);
    if (DetectHtmlRedirect(body, checkUrl)) AddFinding(text, "HTML-Redirection");
    if (ContainsAny(work, marks, k400Titles)) AddFinding(text, TitleFinding("bad request"));
    if (ContainsAny(work, marks, k401Titles)) AddFinding(text, TitleFinding("authentication failure"));
    if (ContainsAny(work, marks, k403Titles)) AddFinding(text, TitleFinding("access forbidden"));
    if (fileName.find("404.") != std::string::npos)
        AddFinding(text, TranslateText("file not found") + " (" + TranslateText("file name") + " / " +
                             fileName + ")");
    if (ContainsAny(work, marks, k404Titles)) AddFinding(text, TitleFinding("file not found"));
}

bool DetectHtmlRedirect(std::string_view body, std::string_view pageUrl) {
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
