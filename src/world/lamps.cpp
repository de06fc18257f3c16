#include "world/lamps.h"

// not built yet
void AddStreetLampLights() {}

// not built yet
void FreeLampData() {}
