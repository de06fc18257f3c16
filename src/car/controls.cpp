/*
 * Turns a tick's control bits into steering, drive torque, handbrake and burnout for the player's
 * car and the chase leader, and turns the resulting motion into skid marks, dust, sound and force
 * feedback. ApplyCarControls settles handbrake and burnout first, then steering, then torque,
 * since a burnout at speed is passed on as acceleration. Cruise speed, siren, take-off and
 * overturned counters live in globals that carry over between ticks. The tyre effects read the
 * slips and wheel contacts stored in the car record, and a separate check fails the mission when
 * the player's car stays off its wheels too long.
 */
#include "car/controls.h"

#include <algorithm>
#include <cstdlib>

#include "camera/flyby.h"
#include "camera/replays.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "car/ground.h"
#include "car/skids.h"
#include "frontend/cheats.h"
#include "hud/pause.h"
#include "mission/cutscene.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "sound/gamesound.h"
#include "sound/sound.h"
#include "traffic/pedestrians.h"
#include "world/effects.h"
#include "world/roadmap.h"
#include "world/weather.h"

int32_t CruiseSpeed = 0;
int32_t HornVolume = -10000;
int32_t SirenOn = 0;
int32_t HornToggleLatch = 0;
int32_t OverturnedTicks = 0;
int32_t TakeOffCountdown = 0;
int32_t TakeOffArmed = 0;
int32_t SkidActive = 0;
int32_t SkidRearOnly = 0;

// Indexed by the size of the stick position. Positions 0 to 3 are a dead zone, and the steps grow
// towards the end: 4 gives 16, 24 gives 288, 30 and 31 give full lock.
constexpr std::array<int32_t, 32> AnalogSteeringTable = {
    0,   0,   0,   0,   16,  16,  32,  32,  48,  48,  64,  64,  96,  96,  128, 128,
    160, 160, 192, 192, 224, 224, 256, 256, 288, 320, 352, 384, 460, 460, 511, 511};

static constexpr int32_t VOLUME_SILENT = -10000;
static constexpr int32_t HORN_RISE = 4000;
static constexpr int32_t HORN_CHANNEL = 2;
static constexpr int32_t SKID_CHANNEL = 4;
static constexpr int32_t STEER_HOLD_LIMIT = 90;
static constexpr int32_t BURNOUT_END_SPEED = 0xa2000;  // a wheel-spin start at this speed is just driving
static constexpr int32_t STEER_LIMIT = 352, STEER_RATE = 16;
static constexpr int32_t FAST_STEER_LIMIT = 511, FAST_STEER_RATE = 32;
static constexpr int32_t STEER_RETURN = 32, STEER_SNAP = 64;
static constexpr int32_t ANALOG_STEER_HELD = 16;  // an analogue position beyond this counts as steering
static constexpr int32_t ANALOG_STEER_MAX = 31;
static constexpr int32_t REVERSE_FULL_SPEED = -22;  // reversing faster than this the brake torque shrinks
static constexpr int32_t REVERSE_NO_TORQUE = 278;
static constexpr int32_t CRUISE_DRIFT = 36;
static constexpr int32_t CRUISE_TORQUE_MAX = 8000;
static constexpr int32_t FACTOR_ONE = 4096;
static constexpr int32_t DOUBLE_TORQUE_CAR_TYPES = 15;  // car types above this drive with double torque
static constexpr int32_t SKID_SLIP = 15000;
static constexpr int32_t SKID_BURNOUT = 10000;
static constexpr int32_t FEEDBACK_PER_SPEED = 50, FEEDBACK_MAX = 7500;
static constexpr int32_t TAKE_OFF_TICKS = 50, TAKE_OFF_DUST_FROM = 45;
static constexpr int32_t TAKE_OFF_SPIN = 50;
static constexpr int32_t OVERTURNED_LIMIT = 300, OVERTURNED_LIMIT_CHEAT = 600;
static constexpr int32_t OVERTURNED_END_DELAY = 90;
static constexpr int32_t TRAINING_GHOST_MODE = 2;
static constexpr int32_t CITY_CAR_PARK = 4;

// The speed in whole units of the car's forward axis.
static int32_t GetRoundedSpeed(const CarState& car) { return (car.forwardSpeed + 2048) >> 12; }

