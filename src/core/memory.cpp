/*
 * Hands out zeroed heap blocks and keeps a fixed table of the live ones with their size and
 * caller. AllocMemory claims the first free entry, FreeMemory finds it again by searching for the
 * address, and ReportMemoryLeaks shows and frees what is left. Two byte totals run alongside; the
 * leak report walks the table only when they differ.
 */
#include "core/memory.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/window.h"

MemoryLogEntry MemoryLog[MEMORY_LOG_SIZE];
int32_t MemoryAllocatedTotal = 0;
int32_t MemoryFreedTotal = 0;

// A replacement must return memory that std::free can release, since blocks and notes both go back
// through it.
void* (*MemorySystemAlloc)(size_t bytes) = std::malloc;

void ResetMemoryLog() {
  for (MemoryLogEntry& entry : MemoryLog) {
    // Only notes are freed here. A block still alive stays valid but leaves the log, so a later
    // FreeMemory releases it without counting it.
    std::free(entry.note);
    entry = MemoryLogEntry{nullptr, 0, nullptr};
  }
  MemoryAllocatedTotal = 0;
  MemoryFreedTotal = 0;
}

void* AllocMemory(int32_t size, const char* file, int32_t line) {
  // A negative size (a length from a damaged file, say) would make the guard
  // bytes land outside the block: refuse it as a failed allocation.
  if (size < 0) return nullptr;
  char note[128];
  std::snprintf(note, sizeof note, "File: %s (Line: %d)", file != nullptr ? file : "?", line);

  uint8_t* block = static_cast<uint8_t*>(MemorySystemAlloc(static_cast<size_t>(size) + sizeof MEMORY_GUARD_BYTES));
  if (block == nullptr) return nullptr;
  std::memset(block, 0, static_cast<size_t>(size));
  // For size 10 the block is 14 bytes long and the guard fills offsets 10 to 13.
  std::memcpy(block + size, MEMORY_GUARD_BYTES, sizeof MEMORY_GUARD_BYTES);

  // A full log hands the block out unlogged; it is then never reported.
  for (MemoryLogEntry& entry : MemoryLog) {
    if (entry.block != nullptr) continue;
    entry.block = block;
    entry.size = size;
    const size_t length = std::strlen(note);
    // Taken straight from the allocator, so the note is neither logged nor counted in the totals.
    entry.note = static_cast<char*>(MemorySystemAlloc(length + 1));
    if (entry.note != nullptr) std::memcpy(entry.note, note, length + 1);
    break;
  }
  MemoryAllocatedTotal += size;
  return block;
}

void FreeMemory(void* block) {
  if (block == nullptr) return;
  for (MemoryLogEntry& entry : MemoryLog) {
    if (entry.block != block) continue;
    std::free(entry.note);
    MemoryFreedTotal += entry.size;
    entry = MemoryLogEntry{nullptr, 0, nullptr};
    break;
  }
  std::free(block);
}

void ReportMemoryLeaks(WindowHandle owner) {
  if (MemoryAllocatedTotal == MemoryFreedTotal) return;
  for (MemoryLogEntry& entry : MemoryLog) {
    if (entry.block == nullptr) continue;
    char message[256];
    const int length = std::snprintf(message, sizeof message,
                                     "%d bytes of memory were not released from address $%" PRIxPTR
                                     "!\nThis is due to poor use of malloc / free - resolve immediately!",
                                     entry.size, reinterpret_cast<uintptr_t>(entry.block));
    if (entry.note != nullptr) {
      // snprintf returns the length it wanted, which can exceed the buffer; the test keeps the
      // remaining size from wrapping.
      if (length >= 0 && static_cast<size_t>(length) < sizeof message)
        std::snprintf(message + length, sizeof message - length, "\nMemory Log: %s", entry.note);
      std::free(entry.note);
      entry.note = nullptr;
    }
    ShowMessageBox(owner, message, "MEMORY FAULT", MB_OK | MB_ICONWARNING);
    std::free(entry.block);
    entry.block = nullptr;
    entry.size = 0;
  }
}
