#include "world/sky.h"

// not built yet
void DrawSky() {}

// not built yet
void PrepareSkyModels() {}

// not built yet
void SetSkyModelColours(uint8_t, uint8_t, uint8_t) {}