// Division truncates towards zero, so drive and brake torques of equal size scale alike.
static int32_t ScaleByFactor(int32_t value, int32_t factor) { return value * factor / FACTOR_ONE; }

// The horn, or in the player's police car the siren switch.
static void UpdateHorn(uint32_t bits) {
  const bool police = PlayerCarType == PLAYER_POLICE_CAR_TYPE;
  if (bits & CONTROL_HORN) {
    ScarePedsNearCar(&Cars[0]);
    if (police) {
      // The latch lets one press switch the siren once, however long the horn is held; releasing
      // it re-arms the latch and leaves the siren as it is.
      if (!HornToggleLatch) {
        HornToggleLatch = 1;
        SirenOn = !SirenOn;
        HornVolume = SirenOn ? 0 : VOLUME_SILENT;
      }
    } else if (HornVolume != 0) {
      // From silence the horn reaches full volume on the third tick: -6000, -2000, then 2000 cut
      // to 0.
      HornVolume += HORN_RISE;
      if (HornVolume > 0) HornVolume = 0;
    }
  } else if (police) {
    HornToggleLatch = 0;
  } else {
    HornVolume = VOLUME_SILENT;
  }
  SetChannelVolume(HORN_CHANNEL, HornVolume);
  UpdateInCarSpeech(bits);
  if (CityIndex == CITY_CAR_PARK || TrainingRun) UpdateInterview(bits);
}

static bool UsesAnalogSteering(int32_t slot) {
  if (slot == 0) return AnalogueJoystickActive != 0;
  return slot == CHASE_LEADER_SLOT && TrainingRun && TrainingModeNumber == TRAINING_GHOST_MODE;
}

static void SteerDigitally(CarState& car, uint32_t bits) {
  const bool fast = (bits & CONTROL_FAST_STEER) != 0;
  // The limit follows the fast bit at once: at 511, holding right without it drops the steering to
  // 352 in a single tick.
  const int32_t limit = fast ? FAST_STEER_LIMIT : STEER_LIMIT;
  const int32_t rate = fast ? FAST_STEER_RATE : STEER_RATE;
  if (bits & CONTROL_STEER_RIGHT) {
    car.steering += rate;
    if (car.steering > limit) car.steering = limit;
  }
  if (bits & CONTROL_STEER_LEFT) {
    car.steering -= rate;
    if (car.steering < -limit) car.steering = -limit;
  }
  if (!(bits & (CONTROL_STEER_RIGHT | CONTROL_STEER_LEFT))) {
    // The snap zone is wider than the return step, so the wheel settles at 0 instead of swinging
    // around it: 16 would otherwise go to -16 and back. From 352 the wheel is straight on the
    // eleventh tick.
    if (car.steering > -STEER_SNAP && car.steering < STEER_SNAP) car.steering = 0;
    else car.steering += car.steering > 0 ? -STEER_RETURN : STEER_RETURN;
  }
}

// Chase playback helps the player keep up: more drive the further behind.
static int32_t GetCatchUpTorque() {
  const int32_t dx = std::abs(Cars[0].worldPos[0] - Cars[CHASE_LEADER_SLOT].worldPos[0]);
  const int32_t dz = std::abs(Cars[0].worldPos[2] - Cars[CHASE_LEADER_SLOT].worldPos[2]);
  // Estimates the distance without a square root as the longer side plus half the shorter, then
  // adds a quarter. With dx 4000 and dz 2000 that is 5000, then 6250, which earns 1500.
  int32_t d = dx > dz ? dx + dz / 2 : dz + dx / 2;
  d += d / 4;
  if (d < 6001) return 500;
  if (d < 9001) return 1500;
  if (d < 13501) return 2000;
  if (d < 18001) return 2500;
  return 3000;
}

