// Civilian traffic, the chase leader and the start positions.
#pragma once

#include <cstddef>
#include <cstdint>

// One traffic or police car's driving state, 84 bytes. Entry i belongs to car
// slot i + 1; entry 64 to the chase leader (slot 65).
struct CarAiState {
  uint8_t trafficIndex;    // own index 0..63
  uint8_t state;           // driving state; 0 = free slot
  uint8_t hit;             // reacting to a collision: simulated in detail, collides with scenery
  uint8_t cleared;
  uint8_t lightCycleStamp;
  uint8_t pursuerLink;     // index + 1 of the car's pursuer record; 0 none
  uint8_t scriptCarId;
  uint8_t hornOnHit;
  uint8_t onLanes;
  uint8_t lane;
  uint8_t settleTicks;
  uint8_t countdown;
  uint8_t modelSlot;
  uint8_t colour;
  int16_t exitKind;
  uint8_t turnStarted;
  uint8_t brakeTicks;
  uint8_t blocked;
  uint8_t flags;
  uint8_t onGround;        // set when the car is seated on the ground
  uint8_t missionTarget;
  int16_t lightBarAngle;
  int32_t distanceAhead;
  int32_t distanceBehind;
  int32_t junction;
  uint32_t direction;
  int32_t road;
  int32_t nextRoad;
  int32_t exitIndex;
  int32_t turn;
  int32_t speed;
  int32_t targetSpeed;
  int32_t laneTargetX;
  int32_t laneTargetZ;
  int32_t cellX;
  int32_t cellZ;
  int32_t hornDelay;
};
static_assert(sizeof(CarAiState) == 84);
static_assert(offsetof(CarAiState, exitKind) == 14 && offsetof(CarAiState, lightBarAngle) == 22);
static_assert(offsetof(CarAiState, distanceAhead) == 24 && offsetof(CarAiState, hornDelay) == 80);

constexpr int32_t CAR_AI_STATE_COUNT = 65;
extern CarAiState CarAiStates[CAR_AI_STATE_COUNT];

// The light bar angle (12-bit) of the player's police car while its siren is on.
extern int16_t PlayerLightBarAngle;

extern int32_t ChaseLeaderCaught;  // the chase leader was caught
extern int32_t ChaseLeaderLost;    // the chase leader got away

// Level start: the ring of road cells where traffic spawns.
void BuildTrafficSpawnRing();
// Level start: the player's (and the chase leader's) start state.
void InitStartCars();
// Level start: clears the traffic tables and the chase-end flags.
void InitTraffic();
// Per tick: each traffic car's state handler, and spawns.
void UpdateTraffic();
// Per frame: the traffic cars within the draw distance.
void DrawTrafficCars();
// The physics found something overlapping a traffic car (slot 1..65): a car
// that had settled is simulated again.
void WakeTrafficCar(int32_t slot);
// A contact between two cars (slots; A the later in the physics list) with its
// approach speed, in both stages of every substep.
void ReactToCarCollision(int32_t slotA, int32_t slotB, int32_t impact);
