#include "car/physics.h"

// not built yet
int32_t SteeringFeedback = 0;
int32_t PlayerCarHitFlag = 0;

// not built yet
void StepCarPhysics() {}
