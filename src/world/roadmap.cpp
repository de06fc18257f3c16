#include "world/roadmap.h"

// not built yet
void ResetTrafficLights() {}

// not built yet
void UpdateTrafficLights() {}
