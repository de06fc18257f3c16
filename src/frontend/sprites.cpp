#include "frontend/sprites.h"

// not built yet
void BlitSpriteKeyed(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

// not built yet
void BlitSpriteBlended(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
