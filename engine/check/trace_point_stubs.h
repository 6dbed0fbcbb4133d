#pragma once
// The engine's trace-point callbacks: this program keeps no trace-point
// counters, so the count is always -1 and every name is empty.

#include <cstdint>
#include <string>

std::int32_t TracePointCountStub(std::int64_t value);
std::string TracePointNameStub(std::int64_t tracePointId);

// Registers both callbacks with the tracer (once at start, in both programs,
// before the main form exists).
void RegisterEngineTracePoints();
