/*
 * Runs a private Xvfb as a child process and hands its display to Qt. Start() launches it and
 * builds the display name from the number it prints; StartXvfbForQt() puts that name into the
 * environment, where QApplication looks when it is constructed.
 */
#include "support/xvfb_server.h"

#include <cstdio>

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>

namespace bvtest {

XvfbServer::XvfbServer() = default;

XvfbServer::~XvfbServer() {
    if (!process_ || process_->state() == QProcess::NotRunning) return;
    process_->terminate();
    // The polite request lets the server remove its lock file and socket; it is killed only after
    // five seconds without an exit.
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool XvfbServer::Start() {
    const QString program = QStandardPaths::findExecutable("Xvfb");
    if (program.isEmpty()) {
        error_ = "Xvfb is not installed";
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd: the server finds a free display number and writes it, with
    // a line end, once it accepts connections.
    process_->start(program, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    if (!process_->waitForStarted(5000)) {
        error_ = "Xvfb did not start";
        return false;
    }
    // The number may arrive in pieces, "1" and then "02\n", so only the line end shows that it is
    // complete. Each wait has its own five seconds.
    QByteArray out;
    while (!out.contains('\n') && process_->waitForReadyRead(5000)) out += process_->readAllStandardOutput();
    const QByteArray number = out.trimmed();
    if (!out.contains('\n') || number.isEmpty()) {
        error_ = "Xvfb gave no display number";
        return false;
    }
    display_ = ":" + number.toStdString();
    return true;
}

std::string StartXvfbForQt(XvfbServer& server, const char* tests) {
    if (!server.Start()) {
        std::fprintf(stderr, "%s skipped: %s\n", tests, server.Error().c_str());
        return server.Error();
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server.DisplayName()));
    qputenv("QT_QPA_PLATFORM", "xcb");
    return {};
}

}  // namespace bvtest
