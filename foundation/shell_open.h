#pragma once
// Opening a file, folder or URL with the desktop's handler. Everything goes
// through one replaceable opener, so tests never launch anything.

#include <QUrl>

#include <functional>
#include <string>

// Hands a URL to the desktop (default: OpenWithDesktopHandler); False when
// it could not be opened.
using TDocumentOpener = std::function<bool(const QUrl&)>;

// Replaces the opener; returns the previous one. An empty opener restores
// the default.
TDocumentOpener SetDocumentOpener(TDocumentOpener opener);

// The URL a document is opened as: a text with a scheme ("https:", "file:",
// "mailto:" ...) is that URL; any other text is a file path, relative ones
// taken from the current folder. So a text starting with "-" becomes a file
// URL and never reaches a handler as an option.
QUrl DocumentUrl(const std::string& document);

// How long the desktop's handler is watched for a failure.
inline constexpr int kDesktopOpenWatchMs = 3000;

// The default opener: "xdg-open" with the URL. False when it cannot be
// started or ends with a code other than 0 within watchMs. A handler still
// running then counts as a success (a browser it started may run on inside
// it); it is reaped whenever it ends. On the main thread the application's
// events are processed while it is watched.
bool OpenWithDesktopHandler(const QUrl& url, int watchMs = kDesktopOpenWatchMs);

// Opens the file, folder or URL; False when the opener reports that it could
// not, and for "" (nothing is opened). For the main thread.
bool OpenDocument(const std::string& document);
