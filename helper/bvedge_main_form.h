#pragma once
// The helper program's one form: it loads the job's URL in the embedded
// browser, notes the main navigation's status, the first response's headers,
// the final URL and, for a 2xx page, its HTML, and writes them as the job's
// result (developer mode: shows them in a box). Everything runs on the main
// thread; the waits keep processing events, so the browser's events change
// the fields while CheckUrl waits.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/my_timeout.h"

class QEvent;
class QTimer;
class TMyExceptHandler;
class TQVEdit;
class TQVFormStyler;
class TQVPanel;
class TQVToolBar;
class TToolButton;
class TWVBrowser;
class TWVLoader;

// How long CheckUrl waits for each step.
struct TEdgeWaits {
    // The engine's first answer after its start.
    int engineStartMs = 60000;
    // The engine's page found, attached and prepared, after its first answer.
    int createMs = 60000;
    int navigationMs = 60000;
    int settleSeconds = 1;
    int htmlMs = 30000;
    // The page's current URL is asked for after the settling.
    int sourceMs = 5000;
};

// The program-wide values of one run.
struct TEdgeRun {
    // The job file; also where the result goes.
    std::string jobFileName;
    // No job was given: the result shows in a box and nothing is written.
    bool devMode = false;
    // The job's browser-data folder and URL.
    std::string jobCacheDir;
    std::string jobUrl;
    TEdgeWaits waits;
};

class TfrmBVEdgeMain : public QWidget {
    Q_OBJECT

public:
    // The loader must outlive the form.
    TfrmBVEdgeMain(const TEdgeRun& run, TWVLoader& loader, QWidget* parent = nullptr);
    ~TfrmBVEdgeMain() override;

    TQVPanel* FormPanel1 = nullptr;
    TQVFormStyler* QVFormStyler1 = nullptr;
    TQVToolBar* QVToolBar1 = nullptr;
    TQVEdit* dfUrl = nullptr;
    TToolButton* ToolButtonSeparator1 = nullptr;
    TToolButton* pbOpenUrl = nullptr;
    TQVPanel* QVPanel1 = nullptr;
    QWidget* WVWindowParent1 = nullptr;
    TWVBrowser* Edge1 = nullptr;
    QTimer* Timer1 = nullptr;
    TMyExceptHandler* MyExceptHandler1 = nullptr;

    void FormCreate();
    // Called when the form shows, or by the program for the hidden form of a
    // job: starts waiting for the browser engine.
    void FormShow();
    void Timer1Timer();
    void Edge1AfterCreated();
    void WMMyBrowserInitialized();
    void Edge1NavigationStarting();
    void Edge1NavigationCompleted(int statusCode);
    void Edge1WebResourceResponseReceived(const std::string& requestId);
    void Edge1DownloadStarting();
    void Edge1NewWindowRequested();
    void Edge1RetrieveHTMLCompleted(bool success, const std::string& html);
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void pbOpenUrlClick();

    // Runs once the browser is ready: loads the job's URL and writes the
    // result.
    void CheckUrl();
    std::string RetrieveHtml();

    bool IsClosing() const { return Closing; }
    std::int32_t CurrentStatusCode() const { return StatusCode; }

signals:
    // The form has closed (its result, if any, is written).
    void closed();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void WriteResult(std::int32_t status, const std::string& finalUrl, const std::string& headers,
                     const std::string& html);
    // No browser engine: the empty result at once (a job), nothing more.
    void NoBrowserEngine(const std::string& reason, bool showBox);
    // The engine has ended: nothing more will come from it, and nothing seen
    // of the page before counts.
    bool EngineEnded() const;
    // Waits the settling seconds, less when the engine ends.
    void Settle();
    // Runs Timer1Timer from the event loop, if the form still waits for the
    // engine.
    void LookAtEngineSoon();

    bool Closing = false;
    std::int32_t StatusCode = 0;
    bool FirstResponse = true;
    std::string Html;
    bool HtmlDone = false;
    bool Navigating = false;

    TEdgeRun run_;
    TWVLoader& loader_;
    std::string firstResponseId_;
    bool checked_ = false;
    // Since the form began to wait for the engine: an engine that never
    // answers would otherwise keep the helper for ever.
    TMyTimeout engineStart_;
    bool waitingForEngine_ = false;
    // Since the browser's creation began: an engine that answered once and
    // then went silent would otherwise keep the helper for ever.
    TMyTimeout browserCreate_;
    bool creatingBrowser_ = false;
};

// One 1 ms sleep after another with the events processed, for n seconds
// (below 1 counts as 1), or until `stop` holds.
void SleepSecondsWithMessages(int seconds, const std::function<bool()>& stop = {});

// One 1 ms sleep after another with the events processed until `done`
// holds (True) or `ms` milliseconds have passed (False); `done` is asked
// first and after every sleep, so what the events bring ends the wait
// within a millisecond.
bool WaitWithMessages(int ms, const std::function<bool()>& done);
