// Tracked memory: every heap block of the game's own data is taken with
// AllocMemory and given back with FreeMemory, so that the allocation log can
// name the source file and line of every block still alive at exit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

constexpr int MEMORY_LOG_SIZE = 4096;

// One live block of the allocation log.
struct MemoryLogEntry {
  void* block;   // null: a free entry
  int32_t size;  // bytes asked for, the guard bytes not counted
  char* note;    // "File: %s (Line: %d)" of the caller; null when it could not be kept
};

extern MemoryLogEntry MemoryLog[MEMORY_LOG_SIZE];
extern int32_t MemoryAllocatedTotal;  // bytes handed out since ResetMemoryLog (wraps)
extern int32_t MemoryFreedTotal;      // bytes given back through logged blocks (wraps)

// The four bytes written after every block.
constexpr uint8_t MEMORY_GUARD_BYTES[4] = {0x5A, 0x4B, 0x3C, 0x2D};

// Where blocks and notes come from (the standard allocator); tests may replace it.
extern void* (*MemorySystemAlloc)(size_t bytes);

// Marks every log entry free and zeroes both totals (program start).
void ResetMemoryLog();

// Returns `size` zeroed bytes, or null (also for a negative size). `file` and
// `line` name the caller.
void* AllocMemory(int32_t size, const char* file, int32_t line);

// Releases a block from AllocMemory; null does nothing.
void FreeMemory(void* block);

// Frees a block held through `block` (none: nothing) and clears the pointer,
// so that a second free does nothing.
template <typename T>
void FreeBlock(T*& block) {
  FreeMemory(block);
  block = nullptr;
}

// Reports and releases every block still logged (program exit, fatal stop):
// one "MEMORY FAULT" box a block, owned by `owner` (the main window).
void ReportMemoryLeaks(WindowHandle owner);

// The usual way to call it: the caller's own file and line.
#define ALLOC_MEMORY(size) AllocMemory((size), __FILE__, __LINE__)
