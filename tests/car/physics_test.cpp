// The car forces and the physics step on flat ground: every car type settling,
// the integrators, the rest snap, driving, braking, steering, the handbrake,
// cruise control, the grips of wet roads, police and traffic, the explosion,
// the broad phase, what the step publishes, and the tyre effects' state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "camera/replays.h"
#include "car/car_testing.h"
#include "car/ground.h"
#include "frontend/config.h"
#include "mission/setpieces.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "traffic/traffic.h"

namespace {

using car_testing::CarTest;
using car_testing::DriveTick;
using car_testing::DriveTicks;
using car_testing::RoundedSpeed;
using car_testing::SeatCar;
using car_testing::SeatedHeight;

// The shortest turn from heading a to heading b, -2048..2047.
int32_t HeadingChange(int32_t a, int32_t b) { return ((b - a + 2048) & 4095) - 2048; }

class Physics : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    ChasePlayback = 0;
    TrainingRun = 0;
    WetRoadGripLoss = 0;
    ExplosionActive = 0;
    ExplosionWreckFlag = 0;
    PlayerHandlingOption = 0;
    ResetAllCars();
  }
  // The player's car, seated and settled: the first ticks take up its weight.
  static CarState& SettledPlayer(int32_t heading = 0) {
    CarState& car = SeatCar(0, 0, 0, heading);
    DriveTicks(0, 100);
    return car;
  }
};

// --- resting --------------------------------------------------------------------------

TEST_F(Physics, EveryCarTypeDroppedOntoTheGroundSettlesUprightAtRest) {
  for (int32_t type = 0; type < PLAYER_CAR_TYPE_COUNT; type++) {
    SCOPED_TRACE(type);
    PlayerCarType = type;
    SetPlayerCarCosmetics();
    const int32_t heading = type * 230;
    const int32_t at[3] = {1000 * type, SeatedHeight() + 300, -700};
    CarState& car = *InitCarBody(&Cars[0], at);
    car.heading = heading;
    SetCarOrientationFromHeading(&car, 0);
    DriveTicks(0, 250);
    const CarState before = car;
    DriveTicks(0, 50);
    for (int i = 0; i < 3; i++) EXPECT_EQ(car.velocity[i], 0) << i;
    for (int i = 0; i < 3; i++) EXPECT_EQ(car.position[i], before.position[i]) << i;
    // It bounced a little on landing.
    EXPECT_NEAR(car.position[1], SeatedHeight(), 5);
    EXPECT_NEAR(car.position[0], 1000 * type, 10);
    EXPECT_NEAR(car.position[2], -700, 10);
    EXPECT_EQ(car.wheelsOnGround, 4);
    // The springs carry the weight: 4 x 130 w = 10922 at w = 21, less what
    // the rest snap leaves.
    int32_t compression = 0;
    for (const CarWheel& wheel : car.wheels) compression += wheel.suspension;
    EXPECT_NEAR(compression, 84, 14);
    EXPECT_GE(car.matrix.m[4], 4090);
    EXPECT_NEAR(HeadingChange(heading, car.heading), 0, 2);
    EXPECT_EQ(car.speedEstimate, 0);
  }
}

