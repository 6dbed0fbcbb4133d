/*
 * Opens a document or address with the registered opener or, when none is set, with xdg-open.
 * OpenDocument first turns the text into a URL, and both ways take that URL. The default way
 * watches the handler for a limited time to catch an early failure.
 */
#include "foundation/shell_open.h"

#include <QCoreApplication>
#include <QDir>

#include <chrono>
#include <thread>

#include "foundation/module_startup.h"
#include "foundation/my_timeout.h"
#include "platform/command_line.h"
#include "platform/processes.h"

namespace {

TDocumentOpener& Opener() {
    static TDocumentOpener opener;
    return opener;
}

}  // namespace

TDocumentOpener SetDocumentOpener(TDocumentOpener opener) {
    TDocumentOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

QUrl DocumentUrl(const std::string& document) {
    const QString text = QString::fromStdString(document);
    // A leading slash means a file path and skips the URL test. "notes.txt" has no scheme either
    // and becomes a file URL under the current folder.
    if (!text.startsWith(u'/')) {
        const QUrl url(text, QUrl::TolerantMode);
        // A scheme starts with a letter: "-x" or "a b" has none.
        if (url.isValid() && !url.scheme().isEmpty()) return url;
    }
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(text));
}

bool OpenWithDesktopHandler(const QUrl& url, int watchMs) {
    TProgramStart start;
    start.file = "xdg-open";
    start.parameters = QuoteWindowsArgument(url.toString(QUrl::FullyEncoded).toStdString());
    // Left running when the watch ends: the object's waiter thread reaps it.
    TChildProcess handler;
    if (!handler.Start(start)) return false;
    const bool mainThread = IsMainThread();
    TMyTimeout watch;
    watch.StartMilliseconds(watchMs);
    while (!handler.HasEnded()) {
        // A handler still running when the watch ends counts as success; only one that ended
        // earlier is judged by its exit code.
        if (watch.IsTimedOut()) return true;
        if (mainThread && QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return handler.ExitCode() == 0;
}

bool OpenDocument(const std::string& document) {
    if (document.empty()) return false;
    const QUrl url = DocumentUrl(document);
    return Opener() ? Opener()(url) : OpenWithDesktopHandler(url);
}
