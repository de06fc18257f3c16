// Car forces and the physics step of the active cars.
#pragma once

#include <cstdint>

// The player car's smoothed wheel force, (3 x old + this step's sum) / 4; the
// input poll sends it as the direction of the force-feedback jolt.
extern int32_t SteeringFeedback;
// Set when the player's car hit something this game; cleared at game start.
extern int32_t PlayerCarHitFlag;

// Forces, car-to-car collisions and integration of every active car (per tick).
void StepCarPhysics();
