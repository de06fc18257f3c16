/*
 * Keeps the car records and the tick's list of moving cars, and turns a body's integrated state
 * into the pose that other code reads. SyncCarPoseFromBody derives position, worldPos and matrix
 * from the body's position and quaternion, so a change made to worldPos alone is lost at the next
 * sync. Seating a car therefore writes worldPos first and then calls SetCarOrientationFromHeading
 * with usePosition 1 to carry it into the body. ResetAllCars does this for the player at game
 * start, after clearing the state shared with the physics, skids and controls.
 */
#include "car/cars.h"

#include <cstring>

#include "camera/replays.h"
#include "car/cardraw.h"
#include "car/carmodels.h"
#include "car/controls.h"
#include "car/ground.h"
#include "car/physics.h"
#include "car/skids.h"
#include "core/debuglog.h"
#include "core/maths.h"
#include "mission/mscript.h"
#include "traffic/police.h"
#include "traffic/traffic.h"

CarState Cars[CAR_SLOT_COUNT] = {};
int32_t PlayerCarIndex = 0;
int32_t PlayerDamageTotal = 0;
CarState* ActiveCarList[CAR_SLOT_COUNT] = {};
int32_t ActiveCarCount = 0;
int32_t WaterWavePhase = 0;

static constexpr int32_t QUAT_ONE = 4096;
// Below this squared length (1/16384 of unit) a quaternion has lost its
// direction and becomes the identity.
static constexpr int32_t QUAT_LOST_LENGTH = 1024;
static constexpr int32_t SINK_SPLASHES = 15;
// A continued mission's saved felony rating and heading in its start record.
static constexpr int MSTART_FELONY_OFFSET = 56;
static constexpr int MSTART_HEADING_OFFSET = 60;

CarState* InitCarBody(CarState* car, const int32_t position[3]) {
  const int32_t at[3] = {position[0], position[1], position[2]};
  std::memset(car, 0, sizeof *car);
  BumpySurfaceHit = 0;
  car->orientation[3] = QUAT_ONE;
  for (int i = 0; i < 3; i++) car->bodyPosition[i] = at[i] << 4;
  SyncCarPoseFromBody(car->bodyPosition, car->orientation, car);
  car->pendingForce[1] = CAR_GRAVITY;
  SinkSplashCount = SINK_SPLASHES;
  return car;
}

void QuaternionToCarMatrix(const int32_t q[4], FixedMatrix* matrix) {
  // Each doubled product 2ab with 4096 = 1.0.
  auto twice = [](int32_t a, int32_t b) { return (a * b + 1024) >> 11; };
  // A product of two 4.12 numbers has 24 fraction bits; shifting by 11 instead of 12 doubles it,
  // and the 1024 rounds. A quarter turn about y, q = (0, 2896, 0, 2896), gives yy = yw = 4095, so
  // m[0] = 1, m[2] = 4095 and m[6] = -4095.
  const int32_t x = q[0], y = q[1], z = q[2], w = q[3];
  const int32_t xx = twice(x, x), yy = twice(y, y), zz = twice(z, z);
  const int32_t xy = twice(x, y), xz = twice(x, z), yz = twice(y, z);
  const int32_t xw = twice(x, w), yw = twice(y, w), zw = twice(z, w);
  int16_t* m = matrix->m;
  m[0] = static_cast<int16_t>(QUAT_ONE - yy - zz);
  m[1] = static_cast<int16_t>(xy - zw);
  m[2] = static_cast<int16_t>(xz + yw);
  m[3] = static_cast<int16_t>(xy + zw);
  m[4] = static_cast<int16_t>(QUAT_ONE - xx - zz);
  m[5] = static_cast<int16_t>(yz - xw);
  m[6] = static_cast<int16_t>(xz - yw);
  m[7] = static_cast<int16_t>(yz + xw);
  m[8] = static_cast<int16_t>(QUAT_ONE - xx - yy);
}

void SyncCarPoseFromBody(const int32_t bodyPosition[3], int32_t q[4], CarState* car) {
  for (int i = 0; i < 3; i++) {
    // The shift rounds towards smaller values, also below zero: -1 becomes -1, not 0.
    car->position[i] = bodyPosition[i] >> 4;
    car->worldPos[i] = car->position[i];
  }
  // One Newton step towards unit length: q (3 - n) / 2 with n the squared
  // length, 2^24 being 1.0.
  const int32_t n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  // The step below would only stretch so short a quaternion by about 1.5, leaving a matrix that is
  // no rotation.
  if (n < QUAT_LOST_LENGTH) {
    q[0] = q[1] = q[2] = 0;
    q[3] = QUAT_ONE;
  } else {
    // At unit length n >> 13 is 2048 and the scale 4096, which changes nothing. For q = (0, 0, 0,
    // 4000), n is 16000000, the scale 6144 - 1953 = 4191 and w becomes 4093. One step corrects
    // small drift only, so it relies on being run regularly.
    const int32_t scale = 6144 - (n >> 13);
    for (int i = 0; i < 4; i++) q[i] = (scale * q[i] + 2048) >> 12;
  }
  QuaternionToCarMatrix(q, &car->matrix);
}

