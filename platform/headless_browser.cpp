/*
 * Drives a headless Chromium over its DevTools pipe and turns JSON replies and events into
 * callbacks for loads, downloads, new windows and page content. The loader owns the pipe and sees
 * each message first: it consumes the reply to its version query, which marks the engine ready,
 * and hands other messages to the browser through hooks. The browser finds its page, attaches to
 * it, sends the setup commands and reports creation once all are answered. Replies are matched by
 * the stored id of the pending command, where 0 means none; page events are matched by session.
 * The end of the engine settles whatever is still pending.
 */
#include "platform/headless_browser.h"

#include <QJsonArray>
#include <QString>

#include <algorithm>
#include <utility>

namespace {

// A lone "\r", the blank line that ends a raw header block, gives an empty string: first is 0,
// last is npos, and the length npos - 0 + 1 wraps to 0.
std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// "Name: value" from a raw header line ("Name:value", "Name :  value").
std::string HeaderLine(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return Trimmed(line);
    return Trimmed(line.substr(0, colon)) + ": " + Trimmed(line.substr(colon + 1));
}

// Leaves out schemes such as data: and about:, whose responses are not announced to the owner.
bool IsHttpUrl(const QString& url) {
    return url.startsWith("http://", Qt::CaseInsensitive) || url.startsWith("https://", Qt::CaseInsensitive);
}

// The status a document's response counts with. A reply the engine took for
// HTTP/0.9 had no status line at all. A status line without a number
// ("HTTP/1.1 abc nonsense") is worse hidden: the engine invents 200 for it and
// keeps no reason text. Both fail in the program's own HTTP client, so they
// count as no status here too. A server's genuine 200 without reason text
// looks the same and is counted the same way.
int DocumentStatus(const QJsonObject& response) {
    const int status = response.value("status").toInt();
    const QString protocol = response.value("protocol").toString();
    if (protocol == "http/0.9") return 0;
    // HTTP/2 and later have no reason text at all, so a 200 with empty text means something only
    // for the HTTP/1 protocols.
    const bool http1 = protocol == "http/1.0" || protocol == "http/1.1";
    if (http1 && status == 200 && response.value("statusText").toString().isEmpty()) return 0;
    return status;
}

}  // namespace

// ---------------------------------------------------------------- TWVLoader

TWVLoader::TWVLoader(QObject* parent) : QObject(parent) {
    pipe_.SetOnMessage([this](const QJsonObject& message) { HandleMessage(message); });
    pipe_.SetOnClosed([this](const std::string& reason) { HandleClosed(reason); });
}

// Closes the pipe while all members still exist: errorMessage_ is declared after pipe_, so it
// would be gone by the time pipe_ is destroyed, and the closed handler can write it.
TWVLoader::~TWVLoader() { pipe_.Close(); }

bool TWVLoader::StartWebView2() {
    std::string error;
    if (!pipe_.Start(BrowserProgram, UserDataFolder, error)) {
        Failed(error);
        return false;
    }
    // A started process is not yet a working engine; the reply to this harmless query is what
    // HandleMessage takes as proof.
    versionId_ = pipe_.Send("Browser.getVersion");
    return true;
}

// The first reason wins. The flag and the text are set before Settled, so that the callback
// already reads the final state.
void TWVLoader::Failed(const std::string& reason) {
    if (initError_) return;
    initError_ = true;
    errorMessage_ = reason.empty() ? "The browser engine could not be started." : reason;
    Settled();
}

void TWVLoader::Settled() {
    if (OnStartSettled) OnStartSettled();
}

void TWVLoader::HandleClosed(const std::string& reason) {
    // Set before the callbacks run: from here on TWVBrowser::HandleMessage drops whatever is still
    // delivered.
    engineEnded_ = true;
    if (!initialized_)
        Failed(reason);
    else if (OnEngineEnded)
        OnEngineEnded(reason);
}

void TWVLoader::HandleMessage(const QJsonObject& message) {
    // An event has no "id", which toInt() reads as 0, so without the test for 0 it could pass as
    // the answer to a query that was never sent.
    if (!initialized_ && versionId_ != 0 && message.value("id").toInt() == versionId_) {
        if (message.contains("result")) {
            initialized_ = true;
            Settled();
        } else {
            Failed("The browser engine refused to answer: " +
                   message.value("error").toObject().value("message").toString().toStdString());
        }
        return;
    }
    if (OnEngineMessage) OnEngineMessage(message);
}