void ApplyCarControls(int32_t slot, uint32_t bits) {
  if (slot != 0 && slot != CHASE_LEADER_SLOT) return;
  CarState& car = Cars[slot];
  if (slot == 0) UpdateHorn(bits);

  // Limited before the increment further down, so the 8-bit counter cannot overflow however long
  // the steering is held.
  if (car.steerHold > STEER_HOLD_LIMIT) car.steerHold = STEER_HOLD_LIMIT;

  if (bits & CONTROL_HANDBRAKE) {
    CruiseSpeed = 0;
    car.handbrake = 1;
  } else {
    car.handbrake = 0;
    if ((bits & CONTROL_BURNOUT) && !CutSceneActive) {
      car.burnout = 1;
      CruiseSpeed = 0;
    } else {
      car.burnout = 0;
    }
    if (car.burnout && car.forwardSpeed > BURNOUT_END_SPEED) {
      car.burnout = 0;
      // The limit is 162 whole units of speed. Setting the bit in the local copy sends this tick
      // through the accelerate branch below.
      bits |= CONTROL_ACCELERATE;
    }
  }

  // Takes the present speed only when no cruise is set, so holding the button does not move the
  // target. Zero means off; accelerating or braking in the same tick clears it again below.
  if ((bits & CONTROL_CRUISE) && CruiseSpeed == 0) CruiseSpeed = GetRoundedSpeed(car);
  bool steering_held = (bits & (CONTROL_STEER_RIGHT | CONTROL_STEER_LEFT)) != 0;
  if (UsesAnalogSteering(slot)) {
    // A recorded pad byte runs -128..127; the table covers 0..31.
    int32_t position = JoyAxisX;
    // Keeps the index inside the table: -128 becomes 31 and steers -511.
    const int32_t magnitude = std::min(std::abs(position), ANALOG_STEER_MAX);
    car.steering = position < 0 ? -AnalogSteeringTable[magnitude] : AnalogSteeringTable[magnitude];
    steering_held = steering_held || std::abs(position) > ANALOG_STEER_HELD;
  } else {
    SteerDigitally(car, bits);
  }
  car.steerHold = static_cast<int8_t>(steering_held ? car.steerHold + 1 : 0);

  const int32_t torque = GetCarCosmetics(car.modelSlot).torque;
  // Braking wins over accelerating, but the handbrake disables it and lets the accelerate bit
  // through.
  if ((bits & CONTROL_BRAKE) && !(bits & CONTROL_HANDBRAKE)) {
    CruiseSpeed = 0;
    const int32_t v = GetRoundedSpeed(car);
    // Reverse torque fades with speed: at -22 the factor is 256 / 256, at -150 it is 128 / 256,
    // and at -278 nothing is left. Beyond that the sign flips and the torque works against the
    // reversing.
    car.driveTorque = v < REVERSE_FULL_SPEED ? (-torque * (v + REVERSE_NO_TORQUE)) >> 8 : -torque;
    // Applies to the player's reversing only; braking while rolling forwards stays unscaled.
    if (slot == 0 && car.forwardSpeed < 0) car.driveTorque = ScaleByFactor(car.driveTorque, DODGY_SPEED_FACTOR);
  } else if (bits & CONTROL_ACCELERATE) {
    car.driveTorque = torque;
    CruiseSpeed = 0;
    // Added before the factor, so the catch-up help is scaled with the model's torque.
    if (slot == 0 && ChasePlayback && !TrainingRun) car.driveTorque += GetCatchUpTorque();
    if (slot == 0) car.driveTorque = ScaleByFactor(car.driveTorque, DODGY_SPEED_FACTOR);
    // Comes last in this branch to override the help and the factor. A torque of 1 gives next to
    // no push yet still has the sign of drive.
    if (car.overRev) car.driveTorque = 1;
  } else {
    car.driveTorque = 0;
  }

  if (slot == 0) {
    if (!TrainingRun) {
      const int32_t present = GetRoundedSpeed(car);
      // A car more than 36 units off its target, after a crash or on a steep slope for example,
      // drops out of cruise.
      if (CruiseSpeed != 0 && std::abs(CruiseSpeed - present) > CRUISE_DRIFT) CruiseSpeed = 0;
      if (CruiseSpeed != 0) {
        // Both pedals clear CruiseSpeed, so this replaces a torque of 0 only. At a target of 100
        // the torque is 2200 when on speed, 2420 at 90 and 1980 at 110.
        car.driveTorque = CruiseSpeed * 44 - present * 22;
        car.driveTorque = std::clamp(car.driveTorque, 0, CRUISE_TORQUE_MAX);
      }
    }
    // Runs after cruise, so cruise torque doubles too; with the cheat as well the torque is four
    // times as large.
    if (PlayerCarType > DOUBLE_TORQUE_CAR_TYPES) car.driveTorque *= 2;
    if (CheatDoubleTorque) car.driveTorque *= 2;
  }

  // The sign is opposite to that of steering, where right is positive. With both bits set, left
  // wins.
  if (bits & CONTROL_STEER_LEFT) car.steerDirection = 1;
  else if (bits & CONTROL_STEER_RIGHT) car.steerDirection = -1;
  else car.steerDirection = 0;
}

