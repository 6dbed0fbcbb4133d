/*
 * Holds the form in one function-local QPointer, which reads null once the widget is destroyed.
 */
#include "controls/main_form.h"

#include <QPointer>
#include <QWidget>

namespace {

// GUI thread only.
QPointer<QWidget>& Registered() {
    static QPointer<QWidget> form;
    return form;
}

}  // namespace

void SetMainForm(QWidget* form) { Registered() = form; }

QWidget* MainForm() { return Registered().data(); }
