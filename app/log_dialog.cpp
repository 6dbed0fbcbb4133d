#include "app/log_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>

#include <memory>
#include <utility>
#include <vector>

#include "controls/align.h"
#include "controls/button.h"
#include "controls/form_preparation.h"
#include "controls/page_control.h"
#include "controls/progress_window.h"
#include "controls/qv_bit_btn.h"
#include "controls/qv_panel.h"
#include "controls/qv_status_bar.h"
#include "diagnostics/thread_tracer.h"
#include "engine/check/binary_body_filter.h"
#include "engine/check/recheck_runner.h"
#include "diagnostics/worker_exception.h"
#include "engine/check/worker_threads.h"
#include "engine/http/idn_encoding.h"
#include "engine/http/my_win_inet.h"
#include "engine/sources/program_settings.h"
#include "foundation/busy_cursor.h"
#include "foundation/dpi_scaling.h"
#include "foundation/markup_cleaning.h"
#include "foundation/message_boxes.h"
#include "foundation/shell_open.h"
#include "foundation/string_routines.h"
#include "foundation/url_coding.h"
#include "foundation/url_parts.h"
#include "views/web_view_lite.h"
#include "views/plus_memo.h"
#include "views/shown_beginning.h"

TdlgLog* LogDialog = nullptr;

namespace {

int S(int v) { return ScaleForDpi(v); }

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Runs the action when the scope ends, however it ends.
class TAtScopeEnd {
public:
    explicit TAtScopeEnd(std::function<void()> action) : action_(std::move(action)) {}
    ~TAtScopeEnd() { action_(); }
    TAtScopeEnd(const TAtScopeEnd&) = delete;
    TAtScopeEnd& operator=(const TAtScopeEnd&) = delete;

private:
    std::function<void()> action_;
};

// The URL of a GET as typed: blanks encoded, the anchor dropped and the
// scheme in lower case. A typed address is no HTML: "&amp;" in it is meant.
std::string RequestUrl(const std::string& typed) {
    std::string url = StrReplaceAll(typed, " ", "%20", false);
    url = RemoveUrlAnchor(url);
    url = StrReplaceAll(url, "http://", "http://", true);
    return StrReplaceAll(url, "https://", "https://", true);
}

std::string TabCaption(const std::string& title, int lineCount) {
    return title + "  (" + std::to_string(lineCount) + ")  ";
}

// The page source as the source tab shows it: CR LF breaks, long lines
// broken (the beginning of a huge page only), set in one step.
void ShowSource(TPlusMemo* memo, const std::string& content) {
    memo->BeginUpdate();
    TAtScopeEnd endUpdate([memo] { memo->EndUpdate(); });
    memo->SetTextWrapped(content);
}

}  // namespace

// --- TLogThread ---

