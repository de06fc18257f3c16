/*
 * Reads the headless switch once and keeps that answer afterwards.
 */
#include "platform/backend.h"

#include "platform/env/switches.h"

bool PlatformHeadless() {
  static const bool headless = SwitchOn("TAVREN_HEADLESS");
  return headless;
}
