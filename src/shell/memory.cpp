#include "shell/memory.h"

#include <cstdlib>
#include <cstring>

// not built yet
void ResetMemoryLog() {}

// not built yet
void* AllocMemory(int32_t size, const char*, int32_t) {
  if (size < 0) return nullptr;
  void* p = std::malloc(static_cast<size_t>(size) + 4);
  if (p != nullptr) std::memset(p, 0, static_cast<size_t>(size));
  return p;
}

// not built yet
void FreeMemory(void* block) { std::free(block); }

// not built yet
void ReportMemoryLeaks() {}