TLogThread::TLogThread() {
    setObjectName(QStringLiteral("LogThread"));
    setStackSize(kCheckThreadStackSize);
    // The object lives on the main thread; it goes once its body has ended.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TLogThread::~TLogThread() = default;

void TLogThread::run() {
    SetCurrentThreadLowestPriority();
    Execute();
}

void TLogThread::Execute() {
    TraceThreadEnter(this);
    TraceThreadSetName(this, Url);
    // The dialog gets its buttons back whatever happens here.
    const auto showResult = [this] {
        Synchronize([this] {
            if (LogDialog != nullptr) LogDialog->ShowResult(*this);
        });
    };
    try {
        try {
            if (IsHttpUrl(Url)) DoRequest();
        } catch (...) {
            showResult();
            throw;
        }
        showResult();
    } catch (...) {
        ReportWorkerException(this);
    }
    TraceThreadLeave();
}

void TLogThread::DoRequest() {
    const auto client = std::make_unique<TMyWinInet>();
    FinalUrl = Url;
    client->OnBeforeDocDownload = [this](TMyWinInet& sender, const std::string& headers, std::int32_t statusCode,
                                         std::int32_t& maxKB,
                                         bool& cancel) { HeaderFilter(sender, headers, statusCode, maxKB, cancel); };
    client->OnCheckAbort = [this](TMyWinInet& sender, bool& abort) { AbortPoll(sender, abort); };
    client->OnLog = [this](TMyWinInet& sender, std::uint8_t level, const std::string& text) {
        HandleLogLine(sender, level, text);
    };
    client->Url = IdnEncodeUrl(Url);
    client->UseWinInetCookies = UseWinInetCookies;
    client->UserAgent = UserAgent;
    client->UsePreconfigProxy = UsePreconfigProxy;
    client->Timeout = Timeout;
    client->AcceptLanguage = "en";
    if (Method == 0) client->Get();
    ResponseHeaders = std::move(client->ResponseHeaders);
    Content = std::move(client->Content);
    StatusCode = client->StatusCode;
    ErrorCode = client->ErrorCode;
    FinalUrl = std::move(client->Url);
}

void TLogThread::HeaderFilter(TMyWinInet& /*sender*/, const std::string& headers, std::int32_t /*statusCode*/,
                              std::int32_t& maxKB, bool& /*cancel*/) {
    if (IsBinaryBody(Url, headers)) maxKB = 1;
}

void TLogThread::AbortPoll(TMyWinInet& /*sender*/, bool& abort) {
    abort = LogDialog != nullptr && LogDialog->AbortRequested.load();
}

void TLogThread::HandleLogLine(TMyWinInet& /*sender*/, std::uint8_t /*level*/, const std::string& text) {
    LogLine = text;
    Synchronize([this] { ShowLogLine(); });
}

void TLogThread::ShowLogLine() {
    if (LogDialog == nullptr) return;
    LogDialog->MemoLog->GetLines()->Add(LogLine);
    LogDialog->UpdateLogCaption();
}

void TLogThread::Synchronize(const std::function<void()>& fn) {
    // This object belongs to the main thread, so the call runs there.
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

// --- TdlgLog ---

TdlgLog::TdlgLog(QWidget* owner) : TModalDialog(owner) {
    setObjectName(QStringLiteral("dlgLog"));
    setWindowTitle(QStringLiteral("Show Log"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(S(690), S(557));
    setMinimumSize(S(520), S(350));

    Panel1 = new TQVPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetColor(clBtnFace);
    Panel1->SetBevelOuter(TBevelCut::bvNone);
    Panel1->resize(width(), S(89));
    Panel1->Loaded();
    SetAlign(Panel1, TAlign::alTop);

    dfUrl = new QLineEdit(Panel1);
    dfUrl->setObjectName(QStringLiteral("dfUrl"));
    dfUrl->setGeometry(S(12), S(33), S(461), S(23));

    pbGET = new TButton(QStringLiteral("&GET"), Panel1);
    pbGET->setObjectName(QStringLiteral("pbGET"));
    pbGET->setGeometry(S(485), S(32), S(60), S(25));
    pbGET->setDefault(true);
    pbEdge = new TQVButton(QStringLiteral("Edge"), Panel1);
    pbEdge->setObjectName(QStringLiteral("pbEdge"));
    pbEdge->setGeometry(S(551), S(32), S(60), S(25));
    pbAbort = new TButton(QStringLiteral("Abort"), Panel1);
    pbAbort->setObjectName(QStringLiteral("pbAbort"));
    pbAbort->setGeometry(S(617), S(32), S(60), S(25));
    pbAbort->setEnabled(false);

    QVPageControl1 = new TQVPageControl(this);
    QVPageControl1->setObjectName(QStringLiteral("QVPageControl1"));
    QVPageControl1->SetTabHeight(26);
    QVPageControl1->SetTabSlant(TTabSlant::slRight);
    QVPageControl1->SetOptions(pgBoldActiveTab);
    QVPageControl1->Setaaa_ThemeXP(true);

    tsLog = new TQVTabSheet(QVPageControl1);
    tsLog->setObjectName(QStringLiteral("tsLog"));
    tsLog->SetCaption("Log");
    tsLog->SetTabWidth(S(45));
    MemoLog = new TPlusMemo(tsLog);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->SetReadOnly(true);
    MemoLog->Setaaa_HighlightLog(true);
    MemoLog->Setaaa_Keywords({"cloudflare #yellow #red"});
    MemoLog->Loaded();
    SetAlign(MemoLog, TAlign::alClient);

    tsHtmlSource = new TQVTabSheet(QVPageControl1);
    tsHtmlSource->setObjectName(QStringLiteral("tsHtmlSource"));
    tsHtmlSource->SetCaption("HTML-Source");
    tsHtmlSource->SetTabWidth(S(102));
    MemoSource = new TPlusMemo(tsHtmlSource);
    MemoSource->setObjectName(QStringLiteral("MemoSource"));
    MemoSource->SetReadOnly(true);
    MemoSource->Loaded();
    SetAlign(MemoSource, TAlign::alClient);

    tsPage = new TQVTabSheet(QVPageControl1);
    tsPage->setObjectName(QStringLiteral("tsPage"));
    tsPage->SetCaption("Page");
    tsPage->SetTabWidth(S(52));
    WebViewLite1 = new TWebViewLite(tsPage);
    WebViewLite1->setObjectName(QStringLiteral("WebViewLite1"));
    WebViewLite1->Setaaa_Border(false);
    WebViewLite1->Setaaa_WrapAtBorder(true);
    SetAlign(WebViewLite1, TAlign::alClient);
    WebViewLite1->Loaded();
    WebViewLite1->aaa_OnLinkClick = [this](QObject* sender, const std::string& url) {
        WebViewLite1aaa_OnLinkClick(sender, url);
    };
    WebViewLite1->aaa_OnLinkHover = [this](QObject* sender, const std::string& url) {
        WebViewLite1aaa_OnLinkHover(sender, url);
    };

    // A status panel whose parent is no status line: it stays where it is
    // docked, at the bottom of the page. Placed at the bottom first, so that
    // it docks below the viewer's horizontal bar.
    QVStatusBar1 = new TQVStatusBar(WebViewLite1);
    QVStatusBar1->setObjectName(QStringLiteral("QVStatusBar1"));
    QVStatusBar1->Setaaa_IsStatusPanel(true);
    QVStatusBar1->SetMyHeaderHeight(23);
    QVStatusBar1->resize(QVStatusBar1->width(), S(23));
    QVStatusBar1->Loaded();
    QVStatusBar1->setGeometry(0, WebViewLite1->height() - QVStatusBar1->height(), WebViewLite1->width(),
                              QVStatusBar1->height());
    SetAlign(QVStatusBar1, TAlign::alBottom);

    QVPageControl1->Loaded();
    SetAlign(QVPageControl1, TAlign::alClient);
    QVPageControl1->OnChange = [this](QObject*) { QVPageControl1Change(); };

    connect(pbGET, &QPushButton::clicked, this, [this] { pbGETClick(); });
    connect(pbEdge, &QPushButton::clicked, this, [this] { pbEdgeClick(); });
    connect(pbAbort, &QPushButton::clicked, this, [this] { pbAbortClick(); });

    LogDialog = this;
    FormCreate();
}

TdlgLog::~TdlgLog() {
    // Freed while a GET still runs (not by closing, which waits for its
    // end): the worker is told to stop and its last hand-backs are served
    // before the dialog goes, since they reach it.
    if (thread_ != nullptr) {
        AbortRequested = true;
        while (thread_ != nullptr && Busy) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (LogDialog == this) LogDialog = nullptr;
}

void TdlgLog::FormCreate() {
    PrepareFormOnCreate(this);
    QVPageControl1->SetActivePage(tsLog);
    LogTitle = "Logfile";
    SourceTitle = "HTML Sourcecode";
    AbortRequested = false;
    Busy = false;
    MemoLog->SetText("");
    MemoSource->SetText("");
}

void TdlgLog::FormShow() {
    PrepareFormOnShow(this);
    dfUrl->setText(IsHttpUrl(PresetUrl) ? Q(PresetUrl) : QStringLiteral("https://"));
    // The URL first, as the first control of the form; Enter runs GET.
    dfUrl->setFocus();
}

void TdlgLog::pbGETClick() { TestViaHttp("GET"); }

void TdlgLog::pbEdgeClick() { TestViaEdgeHelper(); }

void TdlgLog::pbAbortClick() { AbortRequested = true; }

bool TdlgLog::FormCloseQuery() { return !Busy; }

void TdlgLog::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    TModalDialog::closeEvent(event);
}

void TdlgLog::done(int result) {
    if (!FormCloseQuery()) return;
    TModalDialog::done(result);
}

void TdlgLog::UpdateLogCaption() { tsLog->SetCaption(TabCaption(LogTitle, MemoLog->GetLines()->Count())); }

void TdlgLog::UpdateSourceCaption() {
    tsHtmlSource->SetCaption(TabCaption(SourceTitle, MemoSource->GetLines()->Count()));
}

void TdlgLog::TestViaHttp(const std::string& /*methodName*/) {
    const std::string typed = dfUrl->text().toStdString();
    if (!IsHttpUrl(typed)) {
        ShowInfoMessage(TranslateText("Error in URL"));
        return;
    }
    Busy = true;
    SetBusyCursor(kCursorHourglass);
    AbortRequested = false;
    pbGET->setEnabled(false);
    pbEdge->setEnabled(false);
    pbAbort->setEnabled(true);

    MemoLog->SetText("");
    MemoSource->SetText("");
    ForgetPage();
    QVPageControl1->SetActivePage(tsLog);
    UpdateLogCaption();
    UpdateSourceCaption();

    auto* thread = new TLogThread;
    thread->Url = RequestUrl(typed);
    thread->UsePreconfigProxy = true;
    thread->UseWinInetCookies = false;
    thread->UserAgent = GetCheckUserAgent();
    thread->Timeout = 60;
    thread->Method = 0;
    thread_ = thread;
    thread->start();
}

void TdlgLog::ShowResult(TLogThread& thread) {
    TAtScopeEnd idle([this] {
        pbGET->setEnabled(true);
        pbEdge->setEnabled(true);
        pbAbort->setEnabled(false);
        SetBusyCursor(kCursorNormal);
        Busy = false;
    });
    pageSource_ = std::move(thread.Content);
    ShowSource(MemoSource, pageSource_);
    UpdateSourceCaption();
}

void TdlgLog::TestViaEdgeHelper() {
    MemoLog->SetText("");
    MemoSource->SetText("");
    ForgetPage();
    QVPageControl1->SetActivePage(tsLog);

    pbGET->setEnabled(false);
    pbEdge->setEnabled(false);
    pbAbort->setEnabled(false);
    Busy = true;
    TAtScopeEnd idle([this] {
        HideProgressWindow();
        pbGET->setEnabled(true);
        pbEdge->setEnabled(true);
        pbAbort->setEnabled(false);
        Busy = false;
    });
    ShowProgressWindow(this, "Check via Browser", "Please wait...");

    std::int32_t status = 0;
    std::string finalUrl;
    std::string headers;
    std::string page;
    // No abort predicate: the check's abort flag stays set from a cancelled
    // check until the next one starts and would end this wait at once; the
    // runner's deadline ends it instead.
    RunEdgeHelper(dfUrl->text().toStdString(), status, finalUrl, headers, page);

    std::string log;
    for (const std::string& line : SplitTextLines(headers)) log += "hdr> " + line + std::string(CRLF);
    MemoLog->SetText(TrimText(log) + std::string(CRLF) + "Statuscode: " + std::to_string(status) + std::string(CRLF) +
                     "Url=" + finalUrl);
    pageSource_ = std::move(page);
    ShowSource(MemoSource, pageSource_);
    UpdateLogCaption();
    UpdateSourceCaption();
}

void TdlgLog::QVPageControl1Change() {
    if (QVPageControl1->ActivePage() != tsPage) return;
    WebViewLite1->Clear();
    // The page as it came, not the source tab's text, whose lines were
    // broken for reading: a break there would be a blank on the page.
    // Without a page address or base folder, relative links and images stay
    // unresolved.
    // Of a huge page only the part that the viewer lays out is cleaned; the
    // viewer counts the rest as left out.
    if (pageSource_.empty()) return;
    const TShownBeginning beginning = ShownHtmlBeginning(pageSource_);
    WebViewLite1->LoadHtml(RemoveScriptsAndStyles(beginning.Text), "", "", beginning.LeftOutBytes);
}

void TdlgLog::ForgetPage() {
    WebViewLite1->Clear();
    // Swapped out, not cleared: a huge page's memory goes back at once.
    std::string().swap(pageSource_);
}

void TdlgLog::WebViewLite1aaa_OnLinkClick(QObject* /*Sender*/, const std::string& sUrl) { OpenDocument(sUrl); }

void TdlgLog::WebViewLite1aaa_OnLinkHover(QObject* /*Sender*/, const std::string& sUrl) {
    QVStatusBar1->SetText(Q(sUrl));
}
