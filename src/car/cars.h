// Car state records and car slots: the 66 cars of a game and the player's car.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/mathtypes.h"

struct CarWheel {
  uint8_t suspension;  // compression 0..60
  uint8_t locked;
  uint8_t bumpy;
  uint8_t spare;
};

struct CarGroundPoint {
  int32_t x, y, z, pad;
};

// One car, 328 bytes. The same bytes are the body of the chase leader and player
// files and of the start-position dump, so the layout is fixed.
struct CarState {
  uint8_t slot;                // own slot number 0..65
  uint8_t reserved1;
  uint8_t modelSlot;           // 0 player, 1 police, 2 bad guy, 3..11 civilians
  uint8_t controlled;          // controls came from input or a pad stream this tick
  FixedMatrix matrix;          // 4.12, rebuilt from orientation
  uint8_t pad22[2];
  int32_t position[3];         // bodyPosition >> 4
  int32_t bodyPosition[3];     // 1/16 world units
  int32_t orientation[4];      // unit quaternion x, y, z, w, 4096 = 1.0
  int32_t velocity[3];
  int32_t angularVelocity[3];
  int32_t pendingForce[3];
  int32_t pad100;
  int32_t pendingTorque[3];
  int32_t pad116;
  CarWheel wheels[4];
  CarGroundPoint groundPoints[4];
  int32_t worldPos[3];         // what the camera, traffic, sound, HUD and scripts read
  int32_t pad212;
  int32_t tickVelocity[3];
  int32_t pad228;
  int16_t pitch, yaw, roll;
  uint8_t pad238[2];
  int32_t wheelsOnGround;
  int32_t pointsInWater;
  int32_t driveTorque;
  int32_t steering;            // -511..511
  int32_t heading;             // 12-bit
  int32_t handbrake;
  int32_t burnout;
  int32_t forwardSpeed;        // 12-bit fraction, forward > 0
  int32_t speedEstimate;
  int32_t frontSlip;
  int32_t rearSlip;
  int32_t damage[6];           // six zones, 0..4095
  int32_t damageSpare;
  int32_t damageTotal;
  int16_t fullSimulation;
  uint8_t policeBoost;
  uint8_t dentPending;
  int8_t steerHold;
  int8_t steerDirection;
  uint8_t gear;
  uint8_t overRev;
  uint16_t engineRevs;
  int16_t engineLoad;
};
static_assert(sizeof(CarState) == 328);
static_assert(offsetof(CarState, velocity) == 64);
static_assert(offsetof(CarState, wheels) == 120);
static_assert(offsetof(CarState, worldPos) == 200);
static_assert(offsetof(CarState, driveTorque) == 248);
static_assert(offsetof(CarState, forwardSpeed) == 268);
static_assert(offsetof(CarState, damage) == 284);
static_assert(offsetof(CarState, damageTotal) == 312);
static_assert(offsetof(CarState, engineLoad) == 326);

constexpr int CAR_SLOT_COUNT = 66;  // 0 player, 1..64 traffic and police, 65 chase leader

extern CarState Cars[CAR_SLOT_COUNT];
extern int32_t PlayerCarIndex;     // the slot the player drives, 0
extern int32_t PlayerDamageTotal;  // copy of the player car's damage total
extern int32_t ActiveCarCount;     // cars in this tick's active list
extern int32_t WaterWavePhase;     // 12-bit phase of water surfaces

// Clears the car-physics state and re-initialises the car records.
void ResetAllCars();
// Copies the player car's damage total into PlayerDamageTotal (per tick).
void UpdatePlayerDamageTotal();