// --- tyre effects ---------------------------------------------------------------

static void AddTakeOffSpin(CarState& car) {
  // Elements 0, 3 and 6 form the matrix's first column, the car's side axis in world space.
  car.angularVelocity[0] += TAKE_OFF_SPIN * car.matrix.m[0];
  car.angularVelocity[1] += TAKE_OFF_SPIN * car.matrix.m[3];
  car.angularVelocity[2] += TAKE_OFF_SPIN * car.matrix.m[6];
}

// A car leaving the ground on all four wheels spins a little about its side
// axis and throws up dust for a moment.
static void EmitTakeOffSmoke(CarState& car) {
  if (car.wheelsOnGround > 0) {
    TakeOffCountdown = 0;
    TakeOffArmed = 1;
    return;
  }
  // Disarming gives one spin per flight; a wheel touching the ground arms it again.
  if (TakeOffArmed) {
    TakeOffArmed = 0;
    TakeOffCountdown = TAKE_OFF_TICKS;
    AddTakeOffSpin(car);
  }
  if (TakeOffCountdown <= 0) return;
  // The first airborne tick leaves 49, so dust can start on the sixth, at 44. Its chance is then
  // 44 in 64 and shrinks with the countdown to none.
  TakeOffCountdown--;
  // The dust is for the eye only: the library's generator, never the game's.
  if (TakeOffCountdown < TAKE_OFF_DUST_FROM && (std::rand() & 63) < TakeOffCountdown) {
    const int32_t point[3] = {car.worldPos[0] + (std::rand() & 511) - 256, car.worldPos[1] - 200,
                              car.worldPos[2] + (std::rand() & 511) - 256};
    static constexpr int32_t still[3] = {0, 0, 0};
    SpawnDebris(point, still, 3, 5, car.modelSlot);
  }
}

static void EmitBurnoutSmoke() {
  const CarState& car = Cars[0];
  if (!car.burnout) return;
  // Skid points 0 and 2 belong to rear wheels 3 and 1. The loop steps by two, so the -1 entries
  // are never used as an index.
  static constexpr int rear_wheel_of_point[4] = {3, -1, 1, -1};
  for (int point = 0; point < 4; point += 2) {
    if (!car.wheels[rear_wheel_of_point[point]].bumpy) continue;
    const int32_t at[3] = {PlayerSkidPoints[point][0], PlayerSkidPoints[point][1] - 50, PlayerSkidPoints[point][2]};
    const int32_t velocity[3] = {car.velocity[0] / 4096, -634 * 16, car.velocity[2] / 4096};
    SpawnSparks(at, velocity, 16, 2);
  }
}

static bool IsOnDrySurface(const CarState& car) {
  // The ground query must come first, as SurfaceIndex is read after it.
  return GetGroundSurfaceAt(car.worldPos[0], car.worldPos[2]) && !IsWaterSurface(SurfaceIndex);
}

