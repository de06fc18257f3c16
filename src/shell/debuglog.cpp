/*
 * Each call opens the log, writes one line and closes it again, so no file stays open between
 * calls; DebugLogPosition, zero until the first write, selects truncating instead of appending.
 */
#include "shell/debuglog.h"

#include <cstdarg>
#include <cstdio>

int32_t DebugLogEnabled = 1;
int32_t DebugLogPosition = 0;

// not built yet
void WriteDebugLog(const char* text) {
  if (!DebugLogEnabled || text == nullptr) return;
  FILE* f = std::fopen("debug.log", DebugLogPosition == 0 ? "w" : "a");
  if (f == nullptr) return;
  std::fprintf(f, "%s\n", text);
  DebugLogPosition = static_cast<int32_t>(std::ftell(f));
  std::fclose(f);
}

void WriteDebugLogF(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  WriteDebugLog(buf);
}
