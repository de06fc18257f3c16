#include "hud/radar.h"

// not built yet
int32_t FullscreenMapShown = 0;

// not built yet
void UpdateMapPulse() {}