// --------------------------------------------------------------- TWVBrowser

TWVBrowser::TWVBrowser(QObject* parent) : QObject(parent) {}

// The hooks capture this browser, and the loader outlives it, so they must not stay behind.
TWVBrowser::~TWVBrowser() {
    if (!loader_) return;
    loader_->OnEngineMessage = nullptr;
    loader_->OnEngineEnded = nullptr;
}

void TWVBrowser::CreateBrowser(TWVLoader& loader) {
    loader_ = &loader;
    // Set before the send, because Fail reports a failed creation only while this flag is set.
    creating_ = true;
    loader.OnEngineMessage = [this](const QJsonObject& message) { HandleMessage(message); };
    loader.OnEngineEnded = [this](const std::string& reason) { HandleEngineEnded(reason); };
    getTargetsId_ = loader.Pipe().Send("Target.getTargets");
    if (getTargetsId_ == 0) Fail("The browser engine has ended.");
}

// Returns 0 until the page is attached, the same value as for a closed pipe, so callers need one
// test only.
int TWVBrowser::SendToPage(const QString& method, const QJsonObject& params) {
    if (!loader_ || sessionId_.isEmpty()) return 0;
    return loader_->Pipe().Send(method, params, sessionId_);
}

// With the ids cleared, late replies of the creation match nothing. After a finished creation
// creating_ is already false, so the call from HandleEngineEnded reports nothing.
void TWVBrowser::Fail(const std::string& reason) {
    getTargetsId_ = attachId_ = 0;
    setupIds_.clear();
    if (!std::exchange(creating_, false)) return;
    if (OnCreateFailed) OnCreateFailed(reason);
}

void TWVBrowser::HandleEngineEnded(const std::string& reason) {
    Fail(reason);
    FailNavigation();
    if (std::exchange(htmlId_, 0) != 0 && OnRetrieveHTMLCompleted) OnRetrieveHTMLCompleted(false, {});
    // A caller that polls SourceReady must not wait for ever, so the request ends as ready with an
    // empty text.
    if (std::exchange(sourceId_, 0) != 0) {
        source_.clear();
        sourceReady_ = true;
    }
}

void TWVBrowser::FailNavigation() {
    if (!std::exchange(navigating_, false)) return;
    documentStatus_ = 0;
    if (OnNavigationCompleted) OnNavigationCompleted(0);
}

void TWVBrowser::Navigate(const std::string& url) {
    navigating_ = true;
    // Forgets the previous document, so that its status cannot be reported for this load and a
    // refusal is recognised in HandleReply.
    documentRequestId_.clear();
    documentStatus_ = 0;
    navigateId_ = SendToPage("Page.navigate", {{"url", QString::fromStdString(url)}});
    // Nothing was sent (no page, or the engine has gone): nothing will load.
    if (navigateId_ == 0) FailNavigation();
}

void TWVBrowser::RequestSource() {
    sourceReady_ = false;
    source_.clear();
    if (!loader_) {
        sourceReady_ = true;
        return;
    }
    // Goes to the browser itself and not to the page's session. A second request before the reply
    // replaces the id, and the first reply is then ignored.
    sourceId_ = loader_->Pipe().Send("Target.getTargetInfo", {{"targetId", targetId_}});
    if (sourceId_ == 0) sourceReady_ = true;
}

void TWVBrowser::RetrieveHTML() {
    // outerHTML of the root element does not include the doctype. When nothing can be sent, the
    // failure is reported inside this call, before it returns.
    htmlId_ = SendToPage("Runtime.evaluate",
                         {{"expression", "document.documentElement.outerHTML"}, {"returnByValue", true}});
    if (htmlId_ == 0 && OnRetrieveHTMLCompleted) OnRetrieveHTMLCompleted(false, {});
}

