// Car forces and the physics step of the active cars: every car of this tick's
// ActiveCarList gets its force and torque (hull points in the ground, four
// sprung wheels with tyre grip and drive), then all of them advance in fixed
// point; cars near another car integrate in substeps with contact impulses.
#pragma once

#include <cstdint>

#include "car/cars.h"

// A car's integrated state, or its rates: the fields of CarState from
// bodyPosition on, in that order.
struct BodyDerivative {
  int32_t position[3];  // 1/16 world units
  int32_t orientation[4];
  int32_t velocity[3];
  int32_t angularVelocity[3];
};
static_assert(sizeof(BodyDerivative) == 52);

// The substep arrays, indexed by the car's place in ActiveCarList (not by
// slot): the stage-one and stage-two rates and the mid-step states (the body
// advanced by an eighth). Every value read in a step was written in it.
extern BodyDerivative StageOneRates[CAR_SLOT_COUNT];
extern BodyDerivative StageTwoRates[CAR_SLOT_COUNT];
extern BodyDerivative MidStepStates[CAR_SLOT_COUNT];

// Grip lost on a wet road by the player and the chase leader: 10000 while it
// rains or snows (game start sets it), else 0.
extern int32_t WetRoadGripLoss;
constexpr int32_t WET_ROAD_GRIP_LOSS = 10000;
// The player car's smoothed wheel force, (3 x old + this step's term) / 4; the
// input poll sends it as the direction of the force-feedback jolt.
extern int32_t SteeringFeedback;
// The player's four wheel contact heights of the last force pass (bump sounds).
extern int32_t LastWheelHeights[4];
// Per axis, the most the hull's rubbing on the ground may take off a contact.
extern const int32_t BodyFrictionLimit[3];
// Set when the player's car hit something this game; cleared at game start.
extern int32_t PlayerCarHitFlag;
// The player's hits on an unpushable chase leader, at most one per 50 ticks.
extern int32_t LeaderHitCount;
extern int32_t LeaderHitCooldown;
// Debug switch: no car-car contacts.
extern int32_t CarCollisionsOff;

// ComputeCarForces for every car of ActiveCarList, in list order.
void ComputeAllCarForces();
// One car's force and torque for this tick into pendingForce and pendingTorque
// (the scenery pass's torque kept); clears fullSimulation.
void ComputeCarForces(CarState* car, int32_t controlled);
// The rates of a body: position from velocity, orientation from the angular
// velocity; the velocity rates are 0 (contacts add to them).
void ComputeBodyDerivative(const BodyDerivative* body, BodyDerivative* rates, const CarState* car);
// The broad phase: cars whose boxes overlap get fullSimulation and are woken.
void FindNearCarPairs();
// Forces, car-to-car collisions and integration of every active car (per tick).
void StepCarPhysics();
