#include "foundation/shell_open.h"

#include <QDesktopServices>
#include <QDir>

namespace {

TDocumentOpener& Opener() {
    static TDocumentOpener opener;
    return opener;
}

void OpenWithDesktop(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace

TDocumentOpener SetDocumentOpener(TDocumentOpener opener) {
    TDocumentOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

QUrl DocumentUrl(const std::string& document) {
    const QString text = QString::fromStdString(document);
    if (!text.startsWith(u'/')) {
        const QUrl url(text, QUrl::TolerantMode);
        // A scheme starts with a letter: "-x" or "a b" has none.
        if (url.isValid() && !url.scheme().isEmpty()) return url;
    }
    return QUrl::fromLocalFile(QDir::current().absoluteFilePath(text));
}

void OpenDocument(const std::string& document) {
    if (document.empty()) return;
    const QUrl url = DocumentUrl(document);
    if (Opener())
        Opener()(url);
    else
        OpenWithDesktop(url);
}
