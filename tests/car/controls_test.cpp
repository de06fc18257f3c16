// The player's controls turned into the car's inputs: steering ramps and the
// analogue table, drive, brake and reverse torque, cruise control, burnout and
// handbrake, the horn and siren, the torque doublings and the chase's catch-up
// help; and the overturned timer.
#include <gtest/gtest.h>

#include <vector>

#include "camera/replays.h"
#include "car/car_testing.h"
#include "frontend/cheats.h"
#include "hud/pause.h"
#include "mission/cutscene.h"
#include "mission/mscript.h"
#include "shell/gamestart.h"
#include "shell/input.h"

namespace {

using car_testing::CarTest;

class Controls : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    Cars[0] = CarState{};
    Cars[CHASE_LEADER_SLOT] = CarState{};
    Cars[CHASE_LEADER_SLOT].slot = CHASE_LEADER_SLOT;
    CruiseSpeed = 0;
    torque = CarCosmeticsTable[0].torque;
  }
  static CarState& Player() { return Cars[0]; }
  // The car's inputs after the bits of one tick, at a forward speed in whole units.
  static CarState& Apply(uint32_t bits, int32_t speed = 0, int32_t slot = 0) {
    Cars[slot].forwardSpeed = speed * 4096;
    ApplyCarControls(slot, bits);
    return Cars[slot];
  }
  int32_t torque = 0;
};

// --- steering ---------------------------------------------------------------------------

TEST_F(Controls, SteeringRampsToItsLimitAndReturnsWithASnap) {
  struct Phase {
    uint32_t bits;
    std::vector<int32_t> steering;  // after each tick
  };
  const Phase phases[] = {
      // Fast steering: 32 a tick up to 511, reached on the 16th tick.
      {CONTROL_STEER_RIGHT | CONTROL_FAST_STEER,
       {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 480, 511, 511}},
      // Released: back by 32 a tick until inside +-64, then 0.
      {0, {479, 447, 415, 383, 351, 319, 287, 255, 223, 191, 159, 127, 95, 63, 0, 0}},
      // Normal steering the other way: 16 a tick, limit 352.
      {CONTROL_STEER_LEFT, {-16, -32, -48}},
      {0, {0}},
  };
  for (const Phase& phase : phases) {
    for (size_t t = 0; t < phase.steering.size(); t++)
      EXPECT_EQ(Apply(phase.bits).steering, phase.steering[t]) << "bits " << phase.bits << " tick " << t + 1;
  }
  Player().steering = 0;
  for (int t = 0; t < 30; t++) Apply(CONTROL_STEER_LEFT);
  EXPECT_EQ(Player().steering, -352);
  // Fast steering let go with the steer bit held: the normal limit at once.
  Player().steering = 511;
  EXPECT_EQ(Apply(CONTROL_STEER_RIGHT).steering, 352);
}

TEST_F(Controls, SteerHoldCountsTheHeldTicksAndTheDirectionFollowsTheBits) {
  for (int t = 1; t <= 3; t++) EXPECT_EQ(Apply(CONTROL_STEER_LEFT).steerHold, t);
  EXPECT_EQ(Player().steerDirection, 1);
  EXPECT_EQ(Apply(CONTROL_STEER_RIGHT).steerDirection, -1);
  EXPECT_EQ(Apply(0).steerHold, 0);
  EXPECT_EQ(Player().steerDirection, 0);
  Player().steerHold = 100;  // from a file: limited before it counts on
  EXPECT_EQ(Apply(CONTROL_STEER_LEFT).steerHold, 91);
  EXPECT_EQ(Apply(CONTROL_STEER_LEFT).steerHold, 91);
}

TEST_F(Controls, AnalogueSteeringReadsTheTableByTheStickPosition) {
  AnalogueJoystickActive = 1;
  struct Case {
    int32_t position, steering, hold;
  } cases[] = {
      {0, 0, 0},    {3, 0, 0},     {4, 16, 0},     {-5, -16, 0},  {16, 160, 0},  {17, 160, 1},
      {-28, -460, 1}, {31, 511, 1}, {40, 511, 1},   {-128, -511, 1}, {127, 511, 1},
  };
  for (const Case& c : cases) {
    Player().steerHold = 0;
    JoyAxisX = c.position;
    EXPECT_EQ(Apply(0).steering, c.steering) << c.position;
    EXPECT_EQ(Player().steerHold, c.hold) << c.position;
  }
  // The steering bits do not steer an analogue car, but they count as held.
  Player().steerHold = 0;
  JoyAxisX = 5;
  EXPECT_EQ(Apply(CONTROL_STEER_RIGHT).steering, 16);
  EXPECT_EQ(Player().steerHold, 1);
  AnalogueJoystickActive = 0;
  JoyAxisX = 31;
  Player().steering = 0;
  EXPECT_EQ(Apply(CONTROL_STEER_RIGHT).steering, 16);
}

