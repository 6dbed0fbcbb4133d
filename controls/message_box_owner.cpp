#include "controls/message_box_owner.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "controls/form_placement.h"
#include "controls/main_form.h"
#include "controls/progress_window.h"

namespace {

// The form whose window the window system reports as focused, if any.
QWidget* PlatformActiveWindow() {
    const QWindow* focused = QGuiApplication::focusWindow();
    if (focused == nullptr) return nullptr;
    for (QWidget* form : QApplication::topLevelWidgets())
        if (form->windowHandle() == focused) return form;
    return nullptr;
}

}  // namespace

QWidget* MessageBoxOwner() {
    if (QWidget* active = QApplication::activeWindow()) {
        // A box must not hide behind, or vanish with, the progress window.
        if (IsProgressForm(active) && MainForm() != nullptr) return MainForm();
        return active;
    }
    if (QWidget* active = PlatformActiveWindow()) return active;
    // No form is active, as between a dialog that closed and the window
    // manager's activating the next window. A box of no window would open
    // behind an always-on-top main form, which it blocks: the main form
    // owns it while it shows.
    QWidget* mainForm = MainForm();
    return mainForm != nullptr && IsFormShowing(mainForm) ? mainForm : nullptr;
}

void KeepAboveOwner(QWidget* dialog) {
    if (dialog == nullptr || dialog->parentWidget() != nullptr) return;
    QWidget* owner = MessageBoxOwner();
    if (owner == nullptr || owner == dialog) return;
    if (dialog->windowHandle() == nullptr) dialog->winId();
    if (QWindow* window = dialog->windowHandle()) window->setTransientParent(owner->windowHandle());
}
