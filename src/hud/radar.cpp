#include "hud/radar.h"

// not built yet
int32_t FullscreenMapShown = 0;
uint8_t* OverviewMap = nullptr;

// not built yet
void UpdateMapPulse() {}

// not built yet
void LoadOverviewMap() {}