std::string TWVBrowser::ResponseHeaderText(const std::string& requestId) const {
    const auto it = responses_.find(requestId);
    if (it == responses_.end()) return {};
    const TResponse& response = it->second;
    std::string text;
    // The raw text keeps the server's order and repeated names.
    for (auto extra = response.extraInfos.rbegin(); extra != response.extraInfos.rend(); ++extra) {
        // Redirects share one request id, so the reports may be (302, ...) and (200, ...). With a
        // final status of 200, the search from the back takes the second. The text is empty where
        // the engine has no raw form, as with HTTP/2; then the parsed headers below are used.
        if (extra->first != response.status || extra->second.empty()) continue;
        std::string_view raw = extra->second;
        bool statusLine = true;
        while (!raw.empty()) {
            const auto end = raw.find('\n');
            const std::string_view line = raw.substr(0, end);
            // The last line may lack its line feed. Without the test, npos + 1 would wrap to 0 and
            // the loop would take the same text again without end.
            raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
            // Drops the status line, "HTTP/1.1 200 OK", which is not a header.
            if (std::exchange(statusLine, false)) continue;
            const std::string header = HeaderLine(line);
            if (!header.empty()) text += header + "\r\n";
        }
        return text;
    }
    // The parsed headers come sorted by name, not in the server's order. Repeated headers are
    // joined by line feeds: "a=1\nb=2" under Set-Cookie gives two lines.
    for (auto h = response.headers.begin(); h != response.headers.end(); ++h) {
        const std::string name = h.key().toStdString();
        for (const QString& value : h.value().toString().split('\n'))
            text += HeaderLine(name + ":" + value.toStdString()) + "\r\n";
    }
    return text;
}

void TWVBrowser::HandleMessage(const QJsonObject& message) {
    // Messages read before the engine's end come too late: its end has
    // already settled everything they would answer.
    if (loader_->EngineEnded()) return;
    if (message.contains("id")) {
        HandleReply(message.value("id").toInt(), message);
        return;
    }
    HandleEvent(message.value("method").toString(), message.value("params").toObject(),
                message.value("sessionId").toString());
}

void TWVBrowser::HandleReply(int id, const QJsonObject& message) {
    const QJsonObject result = message.value("result").toObject();
    const bool failed = message.contains("error");
    if (id == getTargetsId_) {
        getTargetsId_ = 0;
        // Takes the first page target. A failed command has no result, so it also ends in the
        // missing-page failure below.
        for (const QJsonValue& info : result.value("targetInfos").toArray()) {
            const QJsonObject target = info.toObject();
            if (target.value("type").toString() == "page") {
                targetId_ = target.value("targetId").toString();
                break;
            }
        }
        if (targetId_.isEmpty()) {
            Fail("The browser engine has no page.");
            return;
        }
        // With "flatten", the page's messages travel directly on the pipe, marked with a session
        // id, which is what SendToPage and HandleEvent rely on.
        attachId_ = loader_->Pipe().Send("Target.attachToTarget", {{"targetId", targetId_}, {"flatten", true}});
        return;
    }
    if (id == attachId_) {
        attachId_ = 0;
        sessionId_ = result.value("sessionId").toString();
        if (failed || sessionId_.isEmpty()) {
            Fail("The browser engine's page could not be attached.");
            return;
        }
        // Page and network events must be on before the first Navigate, or its start and response
        // would be missed. Downloads are denied but still announced, and new targets start paused
        // so that HandleEvent can decide about them first.
        setupIds_ = {SendToPage("Page.enable"), SendToPage("Network.enable"),
                     loader_->Pipe().Send("Browser.setDownloadBehavior", {{"behavior", "deny"}, {"eventsEnabled", true}}),
                     SendToPage("Target.setAutoAttach",
                                {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}})};
        return;
    }
    // The replies may come in any order, and an error counts as an answer too.
    if (const auto setup = std::find(setupIds_.begin(), setupIds_.end(), id); setup != setupIds_.end()) {
        setupIds_.erase(setup);
        if (setupIds_.empty() && creating_) {
            creating_ = false;
            created_ = true;
            if (OnAfterCreated) OnAfterCreated();
        }
        return;
    }
    if (id == navigateId_) {
        // Once a document's response is recorded, completion is left to Page.frameStoppedLoading.
        // After FailNavigation, navigating_ is false, so later start and stop events of the
        // refused load are not reported.
        navigateId_ = 0;
        // A navigation the engine refused never starts: it ends here.
        if ((failed || result.contains("errorText")) && documentRequestId_.empty()) FailNavigation();
        return;
    }
    if (id == sourceId_) {
        sourceId_ = 0;
        source_ = result.value("targetInfo").toObject().value("url").toString().toStdString();
        sourceReady_ = true;
        return;
    }
    if (id == htmlId_) {
        // Cleared before the callback, so that a new RetrieveHTML made inside it keeps its own id.
        htmlId_ = 0;
        const QJsonValue value = result.value("result").toObject().value("value");
        const bool ok = !failed && !result.contains("exceptionDetails") && value.isString();
        if (OnRetrieveHTMLCompleted) OnRetrieveHTMLCompleted(ok, ok ? value.toString().toStdString() : std::string());
    }
}

