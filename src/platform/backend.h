// Inside the platform layer: which back end stands behind it, chosen once at
// start-up, and what the services share.
#pragma once

#include "platform/window/window.h"

// True when TAVREN_HEADLESS=1: no window, no devices, a virtual clock.
bool PlatformHeadless();

// The open main window (null when none), for the services that work on it.
WindowHandle OpenPlatformWindow();
