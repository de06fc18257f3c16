// The debug log ("debug.log" in the game folder).
//
// The log is always on: one line per call, on disk at once, a fresh file every
// run. The on-screen debug console is the shell's (shell/debugconsole.h).
#pragma once

#include <cstdint>

extern int32_t DebugLogEnabled;   // 1: WriteDebugLog writes
extern int32_t DebugLogPosition;  // file position after the last write of this run; 0 = none yet

// Appends the text and a newline to the log; the first write of a run empties it.
void WriteDebugLog(const char* text);

// printf-style WriteDebugLog, formatted into a bounded buffer.
void WriteDebugLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// WriteDebugLog with " (h:mm.ss)" of the UTC time of day after the text.
void WriteDebugLogTimed(const char* text);

// The time of day the clock texts show.
struct DebugTimeOfDay {
  int32_t hour, minute, second;
};

// Where the time of day comes from (utc 1: UTC, 0: local time); tests may replace it.
extern DebugTimeOfDay (*DebugTimeOfDaySource)(int32_t utc);