// --- drive and brake --------------------------------------------------------------------

TEST_F(Controls, BrakingTorqueShrinksWhenReversingFast) {
  struct Case {
    int32_t speed, expected;
  } cases[] = {
      {50, -torque},
      {-22, -torque},
      {-23, (-torque * 255) >> 8},
      {-100, (-torque * 178) >> 8},
      {-278, 0},
      {-300, (torque * 22) >> 8},  // faster still: it pushes back
  };
  for (const auto& c : cases) EXPECT_EQ(Apply(CONTROL_BRAKE, c.speed).driveTorque, c.expected) << c.speed;
  // The player's reverse takes the mission's speed factor.
  DODGY_SPEED_FACTOR = 2048;
  EXPECT_EQ(Apply(CONTROL_BRAKE, -10).driveTorque, -torque / 2);
  EXPECT_EQ(Apply(CONTROL_BRAKE, 10).driveTorque, -torque);
}

TEST_F(Controls, AccelerationTakesTheModelsTorqueAndItsScalings) {
  EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, torque);
  EXPECT_EQ(Apply(0).driveTorque, 0);
  // The handbrake keeps the brake bit from braking.
  EXPECT_EQ(Apply(CONTROL_BRAKE | CONTROL_HANDBRAKE).driveTorque, 0);
  EXPECT_EQ(Apply(CONTROL_BRAKE | CONTROL_HANDBRAKE | CONTROL_ACCELERATE).driveTorque, torque);

  DODGY_SPEED_FACTOR = 6144;
  EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, torque * 3 / 2);
  DODGY_SPEED_FACTOR = 4096;
  CheatDoubleTorque = 1;
  EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, 2 * torque);
  PlayerCarType = 16;  // a car type above 15 doubles again
  EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, 4 * torque);
  // Car 65 is driven by the same controls, without the player's doublings.
  EXPECT_EQ(Apply(CONTROL_ACCELERATE, 0, CHASE_LEADER_SLOT).driveTorque, torque);
  CheatDoubleTorque = 0;
  PlayerCarType = 0;

  Player().overRev = 1;
  EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, 1);
  EXPECT_EQ(Apply(CONTROL_BRAKE).driveTorque, -torque);
}

TEST_F(Controls, TheChaseHelpsThePlayerKeepUpByDistance) {
  ChasePlayback = 1;
  struct Case {
    int32_t dx, dz, help;
  } cases[] = {
      // d = max + min / 2, then d + d / 4.
      {4800, 0, 500},       {4801, 0, 1500},  {0, -7200, 1500}, {7201, 0, 2000},
      {6000, 6000, 2000},   {10801, 0, 2500}, {14400, 0, 2500}, {14401, 0, 3000}, {-100000, 3, 3000},
  };
  for (const auto& c : cases) {
    Cars[CHASE_LEADER_SLOT].worldPos[0] = Player().worldPos[0] + c.dx;
    Cars[CHASE_LEADER_SLOT].worldPos[2] = Player().worldPos[2] + c.dz;
    EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, torque + c.help) << c.dx << " " << c.dz;
  }
  TrainingRun = 1;  // no help in training
  EXPECT_EQ(Apply(CONTROL_ACCELERATE).driveTorque, torque);
}

// --- cruise control -----------------------------------------------------------------------

TEST_F(Controls, CruiseControlHoldsTheSpeedItWasSetAt) {
  Apply(CONTROL_CRUISE, 100);
  EXPECT_EQ(CruiseSpeed, 100);
  // 44 x cruise - 22 x present, within 0..8000.
  struct Case {
    int32_t cruise, speed, torque;
  } cases[] = {
      {100, 100, 2200}, {100, 136, 1408}, {100, 64, 2992}, {100, 137, 0}, {100, 63, 0},
      {400, 364, 8000}, {20, 56, 0},
  };
  for (const auto& c : cases) {
    CruiseSpeed = c.cruise;
    EXPECT_EQ(Apply(0, c.speed).driveTorque, c.torque) << c.cruise << " at " << c.speed;
  }
  CruiseSpeed = 100;
  Apply(0, 137);
  EXPECT_EQ(CruiseSpeed, 0);  // a drift of 37 cancels it
  CruiseSpeed = 100;
  Apply(0, 136);
  EXPECT_EQ(CruiseSpeed, 100);
}

TEST_F(Controls, ThePedalsTheHandbrakeAndABurnoutCancelCruiseControl) {
  for (uint32_t bits : {uint32_t{CONTROL_ACCELERATE}, uint32_t{CONTROL_BRAKE}, uint32_t{CONTROL_HANDBRAKE},
                        uint32_t{CONTROL_BURNOUT}}) {
    CruiseSpeed = 80;
    Apply(bits, 80);
    EXPECT_EQ(CruiseSpeed, 0) << bits;
  }
  // Holding the cruise bit with cruise on does not take a new speed.
  CruiseSpeed = 80;
  Apply(CONTROL_CRUISE, 90);
  EXPECT_EQ(CruiseSpeed, 80);
  // In training the speed is taken but drives nothing.
  TrainingRun = 1;
  CruiseSpeed = 0;
  EXPECT_EQ(Apply(CONTROL_CRUISE, 100).driveTorque, 0);
  EXPECT_EQ(CruiseSpeed, 100);
}

