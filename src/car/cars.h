// Car state records and car slots: the 66 cars of a game and the player's car.
//
// The car physics counts y upwards (gravity pulls towards smaller y); the world
// and all drawing count it downwards, so a car at (x, y, z) is drawn at
// (x, -y, z).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/mathtypes.h"

struct CarAiState;  // traffic/traffic.h

struct CarWheel {
  uint8_t suspension;  // compression 0..60; 0 = off the ground
  uint8_t locked;      // the tyre acts against the wheel's own sliding direction
  uint8_t bumpy;       // the wheel's last ground query found bumpy ground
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
  FixedMatrix matrix;          // 4.12, rebuilt from orientation; columns: side, up, forward
  uint8_t pad22[2];
  int32_t position[3];         // bodyPosition >> 4
  int32_t bodyPosition[3];     // 1/16 world units: the integrated position
  int32_t orientation[4];      // unit quaternion x, y, z, w, 4096 = 1.0
  int32_t velocity[3];         // bodyPosition moves by velocity >> 9 per tick
  int32_t angularVelocity[3];  // kept within +-0x1000000
  int32_t pendingForce[3];     // the force of the next step (gravity alone: (0, -10922, 0))
  int32_t pad100;
  int32_t pendingTorque[3];    // the scenery pass's spin plus the tick's torque; the step clears it
  int32_t pad116;
  CarWheel wheels[4];          // 0 and 2 front (steered), 1 and 3 rear (driven); 0 and 1 on the +x side
  CarGroundPoint groundPoints[4];  // the ground under body points 0..3 after each step
  int32_t worldPos[3];         // what the camera, traffic, sound, HUD and scripts read
  int32_t pad212;
  int32_t tickVelocity[3];     // (velocity + 2048) >> 12
  int32_t pad228;
  int16_t pitch, yaw, roll;    // the player, car 65 and pursuing police only
  uint8_t pad238[2];
  int32_t wheelsOnGround;
  int32_t pointsInWater;
  int32_t driveTorque;         // drive (> 0) or brake and reverse (< 0)
  int32_t steering;            // -511..511
  int32_t heading;             // 12-bit
  int32_t handbrake;
  int32_t burnout;
  int32_t forwardSpeed;        // 12-bit fraction, forward > 0
  int32_t speedEstimate;       // also the "moving" flag of the rest test
  int32_t frontSlip;
  int32_t rearSlip;
  int32_t damage[6];           // six zones, 0..4095
  int32_t damageSpare;
  int32_t damageTotal;         // 24570 marks a car wrecked by the explosion
  int16_t fullSimulation;      // substeps and car-car contacts this tick
  uint8_t policeBoost;         // pursuit handling
  uint8_t dentPending;
  int8_t steerHold;            // ticks the steering has been held, at most 90; -1 after a counter-steer
  int8_t steerDirection;       // +1 steer bit 0x8, -1 steer bit 0x4, else 0
  uint8_t gear;
  uint8_t overRev;
  uint16_t engineRevs;
  int16_t engineLoad;
};
static_assert(sizeof(CarState) == 328);
static_assert(offsetof(CarState, slot) == 0);
static_assert(offsetof(CarState, reserved1) == 1);
static_assert(offsetof(CarState, modelSlot) == 2);
static_assert(offsetof(CarState, controlled) == 3);
static_assert(offsetof(CarState, matrix) == 4);
static_assert(offsetof(CarState, pad22) == 22);
static_assert(offsetof(CarState, position) == 24);
static_assert(offsetof(CarState, bodyPosition) == 36);
static_assert(offsetof(CarState, orientation) == 48);
static_assert(offsetof(CarState, velocity) == 64);
static_assert(offsetof(CarState, angularVelocity) == 76);
static_assert(offsetof(CarState, pendingForce) == 88);
static_assert(offsetof(CarState, pad100) == 100);
static_assert(offsetof(CarState, pendingTorque) == 104);
static_assert(offsetof(CarState, pad116) == 116);
static_assert(offsetof(CarState, wheels) == 120);
static_assert(offsetof(CarState, groundPoints) == 136);
static_assert(offsetof(CarState, worldPos) == 200);
static_assert(offsetof(CarState, pad212) == 212);
static_assert(offsetof(CarState, tickVelocity) == 216);
static_assert(offsetof(CarState, pad228) == 228);
static_assert(offsetof(CarState, pitch) == 232);
static_assert(offsetof(CarState, yaw) == 234);
static_assert(offsetof(CarState, roll) == 236);
static_assert(offsetof(CarState, pad238) == 238);
static_assert(offsetof(CarState, wheelsOnGround) == 240);
static_assert(offsetof(CarState, pointsInWater) == 244);
static_assert(offsetof(CarState, driveTorque) == 248);
static_assert(offsetof(CarState, steering) == 252);
static_assert(offsetof(CarState, heading) == 256);
static_assert(offsetof(CarState, handbrake) == 260);
static_assert(offsetof(CarState, burnout) == 264);
static_assert(offsetof(CarState, forwardSpeed) == 268);
static_assert(offsetof(CarState, speedEstimate) == 272);
static_assert(offsetof(CarState, frontSlip) == 276);
static_assert(offsetof(CarState, rearSlip) == 280);
static_assert(offsetof(CarState, damage) == 284);
static_assert(offsetof(CarState, damageSpare) == 308);
static_assert(offsetof(CarState, damageTotal) == 312);
static_assert(offsetof(CarState, fullSimulation) == 316);
static_assert(offsetof(CarState, policeBoost) == 318);
static_assert(offsetof(CarState, dentPending) == 319);
static_assert(offsetof(CarState, steerHold) == 320);
static_assert(offsetof(CarState, steerDirection) == 321);
static_assert(offsetof(CarState, gear) == 322);
static_assert(offsetof(CarState, overRev) == 323);
static_assert(offsetof(CarState, engineRevs) == 324);
static_assert(offsetof(CarState, engineLoad) == 326);

