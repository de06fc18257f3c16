#include "mission/trail.h"

// not built yet
TrailCone* TrailConeList = nullptr;

// not built yet
void CheckTrailCones(TrailCone*) {}

// not built yet
void DrawTrailCones(TrailCone*) {}
