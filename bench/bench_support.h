#pragma once
// What the benches share: the process's peak memory, CPU clocks, the
// median of a run's figures and the run of the registered benchmarks in an
// offscreen QApplication.

#include <vector>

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
