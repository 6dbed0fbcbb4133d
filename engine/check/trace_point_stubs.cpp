/*
 * Hands the tracer two callbacks that ignore their argument and touch no shared state.
 */
#include "engine/check/trace_point_stubs.h"

#include "diagnostics/thread_tracer.h"

std::int32_t TracePointCountStub(std::int64_t) { return -1; }

std::string TracePointNameStub(std::int64_t) { return {}; }

void RegisterEngineTracePoints() { RegisterTracePoints(TracePointCountStub, TracePointNameStub); }
