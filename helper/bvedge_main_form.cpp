/*
 * Drives one page load in a headless browser and turns it into one result. FormShow starts Timer1,
 * whose ticks wait for the loader, create the browser and watch the deadlines; Edge1AfterCreated
 * then posts the event that leads to CheckUrl. CheckUrl waits while processing events, and the
 * browser's callbacks meanwhile set Navigating, StatusCode, Html and HtmlDone, which it reads. For
 * a job, checked_ lets either CheckUrl or NoBrowserEngine produce the result, not both. The result
 * then goes to the job file and the form closes itself.
 */
#include "helper/bvedge_main_form.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "controls/align.h"
#include "controls/form_preparation.h"
#include "controls/qv_edit.h"
#include "controls/qv_form_styler.h"
#include "controls/qv_panel.h"
#include "controls/qv_tool_bar.h"
#include "diagnostics/exception_reporter.h"
#include "foundation/command_line_values.h"
#include "foundation/crc32.h"
#include "foundation/dev_tests.h"
#include "foundation/file_paths.h"
#include "foundation/message_boxes.h"
#include "foundation/module_startup.h"
#include "foundation/my_timeout.h"
#include "foundation/waits.h"
#include "helper/job_exchange.h"
#include "platform/headless_browser.h"

namespace {

// Posted by Edge1AfterCreated; arrives once, so CheckUrl runs once.
constexpr QEvent::Type kBrowserInitialized = static_cast<QEvent::Type>(QEvent::User + 1);

}  // namespace

void SleepSecondsWithMessages(int seconds, const std::function<bool()>& stop) {
    TMyTimeout timeout;
    timeout.StartSeconds(seconds < 1 ? 1 : seconds);
    while (!timeout.IsTimedOut() && !(stop && stop())) SleepWithMessages(1);
}

bool WaitWithMessages(int ms, const std::function<bool()>& done) {
    TMyTimeout timeout;
    timeout.StartMilliseconds(ms);
    while (!done()) {
        SleepWithMessages(1);
        if (timeout.IsTimedOut()) return false;
    }
    return true;
}

TfrmBVEdgeMain::TfrmBVEdgeMain(const TEdgeRun& run, TWVLoader& loader, QWidget* parent)
    : QWidget(parent), run_(run), loader_(loader) {
    resize(800, 600);
    FormPanel1 = new TQVPanel(this);
    SetAlign(FormPanel1, TAlign::alClient);

    QVToolBar1 = new TQVToolBar(FormPanel1);
    QVToolBar1->SetShowCaptions(true);
    QVToolBar1->SetHeight(26);
    SetAlign(QVToolBar1, TAlign::alTop);
    dfUrl = new TQVEdit(QVToolBar1);
    dfUrl->resize(600, 22);
    ToolButtonSeparator1 = new TToolButton(QVToolBar1);
    ToolButtonSeparator1->SetStyle(TToolButtonStyle::tbsSeparator);
    pbOpenUrl = new TToolButton(QVToolBar1);
    pbOpenUrl->SetCaption("GO");
    QVToolBar1->Loaded();
    connect(pbOpenUrl, &QAbstractButton::clicked, this, [this] { pbOpenUrlClick(); });

    QVPanel1 = new TQVPanel(FormPanel1);
    SetAlign(QVPanel1, TAlign::alClient);
    // The engine runs headless: the browser's parent only keeps its place.
    WVWindowParent1 = new QWidget(QVPanel1);
    SetAlign(WVWindowParent1, TAlign::alClient);

    Edge1 = new TWVBrowser(this);
    Edge1->OnAfterCreated = [this] { Edge1AfterCreated(); };
    Edge1->OnCreateFailed = [this](const std::string& reason) { NoBrowserEngine(reason, run_.devMode); };
    Edge1->OnNavigationStarting = [this] { Edge1NavigationStarting(); };
    Edge1->OnNavigationCompleted = [this](int status) { Edge1NavigationCompleted(status); };
    Edge1->OnWebResourceResponseReceived = [this](const std::string& id) { Edge1WebResourceResponseReceived(id); };
    Edge1->OnDownloadStarting = [this] { Edge1DownloadStarting(); };
    Edge1->OnNewWindowRequested = [this] { Edge1NewWindowRequested(); };
    Edge1->OnRetrieveHTMLCompleted = [this](bool ok, const std::string& html) { Edge1RetrieveHTMLCompleted(ok, html); };

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The engine's answer is taken at once, not at the timer's next look.
    loader_.OnStartSettled = [this] { LookAtEngineSoon(); };

    // The window's own frame: caption bar, maximise and edge resizing.
    QVFormStyler1 = new TQVFormStyler(this);
    QVFormStyler1->Setbtn_Maximize(true);
    QVFormStyler1->Setopt_Resizable(true);
    QVFormStyler1->Loaded();

    MyExceptHandler1 = new TMyExceptHandler(this);
    MyExceptHandler1->SetKillFrozenExeSeconds(120);
    MyExceptHandler1->AutoContinue = true;
    MyExceptHandler1->Loaded();

    // Comes last because it fills dfUrl, which must exist by then.
    FormCreate();
}

