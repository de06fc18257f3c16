#include "world/mirror.h"

// not built yet
uint8_t MirrorPassActive = 0;

// not built yet
void DrawRearViewMirror() {}

// not built yet
void FlipLightsForMirror() {}
