// One running copy per user: real program starts as child processes with a
// private runtime folder, and a program that takes the guard and starts a
// long-running child before it ends.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/single_instance.h"
#include "platform/private_temp.h"
#include "support/test_support.h"

namespace {

const char* const kGuardName = "QV-Brokvine";
// The argument that makes this test program the guard-taking program.
const char* const kTakeGuardArg = "--take-guard-and-start-sleep";

// Whether another process holds the lock file's lock.
bool LockHeld(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QThread::msleep(10);
    }
    return true;
}

class SingleInstance : public ::testing::Test {
protected:
    SingleInstance() {
        for (const char* sub : {"home", "config/tollav/QV-Brokvine", "runtime"})
            QDir().mkpath(QString::fromStdString(dir.File(sub)));
        QFile::setPermissions(QString::fromStdString(dir.File("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", QString::fromStdString(dir.File("home")));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.File("config")));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.File("runtime")));
    }
    std::string LockFile() const { return dir.File("runtime") + "/" + kGuardName; }

    void Start(QProcess& process, const QString& program, const QStringList& args = {}) {
        process.setProcessEnvironment(environment);
        process.start(program, args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    static void Kill(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(10000);
    }

    bvtest::TempDir dir;
    QProcessEnvironment environment;
};

TEST_F(SingleInstance, ASecondStartEndsAtOnceAndADeadFirstOneBlocksNothing) {
    QProcess first;
    Start(first, BV_BROKVINE_PATH);
    ASSERT_TRUE(WaitFor([&] { return LockHeld(LockFile()); }, 20000));

    QProcess second;
    QElapsedTimer timer;
    timer.start();
    Start(second, BV_BROKVINE_PATH);
    // A second instance that got past the guard would run until it is
    // ended; one that stops at the guard ends soon, also on a busy machine.
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // Killed, the first copy leaves the lock behind it free.
    Kill(first);
    EXPECT_FALSE(LockHeld(LockFile()));
    QProcess third;
    Start(third, BV_BROKVINE_PATH);
    EXPECT_TRUE(WaitFor([&] { return LockHeld(LockFile()); }, 20000));
    EXPECT_FALSE(third.waitForFinished(500));
    Kill(third);
}

TEST_F(SingleInstance, AChildStartedByTheHolderDoesNotKeepTheLock) {
    QProcess holder;
    Start(holder, QCoreApplication::applicationFilePath(), {kTakeGuardArg});
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0);
    const qint64 sleepPid = QString::fromUtf8(holder.readAllStandardOutput()).trimmed().toLongLong();
    ASSERT_GT(sleepPid, 0);
    EXPECT_EQ(::kill(static_cast<pid_t>(sleepPid), 0), 0) << "the child still runs";
    EXPECT_FALSE(LockHeld(LockFile()));
    ::kill(static_cast<pid_t>(sleepPid), SIGKILL);
}

TEST(SingleInstanceLockFile, LiesInTheRuntimeFolderElseInThePrivateTempFolder) {
    const char* kept = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = kept != nullptr ? kept : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4711", 1);
    EXPECT_EQ(SingleInstanceLockFile("QV-Brokvine"), "/run/user/4711/QV-Brokvine");
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceLockFile("QV-Brokvine"), PrivateTempPath() + "QV-Brokvine");
    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(SingleInstanceLockFile("QV-Brokvine"), PrivateTempPath() + "QV-Brokvine");
    if (kept != nullptr)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == kTakeGuardArg) {
        // Takes the guard, starts a long-running child that outlives us,
        // names it and ends.
        CheckSingleInstance(kGuardName);
        qint64 pid = 0;
        if (!QProcess::startDetached("sleep", {"30"}, {}, &pid)) return 1;
        std::cout << pid << std::endl;
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
