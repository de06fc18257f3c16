// Tracked memory: every heap block of the game's own data is taken with
// AllocMemory and given back with FreeMemory, so that the allocation log can
// name the source file and line of every block still alive at exit.
#pragma once

#include <cstdint>

// Marks every log entry free and zeroes both totals (program start).
void ResetMemoryLog();

// Returns `size` zeroed bytes, or null. `file` and `line` name the caller.
void* AllocMemory(int32_t size, const char* file, int32_t line);

// Releases a block from AllocMemory; null does nothing.
void FreeMemory(void* block);

// Reports and releases every block still logged (program exit, fatal stop).
void ReportMemoryLeaks();

// The usual way to call it: the caller's own file and line.
#define ALLOC_MEMORY(size) AllocMemory((size), __FILE__, __LINE__)
