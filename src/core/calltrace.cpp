#include "core/calltrace.h"

bool CallTraceEnabled = false;

static std::vector<std::string> g_calls;

void TraceCall(const char* name) {
  if (!CallTraceEnabled || name == nullptr) return;
  // Keep the function's name only: "InitInput()" and "SetDirectorMode(0, 0, 0)"
  // record as "InitInput" and "SetDirectorMode".
  std::string s(name);
  std::string::size_type paren = s.find('(');
  if (paren != std::string::npos) s.erase(paren);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  g_calls.push_back(s);
}

const std::vector<std::string>& RecordedCalls() { return g_calls; }

void ClearCallTrace() { g_calls.clear(); }
