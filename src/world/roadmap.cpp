#include "world/roadmap.h"

// not built yet
uint8_t* GroundSurfaceBlob = nullptr;
uint8_t* RoadSurfaceBlob = nullptr;
uint8_t* RoadCellBlob = nullptr;

// not built yet
void ResetTrafficLights() {}

// not built yet
void UpdateTrafficLights() {}
