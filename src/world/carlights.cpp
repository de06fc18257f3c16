#include "world/carlights.h"

// not built yet
void QueueBrakeLights(int32_t) {}

// not built yet
void QueueTailLights(int32_t) {}

// not built yet
void QueueHeadlights(int32_t) {}

// not built yet
void QueueReversingLights(int32_t) {}

// not built yet
void QueueIndicatorLights(int32_t, int32_t) {}

// not built yet
void QueueSirenLights(int32_t, int16_t*, float) {}
