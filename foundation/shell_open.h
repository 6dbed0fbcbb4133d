#pragma once
// Opening a file, folder or URL with the desktop's handler. Everything goes
// through one replaceable opener, so tests never launch anything.

#include <QUrl>

#include <functional>
#include <string>

// Hands a URL to the desktop (default: QDesktopServices::openUrl).
using TDocumentOpener = std::function<void(const QUrl&)>;

// Replaces the opener; returns the previous one. An empty opener restores
// the default.
TDocumentOpener SetDocumentOpener(TDocumentOpener opener);

// The URL a document is opened as: a text with a scheme ("https:", "file:",
// "mailto:" ...) is that URL; any other text is a file path, relative ones
// taken from the current folder. So a text starting with "-" becomes a file
// URL and never reaches a handler as an option.
QUrl DocumentUrl(const std::string& document);

// Opens the file, folder or URL; the result is not reported. Nothing
// happens for "". For the main thread.
void OpenDocument(const std::string& document);
