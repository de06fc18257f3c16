#include "car/collide.h"

// not built yet
void CollideCarsWithScenery() {}
