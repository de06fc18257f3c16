#include "traffic/traffic.h"

// not built yet
int32_t ChaseLeaderCaught = 0;
int32_t ChaseLeaderLost = 0;

// not built yet
void BuildTrafficSpawnRing() {}

// not built yet
void InitStartCars() {}

// not built yet
void InitTraffic() {}

// not built yet
void UpdateTraffic() {}

// not built yet
void DrawTrafficCars() {}
