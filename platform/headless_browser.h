#pragma once
// The embedded browser of the helper program: a loader that starts the
// browser engine (a headless Chromium over its DevTools pipe) and reports
// when it is ready or why it failed, and a browser on the engine's page with
// the operations and events the helper uses. All on the owner's thread.

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/devtools_pipe.h"

class TWVLoader : public QObject {
    Q_OBJECT

public:
    explicit TWVLoader(QObject* parent = nullptr);
    ~TWVLoader() override;

    // The browser's user-data folder.
    std::string UserDataFolder;
    // The engine's program; a bare name is looked up on PATH.
    std::string BrowserProgram = "chromium";

    // Starts the engine; its answer comes later. False when it could not be
    // started at all (then InitializationError is set at once).
    bool StartWebView2();
    // The engine answered: browsers can be created.
    bool Initialized() const { return initialized_; }
    // The start failed, or the engine ended or closed its pipe first.
    bool InitializationError() const { return initError_; }
    const std::string& ErrorMessage() const { return errorMessage_; }
    // The engine ended or closed its pipe, before or after it answered.
    bool EngineEnded() const { return engineEnded_; }

    TDevToolsPipe& Pipe() { return pipe_; }
    // Once, when the engine has answered or its start has failed: whoever
    // waits for the engine can go on at once instead of at its next look.
    std::function<void()> OnStartSettled;
    // Every message after the loader's own handling (the browser's hook).
    std::function<void(const QJsonObject&)> OnEngineMessage;
    // The engine ended after it answered (the browser's hook); an end before
    // that is an InitializationError.
    std::function<void(const std::string& reason)> OnEngineEnded;

private:
    void HandleMessage(const QJsonObject& message);
    void HandleClosed(const std::string& reason);
    void Failed(const std::string& reason);
    void Settled();

    TDevToolsPipe pipe_;
    int versionId_ = 0;
    bool initialized_ = false;
    bool initError_ = false;
    bool engineEnded_ = false;
    std::string errorMessage_;
};

class TWVBrowser : public QObject {
    Q_OBJECT

public:
    explicit TWVBrowser(QObject* parent = nullptr);
    // Leaves the loader without hooks into the browser.
    ~TWVBrowser() override;

    // Attaches to the engine's page and prepares it; OnAfterCreated or
    // OnCreateFailed follows. The loader must be initialized and outlive the
    // browser. When the engine ends, whatever is pending ends with it: the
    // creation fails, a navigation completes with status 0, an HTML request
    // fails and a source request is answered empty.
    void CreateBrowser(TWVLoader& loader);
    bool Created() const { return created_; }

    // Script dialogs (alert, confirm, prompt) of the page: when off, every
    // one is dismissed as it opens, so no load waits for an answer.
    bool ScriptDialogsEnabled = true;

    // Loads the URL in the page.
    void Navigate(const std::string& url);
    // Asks for the page's current URL; SourceReady then Source.
    void RequestSource();
    bool SourceReady() const { return sourceReady_; }
    const std::string& Source() const { return source_; }
    // Asks for the document's HTML; OnRetrieveHTMLCompleted answers.
    void RetrieveHTML();

    // The header lines ("Name: value" CRLF each, in the server's order where
    // the engine reports it) of a response announced by
    // OnWebResourceResponseReceived, as known now.
    std::string ResponseHeaderText(const std::string& requestId) const;

    std::function<void()> OnAfterCreated;
    std::function<void(const std::string& reason)> OnCreateFailed;
    std::function<void()> OnNavigationStarting;
    // The main frame stopped loading: the HTTP status of its document, 0
    // when there is none or it failed.
    std::function<void(int statusCode)> OnNavigationCompleted;
    // A response of an http or https resource after a navigation began.
    std::function<void(const std::string& requestId)> OnWebResourceResponseReceived;
    std::function<void()> OnDownloadStarting;
    // The page opened a window; it has been closed before it loaded.
    std::function<void()> OnNewWindowRequested;
    std::function<void(bool success, const std::string& html)> OnRetrieveHTMLCompleted;

private:
    struct TResponse {
        int status = 0;
        QJsonObject headers;
        // (status, raw header text) of every extra-info report, in order.
        std::vector<std::pair<int, std::string>> extraInfos;
    };

    void HandleMessage(const QJsonObject& message);
    void HandleReply(int id, const QJsonObject& message);
    void HandleEvent(const QString& method, const QJsonObject& params, const QString& sessionId);
    void HandleResponse(const QJsonObject& params);
    void HandleEngineEnded(const std::string& reason);
    // The creation failed: reported once, nothing of it is pending any more.
    void Fail(const std::string& reason);
    // The navigation ends without a document (status 0), if it still runs.
    void FailNavigation();
    int SendToPage(const QString& method, const QJsonObject& params = {});

    TWVLoader* loader_ = nullptr;
    QString targetId_;
    QString sessionId_;
    bool creating_ = false;
    bool created_ = false;
    int getTargetsId_ = 0;
    int attachId_ = 0;
    std::vector<int> setupIds_;
    int navigateId_ = 0;
    int sourceId_ = 0;
    int htmlId_ = 0;
    bool navigating_ = false;
    std::string documentRequestId_;
    int documentStatus_ = 0;
    bool sourceReady_ = false;
    std::string source_;
    std::map<std::string, TResponse> responses_;
};
