// The helper program itself, started as the runner starts it: a copy of
// bvedge in the program folder, its job in the temp folder, the real
// headless Chromium on PATH (or a stand-in, or none).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../engine/engine_test_env.h"
#include "engine/check/edge_cache_cleanup.h"
#include "engine/check/recheck_runner.h"
#include "engine/engine_state.h"
#include "foundation/crc32.h"
#include "foundation/simple_ini.h"
#include "platform/processes.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using bvtest::ReadFileBytes;
using bvtest::THttpScript;
using bvtest::THttpTestServer;
using bvtest::WriteFileBytes;

// The starting values are ones no test expects, so a field that RunEdgeHelper left alone differs
// from the empty result's 0 and "".
struct TRecheck {
    std::int32_t status = -1;
    std::string finalUrl = "unset";
    std::string headers = "unset";
    std::string page = "unset";
};

TRecheck Recheck(const std::string& url) {
    TRecheck r;
    RunEdgeHelper(url, r.status, r.finalUrl, r.headers, r.page);
    return r;
}

// Besides waiting, this pumps events, which a QProcess without a waitFor call needs to take in its
// child's output and notice its end. The condition runs about every 20 ms and may have side
// effects, such as collecting output.
bool Eventually(const std::function<bool()>& condition, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms) return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// With the error code given, a folder that can't be opened yields no names instead of an
// exception, so a missing folder looks the same as an empty one. The order of the names is not
// defined.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    return names;
}

// The PATH of the process for as long as it lives.
class TPathFor {
public:
    // The old value is copied into a string before setenv, since the pointer from getenv may not
    // outlive the change. The environment belongs to the whole process, so no other thread should
    // be reading it meanwhile.
    explicit TPathFor(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        ::setenv("PATH", path.c_str(), 1);
    }
    ~TPathFor() { ::setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

class EdgeProgramTest : public ::testing::Test {
protected:
    // QCoreApplication keeps references to argc and argv, so both are static. The object is made
    // only when none exists, as Qt allows just one, and it is left alive for the suites that
    // follow.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "edge_program_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        env.UseHelperProgram(BV_EDGE_PROGRAM);
        server.Answer("/page", THttpScript::Response(200, {"Content-Type: text/html", "X-Doc: 1"}, Page("page")));
    }

    // Deliberately without html or body tags: the browser adds them, so a page that comes back
    // wrapped has been through its parser.
    static std::string Page(const std::string& name) { return "<p>The text of " + name + ".</p>"; }
    std::string Helper() const { return env.ProgramFolder() + "/bvedge"; }
    // A folder holding a stand-in "chromium" with this body (or none).
    std::string FakeBrowserFolder(const std::string& body) const {
        const std::string folder = env.Dir().File("fakebin");
        fs::create_directories(folder);
        if (!body.empty()) {
            WriteFileBytes(folder + "/chromium", "#!/bin/sh\n" + body + "\n");
            ::chmod((folder + "/chromium").c_str(), 0755);
        }
        return folder;
    }
    // The file name is fixed, so each call replaces the last job or the result the helper wrote
    // over it. The cachedir also serves to find the job's browser among the running processes.
    std::string WriteJob(const std::string& url) const {
        const std::string job = Engine().TempDir + "/job.ini";
        TMySimpleIni ini;
        ini.WriteString("configdir", Engine().DataDir);
        ini.WriteString("tempdir", Engine().TempDir);
        ini.WriteString("cachedir", Engine().EdgeDataDir + "/job");
        ini.WriteString("url", url);
        ini.SaveToFile(job);
        return job;
    }

    struct TRun {
        int exitCode = -1;
        std::string stderrText;
    };
    // Runs the helper to its end (at most 30 s) with the arguments and PATH.
    TRun RunHelper(const QStringList& args, const std::string& path) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", QString::fromStdString(path));
        process.setProcessEnvironment(environment);
        process.start(QString::fromStdString(Helper()), args);
        TRun run;
        // On a timeout the run keeps its exit code of -1 and its empty error text. A helper that
        // crashed gives -2, so neither can be taken for a real exit code of 0.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.stderrText = process.readAllStandardError().toStdString();
        return run;
    }
    static QStringList CmdArgs(const std::string& job) {
        // No shell is involved, so the quotes reach the helper as part of the one argument, as in
        // /cmd="/tmp/job.ini".
        return {QString::fromStdString("/cmd=\"" + job + "\"")};
    }

