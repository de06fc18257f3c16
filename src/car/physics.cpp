#include "car/physics.h"

// not built yet
int32_t SteeringFeedback = 0;

// not built yet
void StepCarPhysics() {}
