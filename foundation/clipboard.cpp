/*
 * Writes and reads clipboard text on the GUI thread, checking each write by reading it back
 * through MyClipboard_GetText. The replaceable reader therefore also decides whether a write
 * counts as successful.
 */
#include "foundation/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <chrono>
#include <thread>
#include <utility>

#include "foundation/gui_thread.h"
#include "foundation/message_boxes.h"

namespace {

constexpr int kAttempts = 3;
constexpr int kRetryWaitMs = 100;

// Both seams are set and used on the GUI thread only.
TClipboardRetrySleep& RetrySleep() {
    static TClipboardRetrySleep sleep;
    return sleep;
}

TClipboardReader& Reader() {
    static TClipboardReader reader;
    return reader;
}

bool TrySetText(const std::string& text) {
    try {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        // A read that fails gives "", which matches only when the text itself is empty.
        return MyClipboard_GetText() == text;
    } catch (...) {
        return false;
    }
}

}  // namespace

TClipboardRetrySleep SetClipboardRetrySleep(TClipboardRetrySleep sleep) {
    // The previous function is handed back so that a caller can restore it later.
    return std::exchange(RetrySleep(), std::move(sleep));
}

TClipboardReader SetClipboardReader(TClipboardReader reader) { return std::exchange(Reader(), std::move(reader)); }

std::string MyClipboard_GetText() {
    if (!OnGuiThread()) return {};
    try {
        // An empty std::function tests false, which selects the real clipboard.
        if (Reader()) return Reader()();
        return QGuiApplication::clipboard()->text().toStdString();
    } catch (...) {
        return {};
    }
}

bool MyClipboard_SetText(const std::string& text) {
    // Another thread would race the GUI thread's clipboard owner.
    if (!OnGuiThread()) return false;
    for (int attempt = 1;; ++attempt) {
        if (TrySetText(text)) return true;
        // Checked before the message and the wait, so three failures give two messages and two
        // waits.
        if (attempt == kAttempts) return false;
        ShowInfoMessage("MyClipboard_SetText: Error copy string to clipboard");
        if (RetrySleep())
            RetrySleep()(kRetryWaitMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryWaitMs));
    }
}
