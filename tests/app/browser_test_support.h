#pragma once
// Helpers of the browser tests: a stand-in browser program that writes down
// its arguments, a PATH that holds only a given folder, and the answer to
// the next message dialog.

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "controls/button.h"
#include "controls/panel.h"
#include "controls/qv_htm_label.h"
#include "controls/task_dialog.h"
#include "support/test_support.h"

namespace bvtest {

// A shell script at path that writes its argv ($0 first), each ended by a
// NUL byte, to path + ".args" when it runs.
inline void WriteArgvRecorder(const std::string& path) {
    WriteFileBytes(path,
                   "#!/bin/sh\n"
                   "out=\"$0.args\"\n"
                   "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                   "/bin/mv \"$out.part\" \"$out\"\n");
    ::chmod(path.c_str(), 0755);
}

// The arguments the recorder wrote, once it has run (waits up to 5 s while
// processing events); empty when it never ran.
inline std::vector<std::string> RecordedArgv(const std::string& path, int waitMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    const std::string out = path + ".args";
    struct stat st {};
    while (::stat(out.c_str(), &st) != 0 && timer.elapsed() < waitMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (::stat(out.c_str(), &st) != 0) return {};
    const std::string bytes = ReadFileBytes(out);
    std::vector<std::string> argv;
    std::string current;
    for (const char c : bytes) {
        if (c == '\0') {
            argv.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return argv;
}

// PATH holds only the folder while the object lives.
class PathAt {
public:
    explicit PathAt(const std::string& folder) : old_(qgetenv("PATH")) { qputenv("PATH", QByteArray::fromStdString(folder)); }
    ~PathAt() { qputenv("PATH", old_); }
    PathAt(const PathAt&) = delete;
    PathAt& operator=(const PathAt&) = delete;

private:
    QByteArray old_;
};

// What a message dialog showed.
struct TShownMessage {
    std::string title;
    std::string text;
    int count = 0;
};

// Closes every message dialog that shows while the object lives with its
// first button and notes what the last one said.
class MessageDialogAnswerer {
public:
    explicit MessageDialogAnswerer(TShownMessage& shown) {
        QObject::connect(&poll_, &QTimer::timeout, [&shown] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<TMyTaskDialog*>(top);
                if (dialog == nullptr || !dialog->isVisible() || dialog->ButtonList.empty()) continue;
                shown.title = dialog->RzPanelHeader->Caption().toStdString();
                shown.text = dialog->QVHtmLabel1->Caption().toStdString();
                ++shown.count;
                dialog->ButtonList.front()->click();
            }
        });
        poll_.start(10);
    }

private:
    QTimer poll_;
};

}  // namespace bvtest