constexpr int CAR_SLOT_COUNT = 66;  // 0 player, 1..64 traffic and police, 65 chase leader
constexpr int CHASE_LEADER_SLOT = 65;
constexpr int32_t CAR_GRAVITY = -10922;       // the pending force of a car at rest on nothing
constexpr int32_t CAR_START_SUSPENSION = 16;  // a car seated on the ground
constexpr int32_t CAR_WRECKED_DAMAGE = 24570; // damageTotal of a car the explosion wrecked

extern CarState Cars[CAR_SLOT_COUNT];
extern int32_t PlayerCarIndex;     // the slot the player drives, 0
extern int32_t PlayerDamageTotal;  // copy of the player car's damage total
// The cars that move this tick, refilled every tick: the game tick empties it
// before the controls run, then the controls and the traffic add their cars.
extern CarState* ActiveCarList[CAR_SLOT_COUNT];
extern int32_t ActiveCarCount;
extern int32_t WaterWavePhase;     // 12-bit phase of water surfaces, + 60 a tick

// Clears the record, sets the identity orientation, bodyPosition = position << 4,
// the pose from it and gravity as the pending force. The position is read
// before the record is cleared, so it may point into the same record.
CarState* InitCarBody(CarState* car, const int32_t position[3]);
// position and worldPos = bodyPosition >> 4; renormalises the quaternion (in
// place) and rebuilds the car's matrix from it. The body is the car's own
// (bodyPosition, orientation) or an integrator state published early.
void SyncCarPoseFromBody(const int32_t bodyPosition[3], int32_t orientation[4], CarState* car);
// The rotation matrix of a unit quaternion (4096 = 1.0), row-major.
void QuaternionToCarMatrix(const int32_t quaternion[4], FixedMatrix* matrix);
// The orientation of a level car turned to its heading (half-angle quaternion
// about y); with usePosition 1 bodyPosition first takes worldPos. Velocities stay.
void SetCarOrientationFromHeading(CarState* car, int32_t usePosition);
// Seats a car on the ground under its worldPos by its model's ride height, every
// wheel at the start compression; the traffic record (may be null) notes it.
// Callers follow it with SetCarOrientationFromHeading(car, 1).
void PlaceCarOnGround(CarState* car, CarAiState* ai);
// Appends the car to this tick's ActiveCarList; returns the car. A full list
// (each car is added at most once a tick) refuses the car with a log line.
CarState* AddCarToPhysicsList(CarState* car, int32_t controlled);
// Game start, after the level, the cosmetics and the start positions: clears the
// car-physics state, re-initialises the traffic slots and seats the player.
void ResetAllCars();
// Debug repair of the player's car: upright, at rest, undamaged, where it is.
void ResetCurrentCar();
// Copies the player car's damage total into PlayerDamageTotal (per tick).
int32_t UpdatePlayerDamageTotal();
// damageTotal of traffic car i (slot i + 1); 0 for an index outside 0..64.
int32_t GetTrafficCarDamage(int32_t trafficIndex);