TEST_F(Physics, ASlowCarIsStoppedExactly) {
  CarState& car = SettledPlayer();
  car.velocity[0] = 300;
  car.velocity[2] = -300;
  DriveTick(0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(car.velocity[i], 0) << i;
  EXPECT_EQ(car.speedEstimate, 0);
  // Together a thousand or more: it counts as moving, though its rounded
  // speed is 0.
  car.velocity[0] = 600;
  car.velocity[2] = -600;
  DriveTick(0);
  EXPECT_EQ(car.speedEstimate, 1);
  EXPECT_NE(car.velocity[0], 0);
}

// --- integration -----------------------------------------------------------------------

TEST_F(Physics, ALoneCarTakesOnePlainStepOfItsVelocity) {
  CarState& car = SettledPlayer();
  for (int t = 0; t < 40; t++) {
    int32_t anchored[3];
    for (int i = 0; i < 3; i++) anchored[i] = (car.position[i] << 4) | (car.bodyPosition[i] & 15);
    DriveTick(CONTROL_ACCELERATE | (t > 20 ? CONTROL_STEER_LEFT : 0u));
    ASSERT_EQ(car.fullSimulation, 0);
    for (int i = 0; i < 3; i++) EXPECT_EQ(car.bodyPosition[i] - anchored[i], car.velocity[i] >> 9) << t << " " << i;
  }
  EXPECT_GT(car.velocity[2], 0);
}

// In full simulation the tick is four substeps of a predictor (an eighth) and
// a corrector (a sixteenth of both rates); without contacts both rates are
// velocity >> 8.
TEST_F(Physics, AFullySimulatedCarMovesByItsSubsteps) {
  for (int32_t chase : {0, 1}) {
    SCOPED_TRACE(chase);
    ChasePlayback = chase;
    const int32_t high[3] = {0, 20000, 0};
    CarState& car = *InitCarBody(&Cars[0], high);
    car.velocity[0] = 245760;
    car.velocity[2] = -100001;
    const CarState before = car;
    DriveTick(0);
    EXPECT_EQ(car.fullSimulation, chase);
    for (int i = 0; i < 3; i++) {
      const int32_t v = before.velocity[i] + (i == 1 ? -10922 / 2 : 0);
      ASSERT_EQ(car.velocity[i], v) << i;  // only gravity: nothing touches the car
      const int32_t moved = chase ? 4 * ((2 * (v >> 8)) >> 4) : v >> 9;
      EXPECT_EQ(car.bodyPosition[i] - before.bodyPosition[i], moved) << i;
    }
  }
}

TEST_F(Physics, TheSpinIsKeptWithinItsLimit) {
  const int32_t high[3] = {0, 20000, 0};
  CarState& car = *InitCarBody(&Cars[0], high);
  car.angularVelocity[0] = 0x3000000;
  car.angularVelocity[1] = -0x2000000;
  car.angularVelocity[2] = 0x800000;
  DriveTick(0);
  EXPECT_EQ(car.angularVelocity[0], 0x1000000);
  EXPECT_EQ(car.angularVelocity[1], -0x1000000);
  EXPECT_LT(car.angularVelocity[2], 0x800000);  // damped, not clamped
  EXPECT_GT(car.angularVelocity[2], 0x700000);
}

// --- driving ---------------------------------------------------------------------------

TEST_F(Physics, AcceleratingDrivesStraightAlongTheHeading) {
  CarState& car = SettledPlayer();
  int32_t speeds[3];
  for (int phase = 0; phase < 3; phase++) {
    DriveTicks(CONTROL_ACCELERATE, 50);
    speeds[phase] = car.forwardSpeed;
  }
  EXPECT_GT(speeds[0], 0);
  EXPECT_GT(speeds[1], speeds[0]);
  EXPECT_GT(speeds[2], speeds[1]);
  EXPECT_GT(car.position[2], 6000);  // heading 0 is +z
  EXPECT_LT(std::abs(car.position[0]), 60);
  EXPECT_NEAR(HeadingChange(0, car.heading), 0, 8);
  EXPECT_EQ(car.wheelsOnGround, 4);
}

TEST_F(Physics, TheBrakeFromRestReverses) {
  CarState& car = SettledPlayer(1024);
  DriveTicks(CONTROL_BRAKE, 100);
  EXPECT_LT(car.forwardSpeed, 0);
  EXPECT_LT(car.position[0], -1500);  // heading 1024 is +x
  EXPECT_GT(car.driveTorque, -CarCosmeticsTable[0].torque);  // reversing fast: less torque
}

TEST_F(Physics, BrakingAtSpeedLocksTheWheelsAndStopsTheCarSoonerThanCoasting) {
  int32_t stopped_after[2] = {};
  for (int32_t brake : {0, 1}) {
    CarState& car = SettledPlayer();
    DriveTicks(CONTROL_ACCELERATE, 150);
    // The forces read the speed before they act: the first tick still shows
    // the last one's drive.
    DriveTick(brake ? CONTROL_BRAKE : 0u);
    int32_t previous = car.forwardSpeed;
    int32_t ticks = 1;
    while (car.forwardSpeed > 0 && ticks < 2000) {
      const bool fast = car.forwardSpeed > 0xf000;
      DriveTick(brake ? CONTROL_BRAKE : 0u);
      ticks++;
      if (brake) {
        for (const CarWheel& wheel : car.wheels) EXPECT_EQ(wheel.locked, fast ? 1 : 0) << ticks;
      }
      EXPECT_LE(car.forwardSpeed, previous) << ticks;
      previous = car.forwardSpeed;
    }
    stopped_after[brake] = ticks;
  }
  EXPECT_LT(stopped_after[1], stopped_after[0] / 4);
  EXPECT_LT(stopped_after[1], 200);
}

TEST_F(Physics, OnlyAControlledCarLocksItsWheelsUnderBraking) {
  for (int32_t controlled : {0, 1}) {
    CarState& car = SeatCar(1, 0, 0, 0);
    car.forwardSpeed = 0xf001;
    car.driveTorque = -7000;
    ComputeCarForces(&car, controlled);
    for (const CarWheel& wheel : car.wheels) EXPECT_EQ(wheel.locked, controlled);
    car.forwardSpeed = 0xf000;
    ComputeCarForces(&car, controlled);
    for (const CarWheel& wheel : car.wheels) EXPECT_EQ(wheel.locked, 0);
  }
}

TEST_F(Physics, SteeringTurnsTheCarTheWayOfItsSign) {
  const struct {
    uint32_t bit;
    int32_t sign;
  } cases[] = {{CONTROL_STEER_RIGHT, 1}, {CONTROL_STEER_LEFT, -1}};
  for (const auto& c : cases) {
    CarState& car = SettledPlayer();
    DriveTicks(CONTROL_ACCELERATE, 60);
    const int32_t x = car.position[0];
    DriveTicks(CONTROL_ACCELERATE | c.bit, 40);
    EXPECT_GT(c.sign * car.steering, 300);
    EXPECT_GT(c.sign * HeadingChange(0, car.heading), 150) << car.heading;
    EXPECT_GT(c.sign * (car.position[0] - x), 300);  // heading 1024 is +x
    DriveTicks(CONTROL_ACCELERATE, 60);
    EXPECT_EQ(car.steering, 0);
  }
}

TEST_F(Physics, TheHandbrakeLocksTheRearWheelsAndSwingsTheTail) {
  int32_t turned[2] = {};
  for (int32_t handbrake : {0, 1}) {
    CarState& car = SettledPlayer();
    DriveTicks(CONTROL_ACCELERATE, 100);
    const int32_t speed = car.forwardSpeed;
    const uint32_t bits = CONTROL_ACCELERATE | CONTROL_STEER_RIGHT | CONTROL_FAST_STEER;
    DriveTick(bits | (handbrake ? uint32_t{CONTROL_HANDBRAKE} : 0u));
    EXPECT_EQ(car.handbrake, handbrake);
    EXPECT_EQ(car.wheels[1].locked, handbrake);
    EXPECT_EQ(car.wheels[3].locked, handbrake);
    EXPECT_EQ(car.wheels[0].locked, 0);
    EXPECT_EQ(car.wheels[2].locked, 0);
    EXPECT_EQ(car.driveTorque, handbrake ? 0 : CarCosmeticsTable[0].torque);
    DriveTicks(bits | (handbrake ? uint32_t{CONTROL_HANDBRAKE} : 0u), 25);
    turned[handbrake] = HeadingChange(0, car.heading);
    if (handbrake) {
      EXPECT_LT(car.forwardSpeed, speed);
    }
  }
  EXPECT_GT(turned[1], turned[0] + 100);
}

TEST_F(Physics, CruiseControlHoldsTheSpeedWhereCoastingLosesIt) {
  for (int32_t cruise : {0, 1}) {
    SCOPED_TRACE(cruise);
    CarState& car = SettledPlayer();
    DriveTicks(CONTROL_ACCELERATE, 110);
    DriveTick(cruise ? uint32_t{CONTROL_CRUISE} : 0u);
    const int32_t set = RoundedSpeed(car);
    int32_t lowest = set, highest = set;
    for (int t = 0; t < 300; t++) {
      DriveTick(0);
      lowest = std::min(lowest, RoundedSpeed(car));
      highest = std::max(highest, RoundedSpeed(car));
    }
    if (cruise) {
      EXPECT_NE(CruiseSpeed, 0);
      EXPECT_GE(lowest, set - 36);
      EXPECT_LE(highest, set + 36);
    } else {
      EXPECT_LT(lowest, set - 36);
    }
  }
}

// --- tyres and grip --------------------------------------------------------------------

// At rest with only the drive torque T on the two rear wheels, each rear wheel
// pushes (T x (g + 500)) >> 12 along the heading: g is the grip of normal
// ground for the player and the chase leader less the wet road's loss
// ((4096 x (32400 - loss)) >> 15), 4096 for the police model and 10240 for
// traffic out of detailed physics.
TEST_F(Physics, TheDriveForceFollowsTheGripOfEachKindOfCar) {
  CarCosmeticsTable[1] = CarCosmeticsTable[0];
  CarCosmeticsTable[3] = CarCosmeticsTable[0];
  struct Case {
    int32_t slot, modelSlot, wet, hit;
    int32_t force;
  } cases[] = {
      {0, 0, 0, 0, 2 * ((7000 * (4050 + 500)) >> 12)},   // 15550
      {0, 0, 1, 0, 2 * ((7000 * (2800 + 500)) >> 12)},   // wet: 11278
      {65, 3, 1, 0, 2 * ((7000 * (2800 + 500)) >> 12)},
      {0, 1, 1, 0, 2 * ((7000 * (4096 + 500)) >> 12)},   // the police never slip
      {5, 3, 0, 0, 2 * ((7000 * (10240 + 500)) >> 12)},  // traffic
      {5, 3, 1, 0, 2 * ((7000 * (10240 + 500)) >> 12)},
      {5, 3, 0, 1, 2 * ((7000 * (4096 + 500)) >> 12)},   // a hit traffic car: the ground's own grip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " model " << c.modelSlot << " wet " << c.wet);
    WetRoadGripLoss = c.wet ? WET_ROAD_GRIP_LOSS : 0;
    if (c.slot >= 1 && c.slot <= 64) CarAiStates[c.slot - 1].hit = static_cast<uint8_t>(c.hit);
    CarState& car = SeatCar(c.slot, 0, 0, 0);
    car.modelSlot = static_cast<uint8_t>(c.modelSlot);
    car.driveTorque = 7000;
    ComputeCarForces(&car, c.slot == 0 || c.slot == 65);
    EXPECT_EQ(car.pendingForce[2], c.force);
    EXPECT_EQ(car.pendingForce[0], 0);
  }
}

TEST_F(Physics, ARaisedRearAxleReadsAsFullSpeedWhateverTheCarDoes) {
  const int32_t high[3] = {0, 5000, 0};
  const struct {
    int32_t torque, speed;
  } cases[] = {{7000, 0x1a4000}, {-7000, -0x12c000}, {0, 0}};
  for (const auto& c : cases) {
    CarState& car = *InitCarBody(&Cars[0], high);
    car.driveTorque = c.torque;
    ComputeCarForces(&car, 1);
    EXPECT_EQ(car.forwardSpeed, c.speed) << c.torque;
    EXPECT_EQ(car.wheelsOnGround, 0);
  }
}

TEST_F(Physics, TheSteeringFeedbackSettlesTowardsTheFrontWheelsForce) {
  CarState& car = SeatCar(0, 0, 0, 0);
  SteeringFeedback = 400;
  ComputeCarForces(&car, 1);
  EXPECT_EQ(SteeringFeedback, 300);  // (3 x 400 + 0) / 4: at rest the wheel pulls nowhere
  DriveTicks(CONTROL_ACCELERATE, 60);
  DriveTicks(CONTROL_ACCELERATE | CONTROL_STEER_RIGHT, 20);
  EXPECT_NE(SteeringFeedback, 0);
}

// --- the explosion ------------------------------------------------------------------------

// The push of the explosion adds to whatever else the car feels.
TEST_F(Physics, TheExplosionPushesCarsAwayButNotFromItsVeryPoint) {
  struct Case {
    int32_t slot, dx, dz;
    int32_t push[3];
  } cases[] = {
      {3, 1000, 0, {122 * 1000, -218, 0}},               // r2 = 10^6
      {3, -300, 400, {-491 * 300, -873, 491 * 400}},     // r2 = 250000
      {3, 0, 0, {0, 0, 0}},                              // at the point: no push
      {3, 10000, 10, {0, 0, 0}},                         // out of range on x
      {0, 1000, 0, {0, 0, 0}},                           // the player is never pushed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slot << " at " << c.dx << ", " << c.dz);
    CarState& car = SeatCar(c.slot, 20000 + c.dx, -3000 + c.dz, 300);
    const CarState before = car;
    ExplosionActive = 0;
    ComputeCarForces(&car, 0);
    const CarState calm = car;
    car = before;
    ExplosionActive = 1;
    ExplosionPoint[0] = 20000.0f;
    ExplosionPoint[1] = -777.0f;
    ExplosionPoint[2] = -3000.0f;
    ComputeCarForces(&car, 0);
    if (c.slot == 0) continue;  // the player's wheels are lifted instead: below
    for (int i = 0; i < 3; i++) EXPECT_EQ(car.pendingForce[i] - calm.pendingForce[i], c.push[i]) << i;
  }
}

TEST_F(Physics, TheExplosionLiftsThePlayersCarByItsWheels) {
  CarState& car = SeatCar(0, 0, 0, 0);
  ExplosionActive = 1;
  ComputeCarForces(&car, 1);
  EXPECT_EQ(car.pendingForce[1], -10922 + 2 * 0x23000 + 2 * 0xb000);
  EXPECT_EQ(car.pendingForce[0], 0);
  EXPECT_EQ(car.pendingForce[2], 0);
}

TEST_F(Physics, TheExplosionsFirstTickWrecksEveryListedCarButThePlayers) {
  ExplosionActive = 1;
  ExplosionWreckFlag = 1;
  ExplosionPoint[0] = 0.0f;
  ExplosionPoint[2] = 0.0f;
  SeatCar(0, 0, 0, 0);
  SeatCar(8, 90000, 90000, 0);  // however far away
  SeatCar(65, -5000, 0, 0);
  ActiveCarCount = 0;
  for (int32_t s : {0, 8, 65}) AddCarToPhysicsList(&Cars[s], s != 8);
  ComputeAllCarForces();
  for (int32_t s : {8, 65}) {
    for (int32_t zone : Cars[s].damage) EXPECT_EQ(zone, 4095) << s;
    EXPECT_EQ(Cars[s].damageTotal, 24570) << s;
  }
  EXPECT_EQ(Cars[0].damageTotal, 0);
  EXPECT_EQ(Cars[5].damageTotal, 0);  // not in the list
}

// --- the broad phase and what a step publishes ----------------------------------------------

// The broad-phase box of an upright car facing +z reaches (9 x 190 / 8 + 85)
// = 298 units to the sides and (9 x 460 / 8 + 85) = 602 ahead and behind,
// counted in steps of 16; two boxes must overlap strictly.
TEST_F(Physics, CarsThatMayTouchAreSimulatedInDetail) {
  struct Case {
    int32_t dx, dz;
    int32_t training;
    int16_t detail;
  } cases[] = {
      {400, 0, 0, 1}, {580, 0, 0, 1}, {600, 0, 0, 0}, {0, 1150, 0, 1}, {0, 1300, 0, 0}, {400, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dz << " training " << c.training);
    TrainingRun = c.training;
    SeatCar(0, 0, 0, 0);
    SeatCar(2, c.dx, c.dz, 0);
    CarAiStates[1].state = 2;  // a driving traffic car
    ActiveCarCount = 0;
    AddCarToPhysicsList(&Cars[0], 1);
    AddCarToPhysicsList(&Cars[2], 0);
    StepCarPhysics();
    EXPECT_EQ(Cars[0].fullSimulation, c.detail);
    EXPECT_EQ(Cars[2].fullSimulation, c.detail);
  }
  // A free traffic slot takes no part.
  TrainingRun = 0;
  CarAiStates[1].state = 0;
  SeatCar(0, 0, 0, 0);
  SeatCar(2, 400, 0, 0);
  ActiveCarCount = 0;
  AddCarToPhysicsList(&Cars[0], 1);
  StepCarPhysics();
  EXPECT_EQ(Cars[0].fullSimulation, 0);
}

TEST_F(Physics, TheStepPublishesThePoseAndTheGroundUnderTheCorners) {
  CarState& player = SettledPlayer(600);
  CarState& traffic = SeatCar(9, 30000, 0, 1500);
  traffic.pitch = 1234;
  traffic.velocity[0] = 100000;
  traffic.velocity[2] = -4096 * 3 - 2048;
  ActiveCarCount = 0;
  AddCarToPhysicsList(&player, 1);
  AddCarToPhysicsList(&traffic, 0);
  StepCarPhysics();
  for (const CarState* car : {&player, &traffic}) {
    EXPECT_EQ(car->heading, ComputeAtan2(car->matrix.m[2], car->matrix.m[8]) & 0xfff);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(car->worldPos[i], car->position[i]);
      EXPECT_EQ(car->position[i], car->bodyPosition[i] >> 4);
      EXPECT_EQ(car->tickVelocity[i], (car->velocity[i] + 2048) >> 12);
    }
    for (const CarGroundPoint& point : car->groundPoints) EXPECT_EQ(point.y, 0);  // ground outside the map
    EXPECT_EQ(car->pointsInWater, 0);
  }
  EXPECT_EQ(player.yaw, player.heading);
  EXPECT_EQ(player.roll, ComputeAtan2(player.matrix.m[3], player.matrix.m[4]) & 0xfff);
  EXPECT_EQ(traffic.pitch, 1234);  // only the player, car 65 and pursuers get angles
  CarAiStates[8].pursuerLink = 1;
  StepCarPhysics();
  EXPECT_EQ(traffic.yaw, traffic.heading);
}