    bvtest::EngineTestEnv env;
    THttpTestServer server;
};

TEST_F(EdgeProgramTest, WithoutAJobTheHelpToolBoxEndsItAtOnce) {
    // A stand-in browser that would leave a trace if it were started.
    const std::string trace = env.Dir().File("browser-started");
    const std::string path = FakeBrowserFolder("touch " + trace);
    // No argument at all and a job file that does not exist must lead to the same box and the same
    // exit code 0.
    const std::vector<QStringList> cases = {{}, CmdArgs(Engine().TempDir + "/missing.ini")};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(" ").toStdString());
        const TRun run = RunHelper(args, path);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.stderrText.find("QV-Brokvine Help Tool"), std::string::npos) << run.stderrText;
    }
    EXPECT_FALSE(fs::exists(trace));
}

TEST_F(EdgeProgramTest, WithoutAWorkingBrowserTheEmptyResultComesAtOnce) {
    struct Case {
        std::string name;
        std::string browser;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no chromium on PATH", "", "\"chromium\" was not found on PATH"},
        {"chromium ends at once", "exit 1", "The browser ended with exit code 1."},
    };
    // Far below the runner's 60-s deadline, with room for a machine busy
    // with other browser tests.
    constexpr qint64 kAnswerMs = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case with an empty body needs a folder without chromium, and FakeBrowserFolder would
        // not delete one that is already there.
        fs::remove_all(env.Dir().File("fakebin"));
        const std::string job = WriteJob(server.Url("/page"));
        // A marker left by the previous case would satisfy the check below even if this run wrote
        // none.
        fs::remove(Engine().TempDir + "/job.done");
        QElapsedTimer timer;
        timer.start();
        const TRun run = RunHelper(CmdArgs(job), FakeBrowserFolder(c.browser));
        EXPECT_LT(timer.elapsed(), kAnswerMs);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.stderrText.find(c.message), std::string::npos) << run.stderrText;
        EXPECT_EQ(ReadFileBytes(job), "Statuscode=0\r\nUrlAfterCheck=\r\nHeader=Og==\r\nMem=Og==\r\n");
        EXPECT_EQ(ReadFileBytes(Engine().TempDir + "/job.done"), "1");
    }

    // The runner gets its answer long before its deadline.
    const TPathFor path(FakeBrowserFolder(""));
    QElapsedTimer timer;
    timer.start();
    // This time the helper is started from within this process, so the changed PATH has to be the
    // process's own. The fields must leave their starting values: status goes from -1 to 0, and
    // the texts from "unset" to "".
    const TRecheck r = Recheck(server.Url("/page"));
    EXPECT_LT(timer.elapsed(), kAnswerMs);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.finalUrl, "");
    EXPECT_EQ(r.headers, "");
    EXPECT_EQ(r.page, "");
}

TEST_F(EdgeProgramTest, DeveloperModeShowsTheResultAndRunsUntilKilled) {
    // Started without arguments, the helper takes its request from this file in its own program
    // folder.
    const std::string devFile = env.ProgramFolder() + "/bvedge_dev.ini";
    const std::string request =
        "cachedir=" + Engine().EdgeDataDir + "/dev\nurl=" + server.Url("/page") + "\n";
    WriteFileBytes(devFile, request);
    QProcess process;
    process.start(QString::fromStdString(Helper()), {});
    std::string errors;
    const std::string expected = "StatusCode: 200\r\nUrlAfterCheck: " + server.Url("/page");
    EXPECT_TRUE(Eventually(
        [&] {
            // Each read returns only the new bytes, so they are added up: the expected text may
            // arrive in pieces.
            errors += process.readAllStandardError().toStdString();
            return errors.find(expected) != std::string::npos;
        },
        30000))
        << errors;
    // The window stays: the program goes on.
    EXPECT_FALSE(process.waitForFinished(500));
    // waitForFinished also returns false for a process that has already ended, so the state is
    // checked as well.
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
    EXPECT_EQ(ReadFileBytes(devFile), request);
    EXPECT_FALSE(fs::exists(env.ProgramFolder() + "/bvedge_dev.done"));
}

