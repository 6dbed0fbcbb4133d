/*
 * Each box is packed into a request and passed to AskAnswerHook; the questions return its answer,
 * the information boxes drop it. The caption is worked out afresh for each box from a
 * mutex-guarded title. That mutex is released before the hook is called, so an open box does not
 * hold up threads that read or set the title.
 */
#include "foundation/message_boxes.h"

#include <QFileInfo>

#include <mutex>

#include "platform/answer_hook.h"
#include "platform/command_line.h"

namespace {

// Set by the program at start; read by every box, also a worker's.
struct TitleState {
    std::mutex mutex;
    std::string title;
};

TitleState& Title() {
    // Built on first use, and just once even if several threads arrive together.
    static TitleState state;
    return state;
}

int Ask(const std::string& text, TMessageKind kind, bool systemModal) {
    TMessageRequest request;
    request.caption = MessageBoxCaption();
    request.text = text;
    request.kind = kind;
    request.systemModal = systemModal;
    return AskAnswerHook(request);
}

}  // namespace

void SetApplicationTitle(const std::string& title) {
    std::lock_guard<std::mutex> guard(Title().mutex);
    Title().title = title;
}

std::string ApplicationTitle() {
    std::lock_guard<std::mutex> guard(Title().mutex);
    // The returned copy is made before the guard releases the mutex.
    return Title().title;
}

std::string MessageBoxCaption() {
    std::string title = ApplicationTitle();
    if (!title.empty()) return title;
    // The program file's name without its last extension ("a.b.c" gives "a.b").
    return QFileInfo(QString::fromStdString(ProgramPath())).completeBaseName().toStdString();
}

void ShowInfoMessage(const std::string& text) { Ask(text, TMessageKind::Info, false); }
void ShowInfoMessageSystemModal(const std::string& text) { Ask(text, TMessageKind::Info, true); }
int AskYesNoCancel(const std::string& text) { return Ask(text, TMessageKind::YesNoCancel, false); }
int AskYesNoSystemModal(const std::string& text) { return Ask(text, TMessageKind::YesNo, true); }
