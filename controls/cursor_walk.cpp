#include "controls/cursor_walk.h"

#include <QCursor>
#include <QFrame>
#include <QWidget>

#include <initializer_list>

#include "foundation/busy_cursor.h"

namespace {

// Classes are told by their Qt class name, so that controls written later
// join by name without this file knowing them.
bool InheritsAny(const QWidget* control, std::initializer_list<const char*> classNames) {
    for (const char* name : classNames)
        if (control->inherits(name)) return true;
    return false;
}

bool IsExactly(const QWidget* control, const QMetaObject& meta) { return control->metaObject() == &meta; }

enum class TWalkClass { Form, ToolBar, ToolButton, TextView, Container, Leaf, Untouched };

// The class table, in order: the first match decides.
TWalkClass ClassOf(const QWidget* control) {
    if (control->isWindow() || InheritsAny(control, {"QMainWindow", "QDialog"})) return TWalkClass::Form;
    if (InheritsAny(control, {"QToolBar", "TToolBar", "TQVToolBar"})) return TWalkClass::ToolBar;
    if (InheritsAny(control, {"QToolButton", "TToolButton"})) return TWalkClass::ToolButton;
    if (InheritsAny(control, {"TPlusMemo", "TWebViewLite"})) return TWalkClass::TextView;
    // A plain QWidget (a central widget) or a plain QFrame is the toolkit's
    // panel. QFrame's descendants are not: labels, splitters and scroll
    // areas are QFrames too. A stock QGroupBox is no panel either (nor is
    // the class library's group box); the own group box derives from
    // TQVPanel and is walked as one.
    if (InheritsAny(control, {"TQVPanel"}) || IsExactly(control, QWidget::staticMetaObject) ||
        IsExactly(control, QFrame::staticMetaObject))
        return TWalkClass::Container;
    // The page control's pages are its children until it has its own page
    // list.
    if (InheritsAny(control, {"TQVPageControl", "TQVTabSheet"})) return TWalkClass::Container;
    if (InheritsAny(control, {"QLabel", "TQVLabel", "TQVLinkLabel", "TQVHtmLabel", "QCheckBox", "TQVCheckBox"}))
        return TWalkClass::Leaf;
    // Splitters keep their sizing pointer; other controls keep their own.
    return TWalkClass::Untouched;
}

void SetPointer(QWidget* control, Qt::CursorShape pointer) {
    if (pointer == Qt::ArrowCursor)
        control->unsetCursor();
    else
        control->setCursor(pointer);
}

void WalkChildren(QWidget* control, Qt::CursorShape pointer, std::initializer_list<const char*> onlyClasses = {}) {
    for (QObject* child : control->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Windows among the children (dialogs owned by the form) are forms
        // of their own, not controls of this one.
        if (widget == nullptr || widget->isWindow()) continue;
        if (onlyClasses.size() > 0 && !InheritsAny(widget, onlyClasses)) continue;
        SetCursorRecursive(widget, pointer);
    }
}

}  // namespace

void SetCursorRecursive(QWidget* control, Qt::CursorShape pointer) {
    if (control == nullptr) return;
    switch (ClassOf(control)) {
        case TWalkClass::Form:
        case TWalkClass::Container:
            SetPointer(control, pointer);
            WalkChildren(control, pointer);
            return;
        case TWalkClass::ToolBar:
            SetPointer(control, pointer);
            WalkChildren(control, pointer, {"QToolButton", "TToolButton"});
            return;
        case TWalkClass::TextView:
            SetPointer(control, pointer == Qt::ArrowCursor ? Qt::IBeamCursor : pointer);
            return;
        case TWalkClass::ToolButton:
        case TWalkClass::Leaf:
            SetPointer(control, pointer);
            return;
        case TWalkClass::Untouched:
            return;
    }
}

void SetFormBusyCursor(QWidget* form, bool busy) {
    if (form == nullptr) return;
    SetBusyCursor(kCursorNormal);
    if (busy) {
        SetCursorRecursive(form, Qt::WaitCursor);
        SetBusyCursor(kCursorHourglass);
    } else {
        SetCursorRecursive(form, Qt::ArrowCursor);
    }
}
