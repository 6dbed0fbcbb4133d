#pragma once
// What the benches share: the process's peak memory and the run of the
// registered benchmarks in an offscreen QApplication.

// The peak resident set size of this process in MB (since the last
// ResetPeakRss).
double PeakRssMegabytes();
// Starts a new peak from the present resident set size.
void ResetPeakRss();

// Runs the registered benchmarks inside a QApplication on the offscreen
// platform (unless QT_QPA_PLATFORM names another); main's exit code.
int RunOffscreenBenchmarks(int argc, char** argv);