void TWVBrowser::HandleResponse(const QJsonObject& params) {
    const std::string requestId = params.value("requestId").toString().toStdString();
    const QJsonObject response = params.value("response").toObject();
    // The entry may exist already, because the extra-info report can come before or after the
    // response; only status and headers are replaced.
    TResponse& record = responses_[requestId];
    record.status = response.value("status").toInt();
    record.headers = response.value("headers").toObject();
    // Frames inside the page load documents too. The main frame's id equals the page's target id,
    // which singles out its document.
    if (params.value("type").toString() == "Document" && params.value("frameId").toString() == targetId_) {
        documentRequestId_ = requestId;
        documentStatus_ = DocumentStatus(response);
    }
    // Called after the record is filled, so the handler can ask for ResponseHeaderText at once,
    // though the raw text may still be on its way.
    if (navigating_ && IsHttpUrl(response.value("url").toString()) && OnWebResourceResponseReceived)
        OnWebResourceResponseReceived(requestId);
}

void TWVBrowser::HandleEvent(const QString& method, const QJsonObject& params, const QString& sessionId) {
    // Handled before the session check, since this event belongs to the browser and not to the
    // page.
    if (method == "Browser.downloadWillBegin") {
        if (created_ && OnDownloadStarting) OnDownloadStarting();
        return;
    }
    // Before the attachment sessionId_ is empty as well, so comparing alone would let events
    // without a session through.
    if (sessionId.isEmpty() || sessionId != sessionId_) return;
    if (method == "Page.frameStartedLoading") {
        if (navigating_ && params.value("frameId").toString() == targetId_ && OnNavigationStarting)
            OnNavigationStarting();
    } else if (method == "Page.frameStoppedLoading") {
        // navigating_ stays set after a completed load, so a page that moves on by script reports
        // another start and completion.
        if (navigating_ && params.value("frameId").toString() == targetId_ && OnNavigationCompleted)
            OnNavigationCompleted(documentStatus_);
    } else if (method == "Network.responseReceived") {
        HandleResponse(params);
    } else if (method == "Network.responseReceivedExtraInfo") {
        responses_[params.value("requestId").toString().toStdString()].extraInfos.emplace_back(
            params.value("statusCode").toInt(), params.value("headersText").toString().toStdString());
    } else if (method == "Network.loadingFailed") {
        // A document that breaks off after its headers, say with status 200, counts as 0 when the
        // frame stops. A failed image or script changes nothing.
        if (!documentRequestId_.empty() && params.value("requestId").toString().toStdString() == documentRequestId_)
            documentStatus_ = 0;
    } else if (method == "Target.attachedToTarget") {
        const QJsonObject target = params.value("targetInfo").toObject();
        const QString targetId = target.value("targetId").toString();
        if (targetId == targetId_) return;
        if (target.value("type").toString() == "page") {
            // A new window: it goes before it loads anything.
            loader_->Pipe().Send("Target.closeTarget", {{"targetId", targetId}});
            if (OnNewWindowRequested) OnNewWindowRequested();
        } else if (params.value("waitingForDebugger").toBool()) {
            // Workers and frames in their own process wait paused; without this, sent to their own
            // session, they would never run.
            loader_->Pipe().Send("Runtime.runIfWaitingForDebugger", {}, params.value("sessionId").toString());
        }
    } else if (method == "Page.javascriptDialogOpening") {
        // An open dialog blocks the page's scripts, and the load with them. Dismissing makes
        // confirm return false and prompt return null.
        if (!ScriptDialogsEnabled) SendToPage("Page.handleJavaScriptDialog", {{"accept", false}});
    }
}
