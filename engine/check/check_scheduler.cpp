#include "engine/check/check_scheduler.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <QCoreApplication>

#include "engine/check/check_lock.h"
#include "engine/check/check_thread.h"
#include "engine/check/crawl_page.h"
#include "engine/check/edge_cache_cleanup.h"
#include "engine/check/result_classification.h"
#include "engine/engine_state.h"
#include "engine/http/my_win_inet.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/exclusion_list.h"
#include "engine/sources/program_settings.h"
#include "engine/sources/source_names.h"
#include "foundation/file_routines.h"
#include "foundation/string_case.h"
#include "foundation/url_tools.h"

TMyCheck* CheckEngine = nullptr;

namespace {

bool IsWebsiteMode() { return Engine().CurrentSource == kSourceWebsite; }

// Errors: bookmarks with a status code. Warnings: the others whose status
// text is not exactly "OK" (unchecked and excluded ones included).
void CountErrorsAndWarnings(int& errors, int& warnings) {
    errors = 0;
    warnings = 0;
    const TBookmarkList* list = BookmarkList();
    if (list == nullptr) return;
    for (int i = 0; i < list->Count(); ++i) {
        const TBookmark* b = list->Item(i);
        if (!b->StatusCode.empty())
            ++errors;
        else if (b->StatusText != "OK")
            ++warnings;
    }
}

// The command line's exit switch: the counts, with the choice to end.
void ShowExitSummary() {
    const TEngineUi& ui = Engine().Ui;
    int errors = 0;
    int warnings = 0;
    CountErrorsAndWarnings(errors, warnings);
    if (errors > 0 || warnings > 0) ui.ClickSortButton();
    std::string text = std::to_string(warnings) + " warnings found" + std::string(CRLF);
    if (errors > 0) text += "<b>";
    text += std::to_string(errors) + " errors found";
    if (errors > 0) text += "</b>";
    if (ui.MyTaskDlgButtons("", text, {"OK", "Exit"}) == 2) ui.RequestClose();
}

// Rows still queued for their browser recheck when an abort ended the check
// keep the result they had: the recheck never ran.
void RestorePendingRechecks() {
    TBookmarkList* list = BookmarkList();
    if (list == nullptr) return;
    std::optional<TGridUpdate> update;
    for (int i = 0; i < list->Count(); ++i) {
        TBookmark* b = list->Item(i);
        if (!b->Marked() || !b->ViaBrowser || !b->ResultBeforeRecheck) continue;
        if (!update) update.emplace(Engine().Ui.Grid);
        b->SetMarked(false);
        RestoreResultBeforeRecheck(b->GridRow(), b);
    }
}

// The last running row has completed: the check is over.
void EndCheck() {
    TEngineState& s = Engine();
    RestorePendingRechecks();
    s.IsCheckRunning = false;
    s.Ui.UpdateMenus();
    s.Ui.SetStatusText("");
    if (s.Ui.Grid != nullptr) s.Ui.Grid->SetAllowSort(true);
    CleanupEdgeCacheDirs(true);
    if (s.CmdLineExit) ShowExitSummary();
    s.Ui.SetBusyCursor(0);
}

// The check URL with blanks as "%20", without its in-page anchor and with
// the scheme in lower case: the URL a worker requests. Its references were
// decoded when it was read; "&amp;" still in it is part of the address.
std::string RequestUrl(std::string& checkUrl) {
    checkUrl = StrReplaceAll(checkUrl, " ", "%20", false);
    std::string url = RemoveUrlAnchor(checkUrl);
    url = StrReplaceAll(url, "https://", "https://", true);
    return StrReplaceAll(url, "http://", "http://", true);
}

}  // namespace

TMyCheck::TMyCheck(QObject* owner) : QObject(owner) {}

TMyCheck::~TMyCheck() {
    MyFree();
    // Workers that have handed back end on their own in a moment; wait for
    // them so that none outlives its parent. One that has not handed back
    // yet is let go: it frees itself and its hand-back finds no scheduler.
    for (TCheckThread* t : findChildren<TCheckThread*>(Qt::FindDirectChildrenOnly)) {
        if (std::find(RunningThreads.begin(), RunningThreads.end(), t) != RunningThreads.end()) {
            t->DetachDoneHandler();
            t->setParent(nullptr);
        } else {
            t->wait();
        }
    }
}

void TMyCheck::MyInit() {
    CheckEngine = this;
    RunningThreads.clear();
    SetCheckAbort(false);
}

void TMyCheck::MyFree() {
    if (CheckEngine == this) CheckEngine = nullptr;
}

QObject* TMyCheck::CheckRowReceiver() const {
    QObject* receiver = checkRowReceiver_.data();
    return receiver != nullptr ? receiver : const_cast<TMyCheck*>(this);
}

bool TMyCheck::event(QEvent* e) {
    if (e->type() == kCheckRowEventType) {
        CheckSingleBookmark(static_cast<TCheckRowEvent*>(e)->Row);
        return true;
    }
    return QObject::event(e);
}

