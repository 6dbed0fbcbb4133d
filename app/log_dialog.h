#pragma once
// The log window TdlgLog ("Show Log"): one URL examined by hand. GET runs a
// single request with the check's HTTP client and settings on a worker
// thread (TLogThread) and shows every step of it as log lines while it
// runs, then the page source and, on its own tab, the page. Edge runs the
// browser helper program on the URL and shows its headers, status and
// final URL. A running GET can be aborted; the window cannot be closed
// while a test runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include <QPointer>
#include <QThread>

#include "app/modal_dialog.h"
#include "diagnostics/traced_thread.h"

class QCloseEvent;
class QLineEdit;
class TButton;
class TMyWinInet;
class TWebViewLite;
class TPlusMemo;
class TQVButton;
class TQVPageControl;
class TQVPanel;
class TQVStatusBar;
class TQVTabSheet;
class TdlgLog;

// The dialog the main window shows, nullptr while none exists. The log
// thread reaches its dialog only through it; it stays valid while a thread
// runs, because the dialog refuses to close while busy.
extern TdlgLog* LogDialog;

// The worker of one GET: runs the request on a thread of its own (4 MB of
// stack, the check workers' lowered priority), hands every log line and, at
// its end, its result to the main thread with a blocking call, and deletes
// itself once it has ended.
class TLogThread : public QThread, public TTracedThread {
    Q_OBJECT
public:
    // Created on the main thread; not started.
    TLogThread();
    ~TLogThread() override;

    std::string ClassName() const override { return "TLogThread"; }

    // The request.
    std::string Url;
    // 0: TMyWinInet::Get.
    std::int32_t Method = 0;
    bool UsePreconfigProxy = true;
    bool UseWinInetCookies = false;
    std::string UserAgent;
    // Seconds.
    std::int32_t Timeout = 60;

    // The line being handed to the main thread.
    std::string LogLine;

    // The results, copied from the client.
    std::string ResponseHeaders;
    std::string Content;
    std::int32_t StatusCode = 0;
    std::uint8_t ErrorCode = 0;
    std::string FinalUrl;

protected:
    void run() override;

private:
    void Execute();
    void DoRequest();
    void HeaderFilter(TMyWinInet& sender, const std::string& headers, std::int32_t statusCode, std::int32_t& maxKB,
                      bool& cancel);
    void AbortPoll(TMyWinInet& sender, bool& abort);
    void HandleLogLine(TMyWinInet& sender, std::uint8_t level, const std::string& text);
    // Main thread.
    void ShowLogLine();
    // Runs fn on the main thread while this thread waits.
    void Synchronize(const std::function<void()>& fn);
};

class TdlgLog : public TModalDialog {
    Q_OBJECT
public:
    // owner: the window it is centred on and modal for.
    explicit TdlgLog(QWidget* owner = nullptr);
    ~TdlgLog() override;

    TQVPanel* Panel1;
    QLineEdit* dfUrl;
    TButton* pbGET;
    TQVButton* pbEdge;
    TButton* pbAbort;
    TQVPageControl* QVPageControl1;
    TQVTabSheet* tsLog;
    TPlusMemo* MemoLog;
    TQVTabSheet* tsHtmlSource;
    TPlusMemo* MemoSource;
    TQVTabSheet* tsPage;
    TWebViewLite* WebViewLite1;
    TQVStatusBar* QVStatusBar1;

    // Set by the main window before showing.
    std::string PresetUrl;
    // Base captions of the log and source tabs.
    std::string LogTitle;
    std::string SourceTitle;
    // Set by Abort, read by the worker.
    std::atomic<bool> AbortRequested{false};
    // A test runs: the window refuses to close.
    bool Busy = false;

    void FormCreate();
    void pbGETClick();
    void pbEdgeClick();
    void pbAbortClick();
    // False while busy.
    bool FormCloseQuery();
    void QVPageControl1Change();
    void WebViewLite1aaa_OnLinkClick(QObject* Sender, const std::string& sUrl);
    void WebViewLite1aaa_OnLinkHover(QObject* Sender, const std::string& sUrl);

    // methodName: "GET".
    void TestViaHttp(const std::string& methodName);
    void TestViaEdgeHelper();
    // Main thread, the end of every GET: the page source and the buttons.
    void ShowResult(TLogThread& thread);

    // The log tab's caption from the lines of MemoLog, the source tab's from
    // those of MemoSource.
    void UpdateLogCaption();
    void UpdateSourceCaption();

    // The worker of the running GET, null otherwise.
    TLogThread* RunningThread() const { return thread_.data(); }

    // Esc and every other way of ending the dialog are refused while busy,
    // as the close button is.
    void done(int result) override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Empties the Page tab and drops the page of the last test.
    void ForgetPage();

    QPointer<TLogThread> thread_;
    // The body of the last test as it came, which the Page tab lays out.
    std::string pageSource_;
};
