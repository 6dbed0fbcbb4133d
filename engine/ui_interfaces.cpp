/*
 * Passes the engine's requests on to a hook or to the bound main window, with a neutral result
 * when there is none. Hooks are tested first because calling an empty std::function throws. The
 * window is tested at each call, so it can be bound or unbound between calls; it is not owned
 * here.
 */
#include "engine/ui_interfaces.h"

#include <string>

#include "platform/answer_hook.h"

int TEngineUi::MyTaskDlgButtons(std::string_view title, std::string_view text,
                                const std::vector<std::string>& buttons) const {
    return TaskDlgButtonsHook ? TaskDlgButtonsHook(title, text, buttons) : 0;
}

void TEngineUi::ShowInfoMessage(std::string_view text) const {
    if (ShowInfoMessageHook) {
        ShowInfoMessageHook(text);
        return;
    }
    // Without a hook the text goes to the answer hook as an information request, and whatever
    // comes back is ignored.
    TMessageRequest request;
    request.caption = "QV-Brokvine";
    request.text = std::string(text);
    request.kind = TMessageKind::Info;
    AskAnswerHook(request);
}

void TEngineUi::SetBusyCursor(int mode) const {
    if (SetBusyCursorHook) SetBusyCursorHook(mode);
}

std::string TEngineUi::OpenFileDialog(std::string_view initialFolder, std::string_view filter) const {
    return OpenFileDialogHook ? OpenFileDialogHook(initialFolder, filter) : std::string();
}

// The fallback 0 selects the first field of each line.
int TEngineUi::FieldIndex(std::string_view source) const { return FieldIndexHook ? FieldIndexHook(source) : 0; }

TWebsiteDialogAnswer TEngineUi::WebsiteDialog() const {
    // A default answer has Accepted false, so the caller handles it as a cancelled dialog.
    return WebsiteDialogHook ? WebsiteDialogHook() : TWebsiteDialogAnswer();
}

void TEngineUi::SetStatusText(std::string_view text) const {
    if (MainWindow != nullptr) MainWindow->SetStatusText(text);
}

void TEngineUi::ShowProgressText(std::string_view text) const {
    if (MainWindow != nullptr) MainWindow->ShowProgressText(text);
}

void TEngineUi::UpdateMenus() const {
    if (MainWindow != nullptr) MainWindow->UpdateMenus();
}

void TEngineUi::UpdateSourceCaption() const {
    if (MainWindow != nullptr) MainWindow->UpdateSourceCaption();
}

void TEngineUi::ClickSortButton() const {
    if (MainWindow != nullptr) MainWindow->ClickSortButton();
}

void TEngineUi::RequestClose() const {
    if (MainWindow != nullptr) MainWindow->RequestClose();
}

void TEngineUi::ExecuteCheckAll() const {
    // Without a window no check starts, and rows already added simply stay.
    if (MainWindow != nullptr) MainWindow->ExecuteCheckAll();
}