TEST_F(EdgeProgramTest, RunnerGetsTheWholePageFromAWorkerAndFromTheMainThread) {
    TRecheck fromWorker;
    // The worker is joined before the second recheck starts, so the two never overlap. The main
    // thread handles no events during the join, so the worker's recheck must manage without the
    // main event loop.
    std::thread worker([&] { fromWorker = Recheck(server.Url("/page")); });
    worker.join();
    const TRecheck fromMain = Recheck(server.Url("/page"));
    for (const TRecheck& r : {fromWorker, fromMain}) {
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.finalUrl, server.Url("/page"));
        EXPECT_NE(r.headers.find("Content-Type: text/html\r\nX-Doc: 1\r\n"), std::string::npos) << r.headers;
        // The whole text is compared, so a page cut short or given twice would fail, which a
        // search for a part would miss.
        EXPECT_EQ(r.page, "<html><head></head><body>" + Page("page") + "</body></html>");
    }
    // Job files and markers go with each run; the young browser folders stay
    // for a later cleanup.
    EXPECT_TRUE(NamesIn(Engine().TempDir).empty());
    // One folder for each of the two rechecks: they do not share browser data.
    EXPECT_EQ(NamesIn(Engine().EdgeDataDir).size(), 2u);
    // A helper closes its browser after the marker: a folder still in use
    // would only go with a later cleanup.
    EXPECT_TRUE(Eventually([] { return bvtest::RunningProcessesNaming(Engine().EdgeDataDir) == 0; }, 10000));
    CleanupEdgeCacheDirs(true);
    EXPECT_TRUE(NamesIn(Engine().EdgeDataDir).empty());
}

TEST_F(EdgeProgramTest, SixParallelRechecksEachGetTheirOwnPage) {
    for (int i = 0; i < 6; ++i) {
        const std::string name = "page" + std::to_string(i);
        server.Answer("/" + name, THttpScript::Response(200, {"Content-Type: text/html"}, Page(name)));
    }
    // Sized before the threads start: each worker writes only its own element, so no lock is
    // needed as long as the vector never grows. The index is captured by value because the loop
    // changes it while the workers run.
    std::vector<TRecheck> results(6);
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i)
        workers.emplace_back([&, i] { results[i] = Recheck(server.Url("/page" + std::to_string(i))); });
    for (std::thread& w : workers) w.join();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i].status, 200);
        EXPECT_EQ(results[i].finalUrl, server.Url("/page" + std::to_string(i)));
        // Each page names itself, so an answer that reached the wrong worker would fail here, not
        // just a missing one.
        EXPECT_NE(results[i].page.find(Page("page" + std::to_string(i))), std::string::npos) << results[i].page;
    }
}

TEST_F(EdgeProgramTest, KillingTheHelperEndsItsBrowser) {
    // The header promises 100 bytes but only the 4 of "half" are sent, so the page can't finish
    // loading and the helper is still busy when it is killed.
    server.Answer("/stall", THttpScript().Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf").Stall());
    const std::string job = WriteJob(server.Url("/stall"));
    const std::string cacheDir = Engine().EdgeDataDir + "/job";
    QProcess process;
    process.start(QString::fromStdString(Helper()), CmdArgs(job));
    // The request proves that the browser is up. Without this and the count after it, the final
    // wait for 0 processes could pass simply because none had started yet.
    ASSERT_TRUE(Eventually([&] { return server.RequestCount("/stall") > 0; }, 30000));
    ASSERT_GT(bvtest::RunningProcessesNaming(cacheDir), 0);
    ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
    // SIGKILL can't be caught, so no clean-up code of the helper runs and the browser has to end
    // without its help. That may take a moment, hence the wait of up to 10 s below.
    process.waitForFinished();
    EXPECT_TRUE(Eventually([&] { return bvtest::RunningProcessesNaming(cacheDir) == 0; }, 10000))
        << bvtest::RunningProcessesNaming(cacheDir) << " still running";
}

}  // namespace
