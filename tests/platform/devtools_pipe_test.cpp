// The DevTools pipe against stand-in browsers: shell scripts that get the
// pipe on fds 3 and 4 like the real one. An echoing stand-in sends every
// command straight back, so the framing is seen from both ends.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/devtools_pipe.h"
#include "support/test_support.h"

namespace {

using bvtest::ReadFileBytes;
using bvtest::TempDir;
using bvtest::WriteFileBytes;

class DevToolsPipeTest : public ::testing::Test {
protected:
    // As in the program: a browser that has gone makes a write fail, not
    // end the process.
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    // A stand-in browser: a shell script with this body.
    std::string Script(const std::string& name, const std::string& body) const {
        const std::string path = dir.File(name);
        WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // Processes events (through `pump`) until the condition holds; False
    // after ms. Events run nowhere else, so a pump that catches sees all that
    // the handlers throw.
    static bool WaitFor(
        const std::function<bool()>& condition, int ms = 5000,
        const std::function<void()>& pump = [] { QCoreApplication::processEvents(); }) {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > ms) return false;
            pump();
            QThread::msleep(2);
        }
        return true;
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    TempDir dir;
};

TEST_F(DevToolsPipeTest, MessagesOfAnySizeComeBackWholeAndInOrder) {
    TDevToolsPipe pipe;
    std::vector<QJsonObject> messages;
    pipe.SetOnMessage([&](const QJsonObject& m) { messages.push_back(m); });
    std::string error;
    ASSERT_TRUE(pipe.Start(Script("echo-browser", "exec cat <&3 >&4"), dir.File("data"), error)) << error;

    // Far more than a pipe holds: the writes are partial and the reads come
    // in many pieces.
    const QString big(3 * 1024 * 1024, QChar('x'));
    const int first = pipe.Send("Big.one", {{"text", big}}, "S1");
    const int second = pipe.Send("Small.one", {{"n", 7}});
    ASSERT_TRUE(WaitFor([&] { return messages.size() >= 2; }));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].value("id").toInt(), first);
    EXPECT_EQ(messages[0].value("method").toString(), "Big.one");
    EXPECT_EQ(messages[0].value("sessionId").toString(), "S1");
    EXPECT_EQ(messages[0].value("params").toObject().value("text").toString(), big);
    EXPECT_EQ(messages[1].value("id").toInt(), second);
    EXPECT_EQ(messages[1].value("params").toObject().value("n").toInt(), 7);
    EXPECT_FALSE(messages[1].contains("sessionId"));
}

TEST_F(DevToolsPipeTest, BrowserGetsOnlyItsPipeNullOutputAndTheArguments) {
    // A descriptor of ours without close-on-exec must not reach the browser.
    const int leak = ::open("/dev/zero", O_RDONLY);
    ASSERT_GE(leak, 5);
    const std::string report = dir.File("report");
    TDevToolsPipe pipe;
    std::string error;
    ASSERT_TRUE(pipe.Start(Script("report-browser", "out=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); "
                                                    "{ ls /proc/$$/fd; echo \"$out\"; printf '%s\\n' \"$@\"; } > " +
                                                        report + ".tmp; mv " + report + ".tmp " + report +
                                                        "; exec cat <&3 >/dev/null"),
                           dir.File("data"), error))
        << error;
    ASSERT_TRUE(WaitFor([&] { return ::access(report.c_str(), F_OK) == 0; }));
    ::close(leak);
    const std::string text = ReadFileBytes(report);
    for (const char* fd : {"0\n", "1\n", "2\n", "3\n", "4\n"}) EXPECT_NE(text.find(fd), std::string::npos) << fd;
    EXPECT_EQ(text.find("\n" + std::to_string(leak) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("/dev/null\n/dev/null\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--headless\n--remote-debugging-pipe\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--user-data-dir=" + dir.File("data") + "\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\nabout:blank\n")) << text;
}

TEST_F(DevToolsPipeTest, StartFailuresAndEarlyEndsNameTheirReason) {
    TDevToolsPipe missing;
    std::string error;
    EXPECT_FALSE(missing.Start("no-such-browser-program", dir.File("data"), error));
    EXPECT_NE(error.find("\"no-such-browser-program\" was not found on PATH"), std::string::npos) << error;
    EXPECT_FALSE(missing.IsOpen());

    TDevToolsPipe quitting;
    std::string reason;
    bool closed = false;
    quitting.SetOnClosed([&](const std::string& r) {
        reason = r;
        closed = true;
    });
    ASSERT_TRUE(quitting.Start(Script("quitting-browser", "exit 3"), dir.File("data"), error)) << error;
    ASSERT_TRUE(WaitFor([&] { return closed; }));
    EXPECT_EQ(reason, "The browser ended with exit code 3.");
    EXPECT_FALSE(quitting.IsOpen());
    EXPECT_EQ(quitting.Send("Browser.getVersion"), 0);
}

TEST_F(DevToolsPipeTest, CloseEndsABrowserThatIgnoresItWithinTheGrace) {
    TDevToolsPipe pipe;
    std::string error;
    // Neither the closed pipe nor SIGTERM end it.
    ASSERT_TRUE(pipe.Start(Script("stubborn-browser", "trap '' TERM HUP PIPE; exec 3<&- 4>&-; sleep 30"),
                           dir.File("data"), error))
        << error;
    const pid_t pid = pipe.Pid();
    ASSERT_GT(pid, 0);
    QElapsedTimer timer;
    timer.start();
    pipe.Close(300);
    EXPECT_LT(timer.elapsed(), 15000);  // far sooner than its 30 s, also on a busy machine
    EXPECT_EQ(pipe.Pid(), 0);
    // Reaped: the id no longer names a process of ours.
    EXPECT_EQ(::kill(pid, 0), -1);
}

TEST_F(DevToolsPipeTest, WhatAnObserverThrowsLeavesTheRestOfTheMessagesInOrder) {
    TDevToolsPipe pipe;
    std::vector<QString> handled;
    pipe.SetOnMessage([&](const QJsonObject& m) { handled.push_back(m.value("method").toString()); });
    int thrown = 0;
    pipe.SetObserver([&](const QJsonObject& m) {
        if (m.value("method").toString() == "B" && thrown++ == 0) throw std::runtime_error("observer");
    });
    std::string error;
    ASSERT_TRUE(pipe.Start(Script("echo-browser", "exec cat <&3 >&4"), dir.File("data"), error)) << error;
    for (const char* method : {"A", "B", "C", "D"}) pipe.Send(method);
    // The echo may come in one read; the exception must not take the
    // messages after it along. It leaves the event handling as any other.
    int caught = 0;
    const auto pumpCatching = [&caught] {
        try {
            QCoreApplication::processEvents();
        } catch (const std::runtime_error&) {
            ++caught;
        }
    };
    ASSERT_TRUE(WaitFor([&] { return handled.size() >= 3; }, 5000, pumpCatching));
    EXPECT_EQ(thrown, 1);
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(handled, (std::vector<QString>{"A", "C", "D"}));
}

}  // namespace
