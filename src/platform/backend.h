// Which back end stands behind the platform layer, chosen once at start-up.
#pragma once

// True when TAVREN_HEADLESS=1: no window, no devices, a virtual clock.
bool PlatformHeadless();