void SetCarOrientationFromHeading(CarState* car, int32_t usePosition) {
  if (usePosition == 1) {
    for (int i = 0; i < 3; i++) car->bodyPosition[i] = car->worldPos[i] << 4;
  }
  const int32_t h = car->heading / 2;
  car->orientation[0] = 0;
  // Sine and, a quarter circle (1024) further on, cosine of half the heading. The mask wraps
  // negative headings and the cosine's offset into the table.
  car->orientation[1] = FixedSineTable[h & 0xfff];
  car->orientation[2] = 0;
  car->orientation[3] = FixedSineTable[(h + 1024) & 0xfff];
  SyncCarPoseFromBody(car->bodyPosition, car->orientation, car);
}

// The height of a car standing on its wheels above the ground under it.
static int32_t GetSeatedHeight(const CarState* car) {
  const CarCosmetics& cosmetics = GetCarCosmetics(car->modelSlot);
  // The wheel point's y is negative, so subtracting it lifts the car: ground at 100 and a wheel at
  // -60 seat it at 160.
  return GetGroundHeightInt(car->worldPos) - cosmetics.wheelPoints[0].y;
}

void PlaceCarOnGround(CarState* car, CarAiState* ai) {
  // Only worldPos changes here; bodyPosition and the matrix stay behind until the caller's
  // SetCarOrientationFromHeading.
  car->worldPos[1] = GetSeatedHeight(car);
  for (CarWheel& wheel : car->wheels) wheel.suspension = CAR_START_SUSPENSION;
  if (ai != nullptr) ai->onGround = 1;
}

CarState* AddCarToPhysicsList(CarState* car, int32_t controlled) {
  // Stored as 0 or 1, and set even when the full list refuses the car.
  car->controlled = controlled != 0;
  if (ActiveCarCount >= CAR_SLOT_COUNT || ActiveCarCount < 0) {
    WriteDebugLogF("AddCarToPhysicsList: list full, car %d not added", car->slot);
    return car;
  }
  ActiveCarList[ActiveCarCount++] = car;
  return car;
}

static int32_t ReadStartRecordWord(int offset) {
  int32_t value;
  // Copying the bytes avoids any alignment demand on the offset.
  std::memcpy(&value, MStart.bytes + offset, sizeof value);
  return value;
}

void ResetAllCars() {
  SinkSplashCount = SINK_SPLASHES;
  OverturnedTicks = 0;
  SteeringFeedback = 0;
  PlayerDamageTotal = 0;
  for (int32_t& height : LastWheelHeights) height = 0;
  BumpySurfaceHit = 0;
  WaterPointCount = 0;
  CruiseSpeed = 0;
  LeaderHitCooldown = 0;
  TakeOffCountdown = 0;
  TakeOffArmed = 0;
  ResetSkidTrackStates();
  SkidActive = 0;
  SkidRearOnly = 0;
  ActiveCarCount = 0;

  std::memset(StageOneRates, 0, sizeof StageOneRates);
  std::memset(StageTwoRates, 0, sizeof StageTwoRates);
  std::memset(MidStepStates, 0, sizeof MidStepStates);

  // The player's car and the chase leader keep what the start positions gave
  // them; the traffic code fills the other slots as it creates cars.
  static constexpr int32_t origin[3] = {0, 0, 0};
  for (int32_t s = 0; s < CAR_SLOT_COUNT; s++) {
    CarState& car = Cars[s];
    car.slot = static_cast<uint8_t>(s);
    // Skipped before modelSlot is touched, so the leader keeps its model as well as its pose.
    if (s == CHASE_LEADER_SLOT) continue;
    car.modelSlot = 0;
    if (s != PlayerCarIndex) InitCarBody(&car, origin);
  }

  TakeOffCountdown = 0;
  // Armed, so the first time the player's car has no wheel on the ground counts as a take-off.
  TakeOffArmed = 1;

  CarState& player = Cars[0];
  if (ReusePlayerPosition) {
    FelonyRating = ReadStartRecordWord(MSTART_FELONY_OFFSET);
    player.heading = ReadStartRecordWord(MSTART_HEADING_OFFSET);
    // With usePosition 0 the body's position stands and worldPos is rewritten from it, so the
    // seating below queries the ground under the body.
    SetCarOrientationFromHeading(&player, 0);
  }
  if (!ChasePlayback) {
    player.worldPos[1] = GetSeatedHeight(&player);
    // Carries the seated height into bodyPosition; otherwise the next pose sync would bring back
    // the old one.
    SetCarOrientationFromHeading(&player, 1);
    for (CarWheel& wheel : player.wheels) wheel.suspension = CAR_START_SUSPENSION;
  }
}

void ResetCurrentCar() {
  CarState* car = &Cars[PlayerCarIndex];
  InitCarBody(car, car->position);
}

int32_t UpdatePlayerDamageTotal() {
  PlayerDamageTotal = Cars[0].damageTotal;
  return PlayerDamageTotal;
}

int32_t GetTrafficCarDamage(int32_t trafficIndex) {
  // Index 64 is still valid and reads slot 65, the chase leader.
  if (trafficIndex < 0 || trafficIndex >= CAR_SLOT_COUNT - 1) return 0;
  return Cars[trafficIndex + 1].damageTotal;
}
