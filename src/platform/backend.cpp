#include "platform/backend.h"

#include <cstdlib>
#include <cstring>

bool PlatformHeadless() {
  static const bool headless = [] {
    const char* v = std::getenv("TAVREN_HEADLESS");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return headless;
}