TEST_F(Physics, AHitCarsDentsWaitForItsTickInFour) {
  CarState& car = SettledPlayer();
  for (int32_t ticks : {1, 2, 3, 4}) {
    GameTicks = ticks;
    car.dentPending = 1;
    DriveTick(0);
    EXPECT_EQ(car.dentPending, ticks == 4 ? 0 : 1) << ticks;  // list index 0
  }
}

// --- the tyre effects' state ---------------------------------------------------------------

TEST_F(Physics, TakingOffSpinsTheCarOnceAndCountsTheDust) {
  const int32_t high[3] = {0, 5000, 0};
  CarState& car = *InitCarBody(&Cars[0], high);
  car.heading = 1024;
  SetCarOrientationFromHeading(&car, 0);
  TakeOffArmed = 1;
  UpdatePlayerTyreEffects(0);
  EXPECT_EQ(TakeOffArmed, 0);
  EXPECT_EQ(TakeOffCountdown, 49);
  EXPECT_EQ(car.angularVelocity[0], 50 * car.matrix.m[0]);
  EXPECT_EQ(car.angularVelocity[2], 50 * car.matrix.m[6]);
  UpdatePlayerTyreEffects(0);
  EXPECT_EQ(TakeOffCountdown, 48);
  EXPECT_EQ(car.angularVelocity[2], 50 * car.matrix.m[6]);  // once per take-off
  car.wheelsOnGround = 1;
  UpdatePlayerTyreEffects(0);
  EXPECT_EQ(TakeOffArmed, 1);
  EXPECT_EQ(TakeOffCountdown, 0);
}

