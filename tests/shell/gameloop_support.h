// Call-order helpers shared by the game loop and game start tests.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/calltrace.h"

using Calls = std::vector<std::string>;

// The traced calls that `run` makes.
inline Calls Traced(const std::function<void()>& run) {
  ClearCallTrace();
  CallTraceEnabled = true;
  run();
  CallTraceEnabled = false;
  return RecordedCalls();
}

inline int Count(const Calls& calls, const std::string& name) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

inline bool Has(const Calls& calls, const std::string& name) { return Count(calls, name) > 0; }