TfrmBVEdgeMain::~TfrmBVEdgeMain() {
    Closing = true;
    // The loader outlives the form and its callback captures `this`, so it must be cleared here.
    loader_.OnStartSettled = nullptr;
}

void TfrmBVEdgeMain::FormCreate() {
    HandleTestBuildParam();
    OfferEmbedDebugInfo(false);
    PrepareFormOnCreate(this);
    Closing = false;
    // Copies of the program in different folders get different titles, barring a checksum
    // collision.
    setWindowTitle(QString::fromStdString("[BVEDGE-" + Crc32Text(ProgramDir()) + "]"));
    dfUrl->setText(QString::fromStdString(run_.jobUrl));
    FirstResponse = true;
    // Every error report names the URL.
    MyExcept->SetExtraInfo("URL: " + run_.jobUrl);
}

void TfrmBVEdgeMain::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; they must not start the waiting again.
    if (!e->spontaneous()) FormShow();
}

void TfrmBVEdgeMain::FormShow() {
    if (isVisible()) PrepareFormOnShow(this);
    if (checked_) return;
    // The deadline runs from the first call: with the default 60 s, a second show after 20 s
    // leaves 40 s, not a new 60.
    if (!waitingForEngine_) {
        waitingForEngine_ = true;
        engineStart_.StartMilliseconds(run_.waits.engineStartMs);
    }
    Timer1->start();
    // A loader that settled before this call is looked at without waiting for the timer's first
    // 100 ms.
    if (loader_.Initialized() || loader_.InitializationError()) LookAtEngineSoon();
}

void TfrmBVEdgeMain::LookAtEngineSoon() {
    // From the event loop: the loader may be in the middle of its pipe's
    // handling, and a failure shows a box.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // By the time the queued call runs, the browser may exist or the wait may have failed;
            // both stop the timer, and the look is then dropped.
            if (Timer1->isActive()) Timer1Timer();
        },
        Qt::QueuedConnection);
}

void TfrmBVEdgeMain::Timer1Timer() {
    // Stopped during the look, so that no tick enters again while a failure box is open. The
    // branches that go on waiting start it again.
    Timer1->stop();
    if (checked_) return;
    // Tested before the creation state, so a loader error ends the wait even while the browser is
    // being created.
    if (loader_.InitializationError()) {
        NoBrowserEngine(loader_.ErrorMessage(), true);
        return;
    }
    // Must come before the Initialized test: the loader can still be initialized during the
    // creation, and each tick would then call CreateBrowser again.
    if (creatingBrowser_) {
        if (browserCreate_.IsTimedOut()) {
            NoBrowserEngine("The browser engine did not prepare its page.", run_.devMode);
            return;
        }
        Timer1->start();
        return;
    }
    if (loader_.Initialized()) {
        creatingBrowser_ = true;
        browserCreate_.StartMilliseconds(run_.waits.createMs);
        // The timer goes on looking until the creation ends either way.
        Timer1->start();
        // Called after the timer's start: if success or failure is reported from inside this call,
        // it stops the timer, and a later start would undo that.
        Edge1->CreateBrowser(loader_);
        return;
    }
    if (engineStart_.IsTimedOut()) {
        NoBrowserEngine("The browser engine did not answer.", run_.devMode);
        return;
    }
    Timer1->start();
}

void TfrmBVEdgeMain::NoBrowserEngine(const std::string& reason, bool showBox) {
    // Nothing is waited for any more.
    Timer1->stop();
    creatingBrowser_ = false;
    if (showBox) ShowInfoMessageSystemModal(reason);
    // Developer mode writes no result and leaves the form open. For a job, a set checked_ means
    // that the result is already being made or written; it is tested after the box, as events may
    // have run while that was open.
    if (run_.devMode || checked_) return;
    // The runner would otherwise wait out its deadline for nothing.
    checked_ = true;
    WriteResult(0, {}, {}, {});
}

bool TfrmBVEdgeMain::EngineEnded() const { return loader_.EngineEnded(); }

void TfrmBVEdgeMain::Settle() {
    SleepSecondsWithMessages(run_.waits.settleSeconds, [this] { return EngineEnded(); });
}

void TfrmBVEdgeMain::Edge1AfterCreated() {
    Timer1->stop();
    if (Closing) return;
    Edge1->ScriptDialogsEnabled = false;
    // Posted, not called: CheckUrl waits for further browser events and so must not run inside the
    // browser's own callback.
    QCoreApplication::postEvent(this, new QEvent(kBrowserInitialized));
}

bool TfrmBVEdgeMain::event(QEvent* e) {
    if (e->type() == kBrowserInitialized) {
        WMMyBrowserInitialized();
        return true;
    }
    return QWidget::event(e);
}