TEST_F(Physics, SkidsComeFromABurnoutOrSlidingTyres) {
  CarState& car = Cars[0];
  car.wheelsOnGround = 4;
  const struct {
    int32_t burnout, rearSlip, frontSlip;
    int32_t active, rearOnly;
  } cases[] = {
      {0, 0, 0, 0, 0},      {1, 0, 0, 1, 1},          {0, 15001, 0, 1, 1}, {0, -15001, 0, 1, 1},
      {0, 15000, 0, 0, 0},  {0, 0, 15001, 1, 0},      {1, 0, -15001, 1, 0},
  };
  for (const auto& c : cases) {
    car.burnout = c.burnout;
    car.rearSlip = c.rearSlip;
    car.frontSlip = c.frontSlip;
    SkidRearOnly = 0;
    UpdatePlayerTyreEffects(0);
    EXPECT_EQ(SkidActive, c.active) << c.burnout << " " << c.rearSlip << " " << c.frontSlip;
    if (c.active) {
      EXPECT_EQ(SkidRearOnly, c.rearOnly);
    }
  }
  // The force feedback follows the speed.
  car.speedEstimate = 40;
  UpdatePlayerTyreEffects(0);
  EXPECT_EQ(PendingConstantForce, 2000);
  car.speedEstimate = 400;
  UpdatePlayerTyreEffects(0);
  EXPECT_EQ(PendingConstantForce, 7500);
}

}  // namespace
