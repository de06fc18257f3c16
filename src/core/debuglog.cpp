#include "core/debuglog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/files/paths.h"
#include "platform/timers/clock.h"

int32_t DebugLogEnabled = 1;
int32_t DebugLogPosition = 0;

void WriteDebugLog(const char* text) {
  if (!DebugLogEnabled || text == nullptr) return;
  // The log is opened and closed for every line, so that each line is on disk
  // even if the program dies right after it. The first line of a run empties
  // whatever an earlier run left (under whatever letter case it was saved).
  FILE* f = OpenGameFile("debug.log", DebugLogPosition == 0 ? "w" : "a");
  if (f == nullptr) return;  // nowhere to write: the line is lost, quietly
  std::fputs(text, f);
  std::fputc('\n', f);
  long position = std::ftell(f);
  // Any position above 0 marks "written this run"; keep it from wrapping to 0.
  DebugLogPosition = position > INT32_MAX ? INT32_MAX : position < 1 ? 1 : static_cast<int32_t>(position);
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

void WriteDebugLogTimed(const char* text) {
  if (text == nullptr) return;
  const DebugTimeOfDay t = DebugTimeOfDaySource(1);
  WriteDebugLogF("%s (%d:%02d.%02d)", text, t.hour, t.minute, t.second);
}

// --- the time of day of the clock texts ----------------------------------------

static DebugTimeOfDay PlatformTimeOfDay(int32_t utc) {
  DebugTimeOfDay t{0, 0, 0};
  GetTimeOfDay(utc, &t.hour, &t.minute, &t.second);
  return t;
}

DebugTimeOfDay (*DebugTimeOfDaySource)(int32_t utc) = PlatformTimeOfDay;