void TfrmBVEdgeMain::WMMyBrowserInitialized() {
    // NoBrowserEngine may have written the empty result while this event was queued. The flag is
    // set before CheckUrl because its waits process events, among them a repeated show.
    if (checked_) return;
    checked_ = true;
    CheckUrl();
}

void TfrmBVEdgeMain::Edge1NavigationStarting() {
    if (Closing) return;
    Navigating = true;
}

void TfrmBVEdgeMain::Edge1NavigationCompleted(int statusCode) {
    if (Closing) return;
    StatusCode = statusCode;
    Navigating = false;
}

void TfrmBVEdgeMain::Edge1WebResourceResponseReceived(const std::string& requestId) {
    // Only the first response counts; its lines are read when the result is
    // written, as the engine may report the raw headers after the response.
    if (!FirstResponse) return;
    FirstResponse = false;
    firstResponseId_ = requestId;
}

// Counts a download as status 200 but does not end the navigation wait: that takes
// Edge1NavigationCompleted, the engine's end or the deadline.
void TfrmBVEdgeMain::Edge1DownloadStarting() {
    if (Closing) return;
    // The engine refuses every download: no dialog, no file.
    StatusCode = 200;
}

void TfrmBVEdgeMain::Edge1NewWindowRequested() {
    // The window was closed before it loaded anything.
}

// A failed retrieval sets HtmlDone too, so RetrieveHtml goes on with the text it was given and
// does not wait out its time.
void TfrmBVEdgeMain::Edge1RetrieveHTMLCompleted(bool /*success*/, const std::string& html) {
    if (Closing) return;
    Html = html;
    HtmlDone = true;
}

void TfrmBVEdgeMain::CheckUrl() {
    std::int32_t status = 0;
    std::string finalUrl;
    std::string html;
    StatusCode = 0;

    // Set here already, as Edge1NavigationStarting may come only later; the wait below would
    // otherwise find it false and end at once.
    Navigating = true;
    Edge1->Navigate(run_.jobUrl);
    const bool timedOut = !WaitWithMessages(run_.waits.navigationMs, [this] { return !Navigating || EngineEnded(); });
    // StatusCode is read after the settling, so a navigation completed meanwhile, such as a
    // script's redirect, replaces the first status.
    Settle();
    // After a timeout the status stays 0 and the URL and HTML stay empty, but the headers of a
    // response already seen are still written.
    if (!timedOut && !EngineEnded()) {
        status = StatusCode;
        // A 204 still has its HTML fetched; a 304 or 404 is reported with an empty one.
        if (status >= 200 && status <= 299) html = RetrieveHtml();
        Edge1->RequestSource();
        // The wait's outcome is not needed: if no URL came in time, an empty Source() is replaced
        // by the job's URL below.
        WaitWithMessages(run_.waits.sourceMs, [this] { return Edge1->SourceReady() || EngineEnded(); });
        finalUrl = Edge1->Source();
        // Nothing was committed (a download): the page is still the job's.
        if ((finalUrl.empty() || finalUrl == "about:blank") && run_.jobUrl != "about:blank") finalUrl = run_.jobUrl;
    }
    // A browser that died on the way leaves the empty result, as none at all.
    if (EngineEnded()) {
        WriteResult(0, {}, {}, {});
        return;
    }
    // The raw header lines may come after the response: they are read last.
    const std::string headers = FirstResponse ? std::string() : Edge1->ResponseHeaderText(firstResponseId_);
    WriteResult(status, finalUrl, headers, html);
}

std::string TfrmBVEdgeMain::RetrieveHtml() {
    Html.clear();
    // Cleared before the request, or the wait would take an earlier answer for this one.
    HtmlDone = false;
    Edge1->RetrieveHTML();
    if (!WaitWithMessages(run_.waits.htmlMs, [this] { return HtmlDone || EngineEnded(); })) return {};
    return Html;
}

void TfrmBVEdgeMain::WriteResult(std::int32_t status, const std::string& finalUrl, const std::string& headers,
                                 const std::string& html) {
    if (run_.devMode) {
        ShowInfoMessage("StatusCode: " + std::to_string(status) + "\r\nUrlAfterCheck: " + finalUrl);
        return;
    }
    TEdgeResult result;
    result.statusCode = status;
    result.urlAfterCheck = finalUrl;
    result.headers = headers;
    result.html = html;
    WriteEdgeResult(run_.jobFileName, result);
    // Queued, so that the caller, CheckUrl or NoBrowserEngine, has returned before closeEvent runs
    // and emits closed().
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TfrmBVEdgeMain::FormCloseQuery(bool& canClose) {
    Closing = true;
    canClose = true;
}

void TfrmBVEdgeMain::FormClose() {
    if (!run_.devMode && !DevMachine()) MyExcept->SetTerminateMode();
}

void TfrmBVEdgeMain::closeEvent(QCloseEvent* e) {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
    emit closed();
}

// Loads the typed address outside CheckUrl: the callbacks still update the fields, but no result
// is written or shown.
void TfrmBVEdgeMain::pbOpenUrlClick() { Edge1->Navigate(dfUrl->text().toStdString()); }
