#include "foundation/message_boxes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/answer_hook.h"
#include "platform/command_line.h"

namespace {

std::string& Title() {
    static std::string title;
    return title;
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

void SetApplicationTitle(const std::string& title) { Title() = title; }
std::string ApplicationTitle() { return Title(); }

std::string MessageBoxCaption() {
    if (!Title().empty()) return Title();
    return QFileInfo(QString::fromStdString(ProgramPath())).completeBaseName().toStdString();
}

void ShowInfoMessage(const std::string& text) { Ask(text, TMessageKind::Info, false); }
void ShowInfoMessageSystemModal(const std::string& text) { Ask(text, TMessageKind::Info, true); }
int AskYesNoCancel(const std::string& text) { return Ask(text, TMessageKind::YesNoCancel, false); }
int AskYesNoSystemModal(const std::string& text) { return Ask(text, TMessageKind::YesNo, true); }