// --- handbrake and burnout ------------------------------------------------------------------

TEST_F(Controls, TheHandbrakeAndABurnoutStart) {
  EXPECT_EQ(Apply(CONTROL_HANDBRAKE | CONTROL_BURNOUT).handbrake, 1);
  EXPECT_EQ(Player().burnout, 0);
  EXPECT_EQ(Apply(CONTROL_BURNOUT).handbrake, 0);
  EXPECT_EQ(Player().burnout, 1);
  EXPECT_EQ(Player().driveTorque, 0);  // the forces give a burnout its torque
  CutSceneActive = 1;
  EXPECT_EQ(Apply(CONTROL_BURNOUT).burnout, 0);
  CutSceneActive = 0;
  // Fast enough, a wheel-spin start is plain acceleration.
  Player().forwardSpeed = 0xa2000;
  ApplyCarControls(0, CONTROL_BURNOUT);
  EXPECT_EQ(Player().burnout, 1);
  EXPECT_EQ(Player().driveTorque, 0);
  Player().forwardSpeed = 0xa2001;
  ApplyCarControls(0, CONTROL_BURNOUT);
  EXPECT_EQ(Player().burnout, 0);
  EXPECT_EQ(Player().driveTorque, torque);
}

// --- horn and siren ----------------------------------------------------------------------------

TEST_F(Controls, TheHornSwellsAndTheSirenTogglesOncePerPress) {
  HornVolume = -10000;
  std::vector<int32_t> volumes;
  for (int t = 0; t < 4; t++) {
    Apply(CONTROL_HORN);
    volumes.push_back(HornVolume);
  }
  EXPECT_EQ(volumes, (std::vector<int32_t>{-6000, -2000, 0, 0}));
  Apply(0);
  EXPECT_EQ(HornVolume, -10000);

  PlayerCarType = PLAYER_POLICE_CAR_TYPE;
  SirenOn = 0;
  for (int t = 0; t < 5; t++) Apply(CONTROL_HORN);
  EXPECT_EQ(SirenOn, 1);
  EXPECT_EQ(HornVolume, 0);
  Apply(0);
  EXPECT_EQ(SirenOn, 1);  // letting go keeps it on
  EXPECT_EQ(HornVolume, 0);
  Apply(CONTROL_HORN);
  EXPECT_EQ(SirenOn, 0);
  EXPECT_EQ(HornVolume, -10000);
}

// --- the overturned timer ------------------------------------------------------------------------

TEST_F(Controls, ACarOverturnedTooLongFailsTheMission) {
  struct Case {
    int32_t ticks;
    int32_t cheat;
    bool failed;
  } cases[] = {{300, 0, false}, {301, 0, true}, {600, 1, false}, {601, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks);
    MissionObjective = 0;
    MissionFailReason = 0;
    MissionEndDelay = 0;
    OverturnedTicks = 0;
    CheatMaxFelony = c.cheat;
    Player().wheelsOnGround = 2;
    for (int t = 0; t < c.ticks; t++) CheckPlayerCarOverturned();
    EXPECT_EQ(OverturnedTicks, c.ticks);
    EXPECT_EQ(MissionObjective, c.failed ? MISSION_FAILED : 0);
    EXPECT_EQ(MissionFailReason, c.failed ? MISSION_FAIL_OVERTURNED : 0);
    EXPECT_EQ(MissionEndDelay, c.failed ? 90 : 0);
  }
  CheatMaxFelony = 0;
}

TEST_F(Controls, ThreeWheelsDownResetTheOverturnedCountAndPausesStopIt) {
  Player().wheelsOnGround = 0;
  for (int t = 0; t < 250; t++) CheckPlayerCarOverturned();
  Player().wheelsOnGround = 3;
  CheckPlayerCarOverturned();
  EXPECT_EQ(OverturnedTicks, 0);
  Player().wheelsOnGround = 1;
  GamePaused = 1;
  for (int t = 0; t < 400; t++) CheckPlayerCarOverturned();
  EXPECT_EQ(OverturnedTicks, 0);
  GamePaused = 0;
  // A mission that has failed already is left alone.
  MissionObjective = MISSION_FAILED;
  MissionFailReason = 7;
  OverturnedTicks = 500;
  CheckPlayerCarOverturned();
  EXPECT_EQ(OverturnedTicks, 500);
  EXPECT_EQ(MissionFailReason, 7);
}

}  // namespace
