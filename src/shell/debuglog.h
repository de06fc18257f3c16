// The debug log ("debug.log" in the game folder) and the on-screen debug console.
#pragma once

#include <cstdint>

extern int32_t DebugLogEnabled;   // 1: WriteDebugLog writes
extern int32_t DebugLogPosition;  // file position after the last write of this run; 0 = none yet

// Appends the text and a newline to the log; the first write of a run empties it.
void WriteDebugLog(const char* text);

// printf-style WriteDebugLog, formatted into a bounded buffer.
void WriteDebugLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
