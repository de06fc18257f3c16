#include "hud/hud.h"

// not built yet
void DrawHud() {}

// not built yet
void DrawHudTimers() {}

// not built yet
void DrawTargetMarkers() {}

// not built yet
void DrawTargetLightPools() {}

// not built yet
void InitBestTimes() {}

// not built yet
void InitHud() {}
