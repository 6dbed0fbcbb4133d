#include "controls/message_box_hook.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <X11/Xlib.h>

#include <cstdlib>
#include <exception>
#include <string_view>

#include "controls/message_box_owner.h"
#include "controls/progress_window.h"
#include "controls/window_title_width.h"
#include "foundation/busy_cursor.h"
#include "foundation/message_boxes.h"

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

int ResultOf(TMessageKind kind, int button) {
    switch (button) {
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        case QMessageBox::Ok: return IDOK;
        default:
            // A Yes/No question has no Cancel: whatever closed it means No.
            return kind == TMessageKind::YesNo ? IDNO : IDCANCEL;
    }
}

// Runs call on the GUI thread; a worker waits for it there. An exception
// thrown there is carried back and thrown on to the worker.
int CallOnGuiThread(QCoreApplication* app, const std::function<int()>& call) {
    if (QThread::currentThread() == app->thread()) return call();
    int result = IDCANCEL;
    std::exception_ptr thrown;
    QMetaObject::invokeMethod(
        app,
        [&] {
            try {
                result = call();
            } catch (...) {
                thrown = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (thrown) std::rethrow_exception(thrown);
    return result;
}

int SequenceOnGuiThread(const TMessageRequest& request, const TAnswerHook& answer) {
    const TStayOnTopRestorer restorer;
    SetBusyCursor(kCursorNormal);
    TMessageRequest owned = request;
    // Lower layers ask without a caption: every box carries the program's.
    if (owned.caption.empty()) owned.caption = MessageBoxCaption();
    owned.owner = MessageBoxOwner();
    return answer(owned);
}

// Deletes the box unless its owner already did.
struct TBoxDeleter {
    QPointer<QMessageBox> box;
    ~TBoxDeleter() { delete box.data(); }
};

}  // namespace

int RunMessageBoxSequence(const TMessageRequest& request, const TAnswerHook& answer) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) return answer(request);
    return CallOnGuiThread(app, [&] { return SequenceOnGuiThread(request, answer); });
}

int ShowMessageBox(const TMessageRequest& request) {
    // On the heap: an owner destroyed while the box is up takes its child
    // box along, which a box on the stack would not survive.
    const QPointer<QMessageBox> box =
        new QMessageBox(request.kind == TMessageKind::Info ? QMessageBox::Information : QMessageBox::Question,
                        QString::fromStdString(request.caption), QString::fromStdString(request.text),
                        ButtonsOf(request.kind), request.owner);
    const TBoxDeleter deleter{box};
    box->setWindowModality(Qt::ApplicationModal);
    WidenMessageBoxForTitle(box);
    // A system-modal box stays above every other window.
    if (request.systemModal) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Gone with its owner: the exec result is QDialog::Rejected.
    return ResultOf(request.kind, box->exec());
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
    return CallOnGuiThread(app, [&] { return ShowMessageBox(request); });
}

void InstallMessageBoxHook() {
    SetAnswerSequence(RunMessageBoxSequence);
    SetAnswerHook(AnswerWithMessageBox);
}
