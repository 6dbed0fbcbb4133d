/*
 * Forks a child that runs the HTTP test server while the parent runs the benchmarks. Two pipes
 * join them: one brings the port number to the parent, the other carries no data and tells the
 * child to stop by being closed. The fork comes before QApplication is built, because a forked
 * child keeps only the thread that called fork.
 */
#include "server_process.h"

#include <benchmark/benchmark.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>

#include "foundation/string_case.h"
#include "support/http_test_server.h"

namespace {

// Serves until the parent closes its end of the life pipe.
[[noreturn]] void ServeUntilParentEnds(int portPipe, int lifePipe,
                                       const std::function<void(bvtest::THttpTestServer&)>& configure) {
    {
        // _exit runs no destructors, so the inner block ends the server's life before that call.
        bvtest::THttpTestServer server;
        configure(server);
        const int port = server.Port();
        if (::write(portPipe, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) ::_exit(1);
        ::close(portPipe);
        char c = 0;
        // Nothing is ever written here, so the read blocks until the last write end closes, which
        // the kernel does even if the parent crashes. The child must have closed its own copy
        // first, or it would wait forever.
        while (::read(lifePipe, &c, 1) > 0) {}
        server.Stop();
    }
    ::_exit(0);
}

}  // namespace

int RunBenchmarksWithServerProcess(int argc, char** argv, int* port,
                                   const std::function<void(bvtest::THttpTestServer&)>& configure) {
    int portPipe[2];
    int lifePipe[2];
    if (::pipe(portPipe) != 0 || ::pipe(lifePipe) != 0) return 1;
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(lifePipe[1]);
        ServeUntilParentEnds(portPipe[1], lifePipe[0], configure);
    }
    ::close(portPipe[1]);
    ::close(lifePipe[0]);
    // Waits for the child's port. If the child ends early, the read returns 0 and the run fails,
    // but only because the parent has closed its own write end.
    if (::read(portPipe[0], port, sizeof *port) != static_cast<ssize_t>(sizeof *port)) return 1;
    ::close(portPipe[0]);

    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        bvtest::InitHttpTestProcess();
        BuildLowerCaseTable();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    ::close(lifePipe[1]);
    // The life pipe must be closed before this wait, or each process would wait for the other.
    int status = 0;
    ::waitpid(child, &status, 0);
    return 0;
}
