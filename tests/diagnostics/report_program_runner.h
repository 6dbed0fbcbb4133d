#pragma once
// Runs the diagnostics' report program as a child process with a private
// home and temp folder, for the tests that need a second process.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace bvtest {

struct TProgramRun {
    bool finished = false;
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline QProcessEnvironment ReportProgramEnvironment(const std::string& root,
                                                    const std::map<std::string, std::string>& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(root + "/home"));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "/home/.config"));
    env.insert("XDG_DATA_HOME", QString::fromStdString(root + "/home/.local/share"));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(root));
    env.insert("TMPDIR", QString::fromStdString(root + "/tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [k, v] : extra) env.insert(QString::fromStdString(k), QString::fromStdString(v));
    return env;
}

inline void PrepareReportProgramRoot(const std::string& root) {
    for (const char* sub : {"/home", "/home/.config", "/tmp"}) {
        const std::string dir = root + sub;
        QDir().mkpath(QString::fromStdString(dir));
    }
}

// Starts the program; the caller waits or kills.
inline void StartReportProgram(QProcess& process, const std::string& root, const std::vector<std::string>& args,
                               const std::map<std::string, std::string>& extra = {}) {
    PrepareReportProgramRoot(root);
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    process.setProcessEnvironment(ReportProgramEnvironment(root, extra));
    process.start(QString::fromUtf8(BV_REPORT_PROGRAM), list);
    process.waitForStarted(30000);
}

inline TProgramRun RunReportProgram(const std::string& root, const std::vector<std::string>& args,
                                    const std::map<std::string, std::string>& extra = {}, int timeoutMs = 120000) {
    QProcess process;
    StartReportProgram(process, root, args, extra);
    TProgramRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(10000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits (generously) until the file exists and holds `needle`.
inline bool WaitForFileText(const std::string& path, const std::string& needle, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ReadTextFile(path).find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Whether the text has a match of the (Perl-style) pattern.
inline bool Matches(const std::string& text, const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern)).match(QString::fromStdString(text)).hasMatch();
}

inline std::string MapPassword() { return ReadTextFile(BV_MAP_PASSWORD_FILE); }

// Occurrences of sub in s that do not overlap.
inline int CountOccurrences(const std::string& s, const std::string& sub) {
    int n = 0;
    for (std::size_t p = s.find(sub); p != std::string::npos; p = s.find(sub, p + sub.size())) ++n;
    return n;
}

// The folders of one report-program run: the data folder with the error log,
// the record of the dialogs the program would have shown, and its root.
class ReportProgramTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string log = dir.File("data/brokvine.err");
    std::string dialogs = dir.File("dialogs.txt");
    std::string root = dir.File("run");

    void SetUp() override { QDir().mkpath(QString::fromStdString(dir.File("data"))); }
};

}  // namespace bvtest
