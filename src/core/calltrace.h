// A recorder of the calls the orchestrating functions make (start-up, shutdown,
// the logic tick, the render frame), so that tests can check their order.
//
// Tracing is off unless a test turns it on; off, a traced call costs one test
// of a flag. Use it at the call site:
//   TRACE_CALL(InitInput());
// which records "InitInput" (the text up to the first parenthesis) and makes the call;
// TRACE_RESULT is the expression form for calls whose result is used.
#pragma once

#include <string>
#include <vector>

extern bool CallTraceEnabled;

// Records a call by name while tracing is on.
void TraceCall(const char* name);

// The calls recorded since the last ClearCallTrace.
const std::vector<std::string>& RecordedCalls();
void ClearCallTrace();

#define TRACE_CALL(call)                          \
  do {                                            \
    if (CallTraceEnabled) TraceCall(#call);       \
    call;                                         \
  } while (0)

// The same for a call whose result is used: `if (!TRACE_RESULT(LoadConfig())) ...`
#define TRACE_RESULT(call) ((CallTraceEnabled ? TraceCall(#call) : (void)0), (call))