void TMyCheck::CheckAllBookmarks() {
    TEngineState& s = Engine();
    IResultGrid* grid = s.Ui.Grid;
    if (s.IsCheckRunning || grid == nullptr || grid->GetCount() == 0) return;
    if (IsGlobalOffline()) {
        s.Ui.ShowInfoMessage(TranslateText("Check not possible") + std::string(CRLF) +
                             TranslateText("Internet Explorer is in offline mode"));
        return;
    }
    s.Ui.SetBusyCursor(2);
    s.IsCheckRunning = true;
    s.Ui.UpdateMenus();
    s.Ui.SetStatusText("");
    SetCheckAbort(false);
    RunningThreads.clear();

    if (TBookmarkList* list = BookmarkList()) {
        for (int i = 0; i < list->Count(); ++i) {
            TBookmark* b = list->Item(i);
            // Rows left out of this check keep their final URL for the report.
            if (b->Marked()) {
                b->UrlAfterCheck.clear();
                b->RequestedUrl.clear();
            }
            b->ViaBrowser = false;
            b->ResultBeforeRecheck.reset();
        }
    }
    {
        const TGridColumns& c = s.Ui.Columns;
        TGridUpdate update(grid);
        for (int i = 0; i < grid->GetCount(); ++i) {
            IResultGridRow* row = grid->GetItem(i);
            TBookmark* b = BookmarkOfRow(row);
            if (b == nullptr || !b->Marked()) continue;
            row->SetCellText(c.colStatus, "");
            row->SetCellText(c.colStatusText, "");
            row->SetCellImageIndex(c.colImage, kImageQueued);
            b->StatusCode.clear();
            b->StatusText.clear();
        }
    }
    s.CheckRunningCount = 0;
    s.CheckDone = 0;
    DispatchChecks();
}

void TMyCheck::CheckSingleBookmark(int row) {
    TEngineState& s = Engine();
    // A row event of a check that is over (it cannot be counted any more).
    if (!s.IsCheckRunning) return;
    ShowCheckProgress();
    TBookmark* bookmark = BookmarkOfRow(GridRow(row));
    if (bookmark == nullptr) {
        // The row went away: it still completes, without a result.
        HandleResult(row, "", 0, kResultNotChecked);
        return;
    }
    std::string& checkUrl = bookmark->CheckUrl;
    checkUrl = TrimText(bookmark->Url());
    // A drive path ("X:...") and, on this system, an absolute path are local.
    // Tested before the prefix: an absolute path has no ':' either, but it
    // names a file, not a host.
    const bool localForm = (checkUrl.size() > 1 && checkUrl[1] == ':') || IsPosixPath(checkUrl);
    if (IsBrowserSource() && !localForm && checkUrl.find(':') == std::string::npos) checkUrl = "https://" + checkUrl;
    const RCrackUrl parts = CrackUrl(checkUrl);

    // The exclusion list knows the URL as read, not the trimmed one.
    if (IsExcluded(bookmark->Url())) {
        HandleResult(row, "", 0, kResultExcluded);
        return;
    }
    const std::string scheme = AsciiUpperCase(parts.sScheme);
    const bool http = scheme == "HTTP" || scheme == "HTTPS";
    if (!parts.bValid) {
        if (scheme == "FILE" || localForm)
            CheckLocal(row);
        else
            HandleResult(row, "", 0, http ? kResultBadUrl : kResultNotChecked);
        return;
    }
    if (scheme.find("FILE") != std::string::npos || localForm)
        CheckLocal(row);
    else if (http)
        StartWorker(row);
    else
        HandleResult(row, "", 0, kResultNotChecked);
}

void TMyCheck::CheckLocal(int row) {
    TBookmark* bookmark = BookmarkOfRow(GridRow(row));
    std::string& checkUrl = bookmark->CheckUrl;
    checkUrl = ReplaceChar(checkUrl, '|', ':');
    std::string path;
    if (checkUrl.size() > 1 && checkUrl[1] == ':') {
        checkUrl = "FILE://" + checkUrl;
    } else if (IsPosixPath(checkUrl)) {
        // An absolute path is checked as it is, in its "file://" form.
        path = checkUrl;
        checkUrl = "file://" + checkUrl;
    }
    bookmark->UrlAfterCheck = checkUrl;
    bookmark->RequestedUrl = checkUrl;

    if (AsciiUpperCase(checkUrl.substr(0, 7)) != "FILE://") {
        HandleResult(row, "", 0, kResultNotChecked);
        return;
    }
    // "file:///p" and "file://localhost/p" name "/p"; another host's path is
    // kept as it is and never found; drive forms never exist here.
    if (path.empty()) path = UrlToFilePath(checkUrl);
    std::int32_t code = kResultLocalMissing;
    if (MyFileExists(path)) {
        if (IsWebsiteMode()) {
            std::string text;
            LoadTextFile(path, text);
            CrawlPage(bookmark, "", text);
        }
        code = kResultLocalFound;
    } else if (MyDirectoryExists(path)) {
        code = kResultLocalFound;
    }
    HandleResult(row, "", 0, code);
}

