#include "car/collide.h"

// Until the boxes are tested no two cars touch.
// not built yet
int32_t CollideCarBoxes(const CarState*, const CarState*, int32_t*, int32_t*, int32_t*, int32_t*) { return 0; }

// not built yet
int32_t ApplyCarImpactDamage(CarState*, const int32_t*, int32_t) { return 0; }

// not built yet
void CollideCarsWithScenery() {}
