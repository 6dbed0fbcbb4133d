#include "controls/message_box_owner.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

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
    return PlatformActiveWindow();
}
