#include "controls/message_box_hook.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

#include <X11/Xlib.h>

#include <cstdlib>
#include <string_view>

namespace {

// A temporary application may only be made where an X server answers:
// Qt ends the process when it cannot open its display.
bool XServerAnswers() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}

// Boxes on the offscreen platform would wait for a click that never comes.
bool OffscreenPlatform() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && std::string_view(platform).starts_with("offscreen")) return true;
    return qApp != nullptr && QGuiApplication::platformName() == "offscreen";
}

QMessageBox::StandardButtons ButtonsOf(TMessageKind kind) {
    switch (kind) {
        case TMessageKind::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case TMessageKind::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case TMessageKind::Info: break;
    }
    return QMessageBox::Ok;
}

int ResultOf(int button) {
    switch (button) {
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        case QMessageBox::Ok: return IDOK;
        default: return IDCANCEL;
    }
}

}  // namespace

int ShowMessageBox(const TMessageRequest& request) {
    QMessageBox box(request.kind == TMessageKind::Info ? QMessageBox::Information
                                                       : QMessageBox::Question,
                    QString::fromStdString(request.caption), QString::fromStdString(request.text),
                    ButtonsOf(request.kind));
    box.setWindowModality(Qt::ApplicationModal);
    // A system-modal box stays above every other window.
    if (request.systemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return ResultOf(box.exec());
}

int AnswerWithMessageBox(const TMessageRequest& request) {
    if (OffscreenPlatform()) return StderrAnswer(request);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        if (QCoreApplication::instance() != nullptr || !XServerAnswers())
            return StderrAnswer(request);
        // Before the program made its application object (the start-up
        // checks): a short-lived one just for this box.
        int argc = 1;
        char name[] = "brokvine";
        char* argv[] = {name, nullptr};
        QApplication temporary(argc, argv);
        return ShowMessageBox(request);
    }
    return ShowMessageBoxOnGuiThread(request);
}

int ShowMessageBoxOnGuiThread(const TMessageRequest& request) {
    QCoreApplication* app = QCoreApplication::instance();
    if (QThread::currentThread() == app->thread()) return ShowMessageBox(request);
    // From a worker: the GUI thread shows the box while the worker waits.
    int result = IDCANCEL;
    QMetaObject::invokeMethod(
        app, [&] { result = ShowMessageBox(request); }, Qt::BlockingQueuedConnection);
    return result;
}

void InstallMessageBoxHook() { SetAnswerHook(AnswerWithMessageBox); }