void TMyCheck::StartWorker(int row) {
    TEngineState& s = Engine();
    TBookmark* bookmark = BookmarkOfRow(GridRow(row));
    auto* thread = new TCheckThread([this](TCheckThread& t) { ThreadDone(&t); }, this);
    RunningThreads.push_back(thread);
    thread->Row = row;
    thread->ViaBrowser = bookmark->ViaBrowser;
    thread->Url = RequestUrl(bookmark->CheckUrl);
    bookmark->RequestedUrl = thread->Url;
    thread->Attempts = 2;
    thread->UsePreconfigProxy = true;
    thread->UseWinInetCookies = false;
    thread->UserAgent = GetCheckUserAgent();
    thread->Timeout = 60;
    if (IResultGridRow* gridRow = GridRow(row)) {
        gridRow->SetCellText(s.Ui.Columns.colStatusText, TranslateText("checking..."));
        gridRow->SetCellImageIndex(s.Ui.Columns.colImage, kImageChecking);
    }
    thread->start();
}

void TMyCheck::ThreadDone(TCheckThread* thread) {
    RunningThreads.erase(std::remove(RunningThreads.begin(), RunningThreads.end(), thread),
                         RunningThreads.end());
    const int row = thread->Row;
    TBookmark* bookmark = BookmarkOfRow(GridRow(row));
    if (bookmark != nullptr) {
        bookmark->UrlAfterCheck = thread->FinalUrl;
        if (IsWebsiteMode()) CrawlPage(bookmark, thread->ResponseHeaders, thread->Content);
    }
    if (thread->StatusCode >= 200 && thread->StatusCode <= 299)
        HandleResult(row, thread->Content, 0, kResultPage);
    else
        HandleResult(row, thread->Content, thread->StatusCode, kResultHttpStatus);
}

void TMyCheck::CheckAbort() {
    TEngineState& s = Engine();
    if (!s.IsCheckRunning || IsCheckAborted()) return;
    SetCheckAbort(true);
    for (auto it = RunningThreads.rbegin(); it != RunningThreads.rend(); ++it) (*it)->CloseClientHandles();
    // Hand-backs, completions and queued row events go on while we wait.
    while (s.IsCheckRunning) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    IResultGrid* grid = s.Ui.Grid;
    if (grid == nullptr) return;
    TGridUpdate update(grid);
    for (int i = 0; i < grid->GetCount(); ++i)
        grid->GetItem(i)->SetCellImageIndex(s.Ui.Columns.colImage, kImageNone);
}

void DispatchChecks() {
    TEngineState& s = Engine();
    if (!s.IsCheckRunning) return;
    while (CheckEngine != nullptr && s.CheckDone < s.CheckTotal && s.CheckRunningCount < kMaxRunningChecks &&
           !IsCheckAborted()) {
        const int row = NextMarkedRow();
        if (row < 0) break;
        BookmarkOfRow(GridRow(row))->SetMarked(false);
        ++s.CheckRunningCount;
        QCoreApplication::postEvent(CheckEngine->CheckRowReceiver(), new TCheckRowEvent(row));
    }
    // Nothing dispatched and nothing running: no later completion would come.
    if (s.CheckRunningCount == 0) EndCheck();
}

int NextMarkedRow() {
    IResultGrid* grid = Engine().Ui.Grid;
    if (grid == nullptr) return -1;
    TBookmarkList* list = BookmarkList();
    const int count = grid->GetCount();
    // No marked bookmark shows on a row below the list's hint.
    const int start = list == nullptr ? 0 : std::max(0, list->LowestMarkedRow());
    for (int i = start; i < count; ++i) {
        const TBookmark* b = BookmarkOfRow(grid->GetItem(i));
        if (b != nullptr && b->Marked()) {
            if (list != nullptr) list->RaiseLowestMarkedRow(i);
            return i;
        }
    }
    if (list != nullptr) list->RaiseLowestMarkedRow(count);
    return -1;
}

void ShowCheckProgress() {
    const TEngineState& s = Engine();
    int n = s.CheckRunningCount >= 5 ? s.CheckDone + kMaxRunningChecks : s.CheckDone + s.CheckRunningCount;
    n = std::min(n, s.CheckTotal);
    s.Ui.ShowProgressText(TranslateText("Check:") + " " + std::to_string(n) + "/" + std::to_string(s.CheckTotal));
}

void CompleteRowCheck() {
    TEngineState& s = Engine();
    --s.CheckRunningCount;
    ++s.CheckDone;
    ShowCheckProgress();
    // Further rows, or the end of the check when nothing runs any more.
    DispatchChecks();
}
