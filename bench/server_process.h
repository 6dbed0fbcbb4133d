#pragma once
// Benches of the whole check road measure the client side only: the test
// server runs in a child process, forked before this process starts any
// thread, and the benches run in an offscreen QApplication.

#include <functional>

namespace bvtest {
class THttpTestServer;
}

// Forks the server process (configure fills in its answers), then runs the
// registered benchmarks with the server's port in *port; the server ends
// with this process's benches. The result is main's exit code.
int RunBenchmarksWithServerProcess(int argc, char** argv, int* port,
                                   const std::function<void(bvtest::THttpTestServer&)>& configure);
