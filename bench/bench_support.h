#pragma once
// What the benches share: the process's peak memory, CPU clocks, the
// median of a run's figures and the run of the registered benchmarks in an
// offscreen QApplication.

#include <chrono>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

// The peak resident set size of this process in MB (since the last
// ResetPeakRss).
double PeakRssMegabytes();
// Starts a new peak from the present resident set size.
void ResetPeakRss();

// Runs the registered benchmarks inside a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM names another); main's exit code.
int RunOffscreenBenchmarks(int argc, char** argv);

// CPU seconds the whole process, and the calling thread, have used so far.
double ProcessCpuSeconds();
double ThreadCpuSeconds();

// The median of the figures (the mean of the two middle ones for an even
// count); 0 for none.
double Median(std::vector<double> values);

using BenchClock = std::chrono::steady_clock;

inline double SecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Sleeps in the event loop until the condition holds (as the program's main
// thread does), waking at least every 10 ms; false after timeoutSeconds.
template <typename Condition>
bool WaitInEventLoop(Condition condition, double timeoutSeconds) {
    QTimer wake;
    wake.start(10);
    const auto start = BenchClock::now();
    while (!condition()) {
        if (SecondsSince(start) > timeoutSeconds) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