void UpdatePlayerTyreEffects(int32_t slot) {
  if (GamePaused || slot < 0 || slot >= CAR_SLOT_COUNT) return;
  CarState& car = Cars[slot];
  SkidActive = 0;
  int32_t intensity = 0;
  if (car.wheelsOnGround > 0) {
    const int32_t slip = std::abs(car.rearSlip);
    // The + 1 keeps a slip just over the limit from rounding to 0, which would mean no skid. A
    // slip of 20000 gives 2501; 34998 reaches the 10000 of a burnout.
    if (car.burnout) intensity = SKID_BURNOUT;
    else if (slip > SKID_SLIP) intensity = (slip - SKID_SLIP) / 2 + 1;
    if (intensity != 0) {
      SkidRearOnly = 1;
      SkidActive = 1;
    }
  }
  // Grows with speed up to a speedEstimate of 150, then stays at 7500.
  SetConstantForce(std::min(car.speedEstimate * FEEDBACK_PER_SPEED, FEEDBACK_MAX));
  if (!TrainingRun) {
    EmitTakeOffSmoke(car);
    EmitBurnoutSmoke();
  }
  // Must follow the rear test, as it widens a rear-only skid to all four tracks. It leaves
  // intensity alone, so front slip by itself marks the road without a skid sound.
  if (std::abs(car.frontSlip) > SKID_SLIP) {
    SkidRearOnly = 0;
    SkidActive = 1;
  }

  const bool rear_on_cobbles = car.wheels[1].bumpy && car.wheels[3].bumpy;
  if (intensity == 0 || rear_on_cobbles || RainActive || SnowActive) {
    SetChannelVolume(SKID_CHANNEL, VOLUME_SILENT);
  } else {
    // The car's y counts upwards and the world's downwards, hence the minus sign.
    SetChannelPosition(SKID_CHANNEL, car.worldPos[0], -car.worldPos[1], car.worldPos[2]);
    SetChannelFrequency(SKID_CHANNEL, -1);
    // Maps intensity 1..10000 onto volume -9999..0, so 2501 plays at -7499.
    SetChannelVolume(SKID_CHANNEL, std::min(intensity, SKID_BURNOUT) + VOLUME_SILENT);
  }

  ComputePlayerWheelPoints();
  if (SkidActive && IsOnDrySurface(car)) {
    for (int track = 0; track < 4; track++) {
      const bool wanted = track % 2 == 0 || !SkidRearOnly;
      if (wanted && car.wheels[track].suspension > 0)
        AddPlayerSkidSegment(track, PlayerSkidTrackStates[track] == 1);
      else
        PlayerSkidTrackStates[track] = -1;
    }
    SavePlayerWheelPoints();
    return;
  }
  if (!SkidActive) SavePlayerWheelPoints();
  // Ends all four tracks, so the next skid starts afresh instead of being joined to the old marks.
  for (int32_t& state : PlayerSkidTrackStates) state = -1;
}

void UpdateLeaderCarSkids(int32_t slot) {
  if (GamePaused || RainActive || slot < 0 || slot >= CAR_SLOT_COUNT) return;
  const CarState& car = Cars[slot];
  // Decided from the leader's own record, leaving SkidActive and SkidRearOnly, which describe the
  // player's skid, untouched.
  const bool rear = car.wheelsOnGround > 0 && (car.burnout || std::abs(car.rearSlip) > SKID_SLIP);
  const bool front = std::abs(car.frontSlip) > SKID_SLIP;
  FloatVector points[4];
  ComputeCarWheelPoints(&car, points);
  for (int track = 0; track < 4; track++) {
    // Here the track number is the wheel number, and odd wheels are the rear ones.
    const bool skids = track % 2 == 1 ? rear : front;
    if (skids && car.wheels[track].suspension > 0)
      AddLeaderSkidSegment(track, points[track], LeaderSkidTrackStates[track] == 1);
    else
      LeaderSkidTrackStates[track] = -1;
  }
  // Stored after the loop and whether or not the car skids, so the points are up to date when a
  // skid begins.
  StoreLeaderWheelPoints(points);
}

void CheckPlayerCarOverturned() {
  if (MissionObjective == MISSION_FAILED) return;
  // Three wheels down clear the count at once. With fewer it grows, in a long jump as well as on
  // the roof, and it holds still during a pause or fly-by.
  if (Cars[0].wheelsOnGround > 2) {
    OverturnedTicks = 0;
  } else if (!GamePaused && !FlyByActive) {
    OverturnedTicks++;
  }
  const int32_t limit = CheatDoubleTorque || CheatMaxFelony ? OVERTURNED_LIMIT_CHEAT : OVERTURNED_LIMIT;
  // The test is strict, so the mission fails on the 301st counted tick, or the 601st with either
  // cheat on.
  if (OverturnedTicks > limit) {
    MissionObjective = MISSION_FAILED;
    MissionFailReason = MISSION_FAIL_OVERTURNED;
    MissionEndDelay = OVERTURNED_END_DELAY;
  }
}
