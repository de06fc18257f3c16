/*
 * Runs one physics tick for the active cars. StepCarPhysics sums each car's forces and torques,
 * finds the pairs near enough to touch, applies the sums to the velocities, moves the cars and
 * publishes their poses. The force pass clears fullSimulation and the pair search sets it again,
 * so that order decides which cars get four predictor and corrector substeps with contacts and
 * which get one plain step. Velocities carry 12 fraction bits and body positions 4. The integer
 * pose is derived from the body after each move, and the contact test relies on it being current.
 */
#include "car/physics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "camera/camera.h"
#include "camera/replays.h"
#include "car/carmodels.h"
#include "car/collide.h"
#include "car/ground.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "frontend/cheats.h"
#include "frontend/config.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "mission/setpieces.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "sound/sound.h"
#include "traffic/police.h"
#include "traffic/traffic.h"
#include "world/daynight.h"
#include "world/effects.h"

// The three work arrays are indexed by a car's place in ActiveCarList, not by its slot, so their
// contents mean nothing once the list changes.
BodyDerivative StageOneRates[CAR_SLOT_COUNT] = {};
BodyDerivative StageTwoRates[CAR_SLOT_COUNT] = {};
BodyDerivative MidStepStates[CAR_SLOT_COUNT] = {};

int32_t WetRoadGripLoss = 0;
int32_t SteeringFeedback = 0;
int32_t LastWheelHeights[4] = {};
// Per axis x, y, z, before the >> 12 in AddHullForces: 5898240 becomes a friction force of at most
// 1440, and 35389440 one of 8640.
const int32_t BodyFrictionLimit[3] = {5898240, 35389440, 5898240};
int32_t PlayerCarHitFlag = 0;
int32_t LeaderHitCount = 0;
int32_t LeaderHitCooldown = 0;
int32_t CarCollisionsOff = 0;

// The tuning of the car model: fixed-point constants of the game's handling.
static constexpr int32_t ONE = 4096;
static constexpr int32_t UPRIGHT_TILT = 2048;       // matrix[4] above this: under 60 degrees of tilt
static constexpr int32_t WET_GRIP_BASE = 32400;
static constexpr int32_t BODY_FRICTION = 96;
static constexpr int32_t CONTACT_INERTIA = 110;
static constexpr int32_t CONTACT_RESTITUTION = -2048;
static constexpr int32_t SPARK_IMPULSE = 20000, CRASH_SOUND_IMPULSE = 30000;
static constexpr int32_t LIFT_STOPS_FALL = 120;     // a hull lifted out further loses its vertical speed
static constexpr int32_t WHEEL_CONTACT_DEPTH = 20;
static constexpr int32_t SUSPENSION_MAX = 60;
static constexpr int32_t SPRING = 330, SPRING_DAMPER = 200;
static constexpr int32_t WHEEL_DAMPING = 12;
static constexpr int32_t LATERAL_FORCE_MAX = 18000, LATERAL_SPEED_CUT = 72000;
static constexpr int32_t TRAFFIC_WHEEL_GRIP = 10240;
static constexpr int32_t GRIP_BASE = 500;
static constexpr int32_t TOTAL_GRIP = 1920;         // front and rear grip share this
static constexpr int32_t FAST_BRAKING = 0xf000;     // braking above this locks a controlled car's wheels
static constexpr int32_t BURNOUT_TORQUE = 7000;
static constexpr int32_t AIRBORNE_FORWARD_SPEED = 0x1a4000, AIRBORNE_REVERSE_SPEED = -0x12c000;
static constexpr int32_t EXPLOSION_RANGE = 10000;
static constexpr int32_t EXPLOSION_PUSH = 122880000, EXPLOSION_LIFT = 218440000;
static constexpr int32_t EXPLOSION_FRONT_LIFT = 0x23000, EXPLOSION_REAR_LIFT = 0xb000;
static constexpr int32_t ZONE_DAMAGE_MAX = 4095;
static constexpr int32_t TORQUE_SCALE = 110, FORWARD_TORQUE_SCALE = 440, SPIN_DAMPING = 128;
static constexpr int32_t ANGULAR_VELOCITY_MAX = 0x1000000;
static constexpr int32_t REST_SPEED = 1000;
static constexpr int32_t WHEEL_BUMP_RISE = 16;
static constexpr int32_t BUMP_SAMPLE = 29, BUMP_CHANNEL = 16, BUMP_FREQUENCY = 5000, BUMP_VOLUME_OUTSIDE = -7000;
static constexpr int32_t CRASH_SAMPLE = 3, CRASH_CHANNEL = 3;
static constexpr int32_t SUBSTEPS = 4;
static constexpr int32_t PAIR_RANGE = 1201;          // cars further apart on any axis cannot touch
static constexpr int32_t CONTACT_LEVER_HEIGHT = 70, PLAYER_LEVER_DROP = 50;
static constexpr int32_t IMPULSE_MAX = 0x190000;
static constexpr int32_t SPARKS_APPROACH = 0x5000;
static constexpr int32_t LEADER_HIT_APPROACH = 8000, LEADER_HIT_COOLDOWN = 50;
static constexpr int32_t SPIN_PUSHABLE = 55, SPIN_UNPUSHABLE = 27;
static constexpr int32_t HEAVY_MODEL_SLOT = 6;      // this civilian model takes two thirds of a push
static constexpr int32_t BROAD_PHASE_HEIGHT = 2400;
static constexpr int32_t TRAINING_GHOST_MODE = 2;

// --- small vector helpers ------------------------------------------------------------

static void Cross(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
  // All three products are formed before out is written, so out may be the same array as a or b.
  const int32_t x = a[1] * b[2] - a[2] * b[1];
  const int32_t y = a[2] * b[0] - a[0] * b[2];
  const int32_t z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

// The torque of a force at a lever: r in world units, the torque at the scale
// the body's turning takes (the same as the contact impulses' (I x r) >> 12).
static void AddLeverTorque(const int32_t r[3], const int32_t f[3], int32_t torque[3]) {
  int32_t t[3];
  Cross(r, f, t);
  for (int i = 0; i < 3; i++) torque[i] += t[i] >> 12;
}

static int32_t Dot(const int32_t a[3], const int32_t b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

static void AddTo(int32_t to[3], const int32_t v[3]) {
  for (int i = 0; i < 3; i++) to[i] += v[i];
}

// A point of the car's model turned by its matrix and moved to `at`.
static void TransformCarPoint(const CarState& car, const int32_t at[3], const CosmeticsShortPoint& point,
                              int32_t out[3]) {
  const IntVector translation = {at[0], at[1], at[2]};
  const ShortVector v = {point.x, point.y, point.z};
  // The fixed-point transform keeps matrix, translation and vector as shared state, so all three
  // are set for each point before TransformFixedVector reads them.
  SetFixedMatrix(&car.matrix);
  SetFixedTranslation(&translation);
  SetFixedVector(&v);
  IntVector p;
  TransformFixedVector(&p);
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

static int32_t Octagonal(int32_t a, int32_t b) {
  // Approximates the length of (a, b) without a square root: 3 and 4 give 4 + 1 = 5, while 100 and
  // 100 give 150 against a true 141.
  a = std::abs(a);
  b = std::abs(b);
  return a > b ? a + b / 2 : b + a / 2;
}

// --- forces --------------------------------------------------------------------------

// The force pass's own copy of the body and its sums.
struct ForceWork {
  int32_t position[3];
  int32_t velocity[3];
  int32_t angularVelocity[3];
  int32_t force[3];
  int32_t torque[3];
  // Set once the hull has been pushed out of the ground; StoreCarForces then damps the spin
  // further.
  bool lifted;
};

// The chase leader drives like the player when the handling option says so.
static bool IsHandlingCar(const CarState& car) {
  // Option 1 covers both the leader and the player's car, option 0 the leader alone and not in the
  // ghost training mode, and other values neither of them.
  if (car.slot == CHASE_LEADER_SLOT) {
    if (PlayerHandlingOption == 1) return true;
    return PlayerHandlingOption == 0 && !(TrainingRun && TrainingModeNumber == TRAINING_GHOST_MODE);
  }
  return car.slot == 0 && PlayerHandlingOption == 1;
}

// The grip of a ground contact for this car: the police never slip; the player
// and the chase leader lose some on wet roads.
static int32_t AdjustGrip(const CarState& car, int32_t grip) {
  if (car.modelSlot == POLICE_MODEL_SLOT) return ONE;
  // Even with no wet-road loss a full grip of 4096 comes out as 4096 * 32400 >> 15 = 4050.
  if (car.slot == 0 || car.slot == CHASE_LEADER_SLOT) return (grip * (WET_GRIP_BASE - WetRoadGripLoss)) >> 15;
  return grip;
}

static int32_t GetDifficulty() { return std::clamp(Difficulty, 0, 2); }

static void WreckCarInExplosion(CarState& car) {
  for (int32_t& zone : car.damage) zone = ZONE_DAMAGE_MAX;
  car.damageTotal = CAR_WRECKED_DAMAGE;
  QueueCarDents(car.slot - 1);
  if (car.slot >= 1 && car.slot <= CHASE_LEADER_SLOT) {
    // pursuerLink counts from 1 so that 0 can mean no link.
    const int32_t link = CarAiStates[car.slot - 1].pursuerLink;
    if (link != 0) MarkPursuerWrecked(link - 1);
  }
}

static void AddExplosionForces(CarState& car, ForceWork& work) {
  // The player's car gets its explosion lift in AddWheelForces instead, and the wreck flag below
  // must not reach it either.
  if (car.slot == 0) return;
  if (ExplosionActive) {
    const int32_t dx = car.worldPos[0] - TruncateFloatToInt(ExplosionPoint[0]);
    const int32_t dz = car.worldPos[2] - TruncateFloatToInt(ExplosionPoint[2]);
    if (std::abs(dx) < EXPLOSION_RANGE && std::abs(dz) < EXPLOSION_RANGE) {
      // The range test bounds r2 to 200000000, which fits 32 bits. The push is an integer quotient
      // times the offset: dx = 100 and dz = 0 give 12288 * 100, and once r2 exceeds EXPLOSION_PUSH
      // the quotient is 0.
      const int32_t r2 = dx * dx + dz * dz;
      if (r2 != 0) {
        work.force[0] += (EXPLOSION_PUSH / r2) * dx;
        work.force[1] += -EXPLOSION_LIFT / r2;
        work.force[2] += (EXPLOSION_PUSH / r2) * dz;
      }
    }
  }
  // This stands outside the range test, so the flag wrecks a car at any distance from the
  // explosion.
  if (ExplosionWreckFlag) WreckCarInExplosion(car);
}

// Hull points that sink into the ground are pushed out along its normal and
// rub along it; the car is lifted out by the deepest one.
static void AddHullForces(CarState& car, ForceWork& work) {
  const CarCosmetics& cosmetics = GetCarCosmetics(car.modelSlot);
  // m[4] is the upward part of the car's up axis in 4.12, so 2048 is the cosine of 60 degrees. An
  // upright car tests its first four hull points only; a tilted one tests all twelve.
  const int32_t count = car.matrix.m[4] > UPRIGHT_TILT ? 4 : 12;
  int32_t deepest = 0;
  for (int32_t k = count - 1; k >= 0; k--) {
    int32_t p[3], r[3], normal[3], contact[3];
    TransformCarPoint(car, work.position, cosmetics.hullPoints[k], p);
    for (int i = 0; i < 3; i++) r[i] = p[i] - work.position[i];
    // The hull rubs the same on any ground: the contact's grip is not used.
    GetGroundContact(p, normal, contact);
    if (k < 4) {
      car.groundPoints[k].x = contact[0];
      car.groundPoints[k].y = contact[1];
      car.groundPoints[k].z = contact[2];
    }
    const int32_t depth = contact[1] - p[1];
    if (depth <= 0) continue;
    deepest = std::max(deepest, depth);

    // Velocity of the hull point itself: spin crossed with the lever, rounded down to the
    // velocity's scale, plus the body's own motion.
    int32_t v[3];
    Cross(work.angularVelocity, r, v);
    for (int i = 0; i < 3; i++) v[i] = ((v[i] + 2048) >> 12) + work.velocity[i];
    // The lever across the normal resists the push: r in world units, the
    // normal in 4.12.
    const int32_t rn = (Dot(r, normal) + 2048) >> 12;
    const int32_t q = Dot(r, r) - rn * rn;
    // A ground normal longer than unit (level data) can make d vanish.
    const int32_t d = std::max(((q * CONTACT_INERTIA + 2048) >> 12) + ONE, 1);
    // j is positive when the point moves into the ground. The division comes first, so j moves in
    // steps of 2048: a speed of -400000 along the normal with d = 4365 gives -91 and j = 186368,
    // while a speed smaller than d gives no push at all.
    const int32_t j = ((Dot(v, normal) + 2048) >> 12) / d * CONTACT_RESTITUTION;

    int32_t f[3];
    for (int i = 0; i < 3; i++) {
      const int32_t friction = std::clamp(v[i] * BODY_FRICTION, -BodyFrictionLimit[i], BodyFrictionLimit[i]);
      f[i] = (j * normal[i] - friction + 2048) >> 12;
    }
    if (j > SPARK_IMPULSE) {
      if (NightActive) {
        static constexpr int32_t rise[3] = {0, 50, 0};
        SpawnSparks(contact, rise, 15, 1);
      } else {
        static constexpr int32_t rise[3] = {0, 40, 0};
        SpawnDebris(contact, rise, 10, 0, car.modelSlot);
      }
      if (j > CRASH_SOUND_IMPULSE && (car.slot == 0 || car.slot == CHASE_LEADER_SLOT))
        PlaySample(CRASH_SAMPLE, CRASH_CHANNEL, contact[0], contact[1], contact[2]);
    }
    AddLeverTorque(r, f, work.torque);
    AddTo(work.force, f);
  }
  if (deepest > 0) {
    // The lift waits until all points are tested, so that each was measured from the same
    // position. Every copy of the height moves together, the body's in sixteenths; otherwise the
    // next pose would undo the lift, and the wheel pass would still start from the sunken body.
    work.position[1] += deepest;
    car.position[1] += deepest;
    car.worldPos[1] += deepest;
    car.bodyPosition[1] += deepest * 16;
    work.lifted = true;
    if (deepest > LIFT_STOPS_FALL) {
      car.velocity[1] = 0;
      work.velocity[1] = 0;
    }
  }
}

// The grip of the front and rear tyres, and the wheel locks, from the
// controls and the speed.
struct TyreSetup {
  int32_t stiffness;
  int32_t front, rear;
};

// This also changes the car: it sets the wheel locks, may end a burnout and may replace
// driveTorque. AddWheelForces reads all of these, so it has to run afterwards. forwardSpeed is
// still the previous tick's value here.
static TyreSetup SetUpTyres(CarState& car, int32_t controlled) {
  TyreSetup t;
  const int32_t s = car.speedEstimate;
  // The two lines nearly meet at s = 32, with 1864 at 31 and 1792 at 32. After the 400 comes off,
  // the cap of 3300 holds up to s = 5; s = 10 gives 4096 - 720 - 400 = 2976.
  const int32_t base = s < 32 ? ONE - 72 * s : 1824 - s;
  t.stiffness = std::min(base - 400, 3300);

  // The front share g decides the rear one as well: braking gives 1453 front and 467 rear,
  // coasting 937 and 983, driving 820 and 1100.
  int32_t g = car.driveTorque < 0 ? 1453 : car.driveTorque == 0 ? 937 : 820;
  const bool handling = IsHandlingCar(car);
  if (handling && !car.burnout && car.forwardSpeed > 0 && car.steerHold > 0)
    g += std::min<int32_t>(car.steerHold, 26) * 22;
  const bool braking_fast = car.driveTorque < 0 && car.forwardSpeed > FAST_BRAKING && controlled;
  for (CarWheel& wheel : car.wheels) wheel.locked = braking_fast;
  // g was chosen before the drive torque is cleared, so a car under power moving forward gets 820
  // + 656 = 1476 in front and 444 behind. A braking torque is left as it is. Wheels 1 and 3 are
  // the rear pair.
  if (car.handbrake) {
    if (car.driveTorque >= 0) car.driveTorque = 0;
    g += car.forwardSpeed >= 1 ? 656 : -375;
    car.wheels[1].locked = 1;
    car.wheels[3].locked = 1;
    car.burnout = 0;
  } else if (car.burnout) {
    g += 600;
  }
  if (car.forwardSpeed < 0 && car.driveTorque >= 0 && !car.handbrake) g -= 400;
  // The rear share is taken after the last shift between the axles, so up to here both add up to
  // TOTAL_GRIP. The factors below scale them separately and no longer keep that sum.
  int32_t r = TOTAL_GRIP - g;

  if (car.burnout) {
    car.driveTorque = CheatDoubleTorque ? 2 * BURNOUT_TORQUE : BURNOUT_TORQUE;
    if (car.slot == 0) car.driveTorque = car.driveTorque * DODGY_SPEED_FACTOR / ONE;
  }
  // Tested afresh instead of through braking_fast, because a burnout may just have replaced a
  // braking torque. The wheel locks keep the earlier answer.
  if (car.driveTorque < 0 && car.forwardSpeed > FAST_BRAKING && controlled) {
    g = g * 10 / 8;
    r = r * 10 / 8;
    if (car.slot == 0) {
      g = g * DODGY_BRAKE_FACTOR / ONE;
      r = r * DODGY_BRAKE_FACTOR / ONE;
    }
  } else if (handling) {
    // The bumpy flag dates from the last tick, as AddWheelForces sets it only after this. The
    // factors are 39/32 on bumpy ground and 35/32 elsewhere.
    g = g * (car.wheels[0].bumpy ? 39 : 35) / 32;
  } else if (controlled && car.wheels[0].bumpy) {
    g = g * 36 / 32;
  }
  // Boosted cars get 45/32, 55/32 or 68/32 of both shares by difficulty. Cars without the boost,
  // apart from the player's and the leader's, make do with 29/32.
  if (car.policeBoost) {
    static constexpr int32_t boost[3] = {45, 55, 68};
    g = g * boost[GetDifficulty()] / 32;
    r = r * boost[GetDifficulty()] / 32;
  } else if (car.slot != 0 && car.slot != CHASE_LEADER_SLOT) {
    g = g * 29 / 32;
    r = r * 29 / 32;
  }
  t.front = g;
  t.rear = r;
  return t;
}

struct Heading {
  int32_t sin, cos;
};

static Heading GetHeadingSines(int32_t angle) {
  // The mask brings negative angles into range. The cosine is read a quarter turn further on
  // without a second mask, so the table must reach index 5119.
  angle &= 0xfff;
  return {FixedSineTable[angle], FixedSineTable[angle + 1024]};
}

// The four sprung wheels: the spring carries the car, the tyre grips sideways,
// the driven wheels push along the heading.
static void AddWheelForces(CarState& car, ForceWork& work, const TyreSetup& tyres, int32_t* feedback) {
  const CarCosmetics& cosmetics = GetCarCosmetics(car.modelSlot);
  const Heading h = GetHeadingSines(car.heading);
  const Heading steered = GetHeadingSines(car.heading + car.steering);
  const bool traffic = car.slot >= 1 && car.slot <= 64 && car.slot != PlayerCarIndex;
  const bool rough_traffic = traffic && !CarAiStates[car.slot - 1].hit && car.modelSlot != POLICE_MODEL_SLOT;
  const bool player = car.slot == 0;
  int32_t front_slip = 0, rear_slip = 0;
  car.wheelsOnGround = 0;

  for (int32_t i = 3; i >= 0; i--) {
    CarWheel& wheel = car.wheels[i];
    // Even wheels are the front pair, odd ones the rear.
    const bool front = i % 2 == 0;
    int32_t p[3], normal[3], contact[3];
    TransformCarPoint(car, work.position, cosmetics.wheelPoints[i], p);
    int32_t grip = GetGroundContact(p, normal, contact);
    if (player) {
      // Compares the ground under this wheel with that of the last tick; a rise of more than 16
      // units sounds like a kerb.
      if (contact[1] - LastWheelHeights[i] > WHEEL_BUMP_RISE) {
        const int32_t channel = PlaySample(BUMP_SAMPLE, BUMP_CHANNEL, contact[0], -contact[1], contact[2]);
        if (channel >= 0) {
          SetChannelFrequency(channel, BUMP_FREQUENCY);
          SetChannelVolume(channel, CameraMode == CAMERA_IN_CAR ? 0 : BUMP_VOLUME_OUTSIDE);
        }
      }
      LastWheelHeights[i] = contact[1];
    }
    grip = AdjustGrip(car, grip);
    if (rough_traffic) {
      // Traffic out of detailed physics drives on flat, sure ground.
      normal[0] = 0;
      normal[1] = ONE;
      normal[2] = 0;
      grip = TRAFFIC_WHEEL_GRIP;
    }
    // Must be read before the next contact query, which clears the flag.
    wheel.bumpy = static_cast<uint8_t>(BumpySurfaceHit);

    // Spring travel, counted from 20 units above the ground: with the ground at 100 and the wheel
    // point at 90 it is 30, and from a wheel point of 120 upwards it is 0.
    int32_t w = std::max(contact[1] + WHEEL_CONTACT_DEPTH - p[1], 0);
    if (player) {
      // The thuds are chosen before the travel is capped at 60, since the harder one needs 121 or
      // more.
      if (w > 48 && w < 121) PlayImpactEffect(-2500, -1000);
      else if (w >= 121) PlayImpactEffect(-5000, -2500);
    }
    w = std::min(w, SUSPENSION_MAX);
    const int32_t previous = wheel.suspension;
    // Only a wheel that was already off the ground last tick is skipped. One that has just left it
    // passes through once more with w = 0, which gives a negative spring force of 200 per unit of
    // old travel and still counts as on the ground.
    if (w == 0 && previous == 0) {
      wheel.suspension = 0;
      continue;
    }
    // Last tick's travel supplies the damping. Resting at 30 gives 9900 - 6000 = 3900; going from
    // 20 to 30 gives 5900, and easing from 40 to 30 only 1900.
    const int32_t spring = w * SPRING - previous * SPRING_DAMPER;

    int32_t r[3], spin[3];
    for (int k = 0; k < 3; k++) r[k] = p[k] - work.position[k];
    Cross(work.angularVelocity, r, spin);
    const int32_t vx = (spin[0] >> 12) + work.velocity[0];
    const int32_t vz = (spin[2] >> 12) + work.velocity[2];

    int32_t ax, az;
    // A locked wheel has no rolling direction, so its axis is the direction it slides in. The
    // whole sliding speed then counts as lateral speed and the force opposes the motion.
    if (wheel.locked) {
      const Heading sliding = GetHeadingSines(ComputeAtan2(vx / 64, vz / 64));
      ax = sliding.sin;
      az = sliding.cos;
    } else if (front) {
      // For a heading of (sin, cos) the sideways axis is (cos, -sin); a front wheel uses the
      // steered heading.
      ax = steered.cos;
      az = -steered.sin;
    } else {
      ax = h.cos;
      az = -h.sin;
    }
    // Dividing both factors by 64 keeps the products small and makes up the 12 bits of the sine,
    // so the result has the velocity's scale.
    const int32_t lateral_speed = (vx / 64) * (ax / 64) + (vz / 64) * (az / 64);
    const int32_t slip = std::abs((tyres.stiffness / 64) * (lateral_speed / 64));
    int32_t lateral;
    // High speeds take the limit directly, which keeps the product in the last branch within 32
    // bits: 3300 * 72000 is 237600000.
    if (lateral_speed > LATERAL_SPEED_CUT) lateral = LATERAL_FORCE_MAX;
    else if (lateral_speed < -LATERAL_SPEED_CUT) lateral = -LATERAL_FORCE_MAX;
    else lateral = std::clamp((tyres.stiffness * lateral_speed + 2048) >> 12, -LATERAL_FORCE_MAX, LATERAL_FORCE_MAX);

    // The lateral force as it enters the wheel force (before its >> 12), the
    // drive force, and this wheel's steering-feedback term.
    int32_t side_x = 0, side_z = 0, drive_x = 0, drive_z = 0, term = 0;
    if (front) {
      if (!wheel.locked) {
        lateral = (tyres.front * lateral + 2048) >> 12;
        side_x = -lateral * ax;
        side_z = -lateral * az;
        // A boosted car drives its front wheels too, along their steered heading; the others push
        // with the rear wheels alone.
        if (car.policeBoost) {
          drive_x = (steered.sin * car.driveTorque) >> 12;
          drive_z = (steered.cos * car.driveTorque) >> 12;
        }
        if (player) term = car.policeBoost ? lateral : -2 * lateral;
      } else {
        // Three quarters of the gripped force, along the steered wheel's axis.
        const int32_t gripped = tyres.front * lateral + 2048;
        lateral = ((gripped >> 13) + (gripped >> 12)) >> 1;
        // Projects the sliding force onto the steered wheel's axis. The final shift is 11, not 12,
        // so the result is doubled: lateral = 1000 straight along the axis gives m = -2000.
        const int32_t m = ((((-lateral * ax) >> 12) * steered.cos) - (((-lateral * az) >> 12) * steered.sin) + 1024) >> 11;
        side_x = m * steered.cos;
        side_z = -m * steered.sin;
        term = m;
      }
      front_slip = std::max(front_slip, slip);
    } else {
      if (!wheel.locked) {
        lateral = (tyres.rear * lateral + 2048) >> 12;
        drive_x = (h.sin * car.driveTorque) >> 12;
        drive_z = (h.cos * car.driveTorque) >> 12;
        const bool counter_steer_watched =
            player || (car.slot == CHASE_LEADER_SLOT && TrainingRun && TrainingModeNumber == TRAINING_GHOST_MODE);
        // steerHold = -1 ends the extra front grip that SetUpTyres grants while it is positive.
        // Here that happens when the rear force opposes the steering direction, and below when it
        // has the sign of the steering angle.
        if (counter_steer_watched && lateral * car.steerDirection < 0) car.steerHold = -1;
        if ((player || car.slot == CHASE_LEADER_SLOT) && lateral * car.steering > 0) car.steerHold = -1;
      } else {
        // A quarter of the front grip.
        lateral = (tyres.front * lateral + 8192) >> 14;
      }
      side_x = -lateral * ax;
      side_z = -lateral * az;
      rear_slip = std::max(rear_slip, slip);
    }

    int32_t f[3];
    // The vertical force does not depend on grip. The horizontal ones are scaled by (grip + 500) /
    // 4096: about 1.12 for a grip of 4096, 0.62 for 2048 and 2.62 for TRAFFIC_WHEEL_GRIP.
    f[1] = (spring * normal[1] - WHEEL_DAMPING * work.velocity[1] + 2048) >> 12;
    f[0] = ((drive_x + ((spring * normal[0] + side_x - WHEEL_DAMPING * work.velocity[0] + 2048) >> 12)) * (grip + GRIP_BASE)) >> 12;
    f[2] = ((drive_z + ((spring * normal[2] + side_z - WHEEL_DAMPING * work.velocity[2] + 2048) >> 12)) * (grip + GRIP_BASE)) >> 12;
    const int32_t up = car.matrix.m[4];
    if (up < UPRIGHT_TILT) {
      // A tilted car's tyres lose their hold; on its roof they give nothing.
      const int32_t t = ONE - up;
      const int32_t scale = up < 0 ? 0 : ONE - t * t / ONE;
      f[0] = (f[0] * scale + 2048) >> 12;
      f[2] = (f[2] * scale + 2048) >> 12;
    }
    // A shorter vertical lever makes sideways and driving forces tip the body less. Boosted cars
    // get a quarter of the height, or 7/32 at the top difficulty, against 5/16 for the rest.
    if (car.policeBoost) r[1] = r[1] * (GetDifficulty() == 2 ? 7 : 8) / 32;
    else r[1] = r[1] * 5 / 16;

    // During an explosion a fixed lift takes the place of the player's wheel forces, stronger in
    // front, so the nose rises first.
    if (ExplosionActive && player) {
      const int32_t lift[3] = {0, front ? EXPLOSION_FRONT_LIFT : EXPLOSION_REAR_LIFT, 0};
      AddLeverTorque(r, lift, work.torque);
      AddTo(work.force, lift);
    } else {
      AddLeverTorque(r, f, work.torque);
      AddTo(work.force, f);
    }
    // Stored only now, since the spring above needed the old travel; the cap of 60 keeps it within
    // the byte.
    wheel.suspension = static_cast<uint8_t>(w);
    car.wheelsOnGround++;
    // Later wheels overwrite the term, so wheel 0, handled last, decides the feedback. If it is
    // off the ground, a rear wheel 1 on the ground leaves 0.
    if (player) *feedback = term;
  }
  car.frontSlip = front_slip;
  car.rearSlip = rear_slip;
}

// The torque as the body takes it: more about the forward axis, damped by the
// spin, and less after a lift out of the ground.
static void StoreCarForces(CarState& car, const ForceWork& work) {
  const int16_t* m = car.matrix.m;
  const int32_t* tau = work.torque;
  // m[2], m[5] and m[8] form the car's forward axis, so this is the torque about it. Adding 440 of
  // it to the 110 on each axis makes the body answer five times as strongly in roll.
  const int32_t a = ((m[2] * tau[0] + m[5] * tau[1] + m[8] * tau[2] + 2048) >> 12) * FORWARD_TORQUE_SCALE;
  for (int i = 0; i < 3; i++) {
    int32_t t = tau[i] * TORQUE_SCALE + ((m[3 * i + 2] * a - work.angularVelocity[i] * SPIN_DAMPING + 2048) >> 12);
    // Added to the regular damping of 128/4096, which is 1/32 of the spin, this takes off a
    // further eighth.
    if (work.lifted) t -= work.angularVelocity[i] / 8;
    car.pendingTorque[i] = t;
    car.pendingForce[i] = work.force[i];
  }
}

void ComputeCarForces(CarState* carPointer, int32_t controlled) {
  CarState& car = *carPointer;
  ForceWork work = {};
  // The integer position supplies the whole units and the old body position its four fraction
  // bits. With a body position of 1607 and the car moved from 100 to 103, the result is 1648 + 7 =
  // 1655.
  for (int i = 0; i < 3; i++) {
    // The scenery pass may have moved the integer position.
    car.bodyPosition[i] = (car.position[i] << 4) | (car.bodyPosition[i] & 15);
    work.position[i] = car.position[i];
    work.velocity[i] = car.velocity[i];
    work.angularVelocity[i] = car.angularVelocity[i];
    // Torque put into pendingTorque since the last tick joins this tick's sum. A pending force is
    // not carried over in this way: StoreCarForces overwrites it.
    work.torque[i] = car.pendingTorque[i];
  }
  work.force[1] = CAR_GRAVITY;
  AddExplosionForces(car, work);

  car.speedEstimate = Octagonal((car.velocity[0] + 2048) >> 12, (car.velocity[2] + 2048) >> 12);
  AddHullForces(car, work);

  const TyreSetup tyres = SetUpTyres(car, controlled);
  int32_t feedback = 0;
  AddWheelForces(car, work, tyres, &feedback);

  // With both rear wheels off the ground the speed follows the drive torque: 420 units forward,
  // 300 in reverse or 0. SetUpTyres sees this value in the next tick.
  if (car.wheels[1].suspension == 0 && car.wheels[3].suspension == 0) {
    car.forwardSpeed = car.driveTorque > 0 ? AIRBORNE_FORWARD_SPEED : car.driveTorque < 0 ? AIRBORNE_REVERSE_SPEED : 0;
  } else {
    const Heading h = GetHeadingSines(car.heading);
    car.forwardSpeed = (work.velocity[0] / 64) * (h.sin / 64) + (work.velocity[2] / 64) * (h.cos / 64);
  }
  StoreCarForces(car, work);
  car.fullSimulation = 0;
  // Keeps three quarters of the old feedback, so a change in the tyre force builds up over several
  // ticks.
  if (car.slot == 0) SteeringFeedback = (SteeringFeedback * 3 + feedback) / 4;
}

void ComputeAllCarForces() {
  for (int32_t i = 0; i < ActiveCarCount; i++) ComputeCarForces(ActiveCarList[i], ActiveCarList[i]->controlled == 1);
}

// --- integration ---------------------------------------------------------------------

// The orientation rate's sums before their shift: q' = q (0, w) / 2 with w the
// angular velocity at the quaternion's scale.
static void GetOrientationRateSums(const int32_t q[4], const int32_t angularVelocity[3], int32_t sums[4]) {
  int32_t w[3];
  // The shift rounds to the nearest step and brings the largest allowed spin, 0x1000000, down to
  // 2048. The halving of the product is already part of it.
  for (int i = 0; i < 3; i++) w[i] = (angularVelocity[i] + 4096) >> 13;
  sums[0] = -q[1] * w[2] + q[2] * w[1] + q[3] * w[0] + 2048;
  sums[1] = q[0] * w[2] + q[3] * w[1] - q[2] * w[0] + 2048;
  sums[2] = -q[0] * w[1] + q[1] * w[0] + q[3] * w[2] + 2048;
  sums[3] = -q[0] * w[0] - q[1] * w[1] - q[2] * w[2] + 2048;
}

void ComputeBodyDerivative(const BodyDerivative* body, BodyDerivative* rates, const CarState*) {
  for (int i = 0; i < 3; i++) rates->position[i] = body->velocity[i] >> 8;
  int32_t sums[4];
  GetOrientationRateSums(body->orientation, body->angularVelocity, sums);
  for (int i = 0; i < 4; i++) rates->orientation[i] = sums[i] >> 12;
  for (int i = 0; i < 3; i++) {
    // Forces are already in the velocities when this is called. The zeros are the start for
    // CollideCarPair, which adds the contact impulses, so this must run first for both cars of a
    // pair.
    rates->velocity[i] = 0;
    rates->angularVelocity[i] = 0;
  }
}

static BodyDerivative ReadCarBody(const CarState& car) {
  BodyDerivative body;
  std::memcpy(body.position, car.bodyPosition, sizeof body.position);
  std::memcpy(body.orientation, car.orientation, sizeof body.orientation);
  std::memcpy(body.velocity, car.velocity, sizeof body.velocity);
  std::memcpy(body.angularVelocity, car.angularVelocity, sizeof body.angularVelocity);
  return body;
}

static void WriteCarBody(CarState& car, const BodyDerivative& body) {
  std::memcpy(car.bodyPosition, body.position, sizeof body.position);
  std::memcpy(car.orientation, body.orientation, sizeof body.orientation);
  std::memcpy(car.velocity, body.velocity, sizeof body.velocity);
  std::memcpy(car.angularVelocity, body.angularVelocity, sizeof body.angularVelocity);
}

// The 13 fields of a body as one array (the record is four int32 arrays
// without padding).
static_assert(sizeof(BodyDerivative) == 13 * sizeof(int32_t));
static void ReadFields(const BodyDerivative& body, int32_t fields[13]) { std::memcpy(fields, &body, sizeof body); }
static void WriteFields(BodyDerivative& body, const int32_t fields[13]) { std::memcpy(&body, fields, sizeof body); }

// A car that needs no care: one Euler step of the whole tick.
static void StepCarPlainly(CarState& car) {
  // A tick lasts half a unit of the rates' time: >> 8 would turn a velocity into body units, and
  // >> 9 takes half of that. A velocity of 40960, or 10 units, moves the car 80 sixteenths, which
  // is 5 units.
  for (int i = 0; i < 3; i++) car.bodyPosition[i] += car.velocity[i] >> 9;
  int32_t sums[4];
  GetOrientationRateSums(car.orientation, car.angularVelocity, sums);
  for (int i = 0; i < 4; i++) car.orientation[i] += sums[i] >> 13;
  SyncCarPoseFromBody(car.bodyPosition, car.orientation, &car);
}

static bool IsUnpushable(const CarState& car) {
  // Any one of the three switches makes the leader unpushable, while the other two cases depend on
  // their own cheat.
  if (!ChasePlayback && !CheatNoContactDamage && !CheatMaxFelony) return false;
  if (car.slot == CHASE_LEADER_SLOT) return true;
  if (CheatNoContactDamage && car.slot == 0) return true;
  return CheatMaxFelony && car.modelSlot == POLICE_MODEL_SLOT;
}

static bool TakesContactDamage(const CarState& car) {
  if (CheatNoContactDamage && car.slot == 0) return false;
  return !(CheatMaxFelony && car.modelSlot == POLICE_MODEL_SLOT);
}

// How much of a push a car takes from the other: pursuit handling holds the
// road against traffic, the heavy civilian model takes two thirds.
static void ScaleImpulse(const CarState& car, const CarState& other, const int32_t impulse[3], int32_t out[3]) {
  for (int i = 0; i < 3; i++) {
    // The factor is 7/8, 6/8 or 5/8 by difficulty. The other car takes its own share, so the two
    // impulses need not be equal.
    if (car.policeBoost && !other.policeBoost && other.slot != 0) out[i] = impulse[i] * (7 - GetDifficulty()) / 8;
    else if (car.modelSlot == HEAVY_MODEL_SLOT && other.modelSlot != HEAVY_MODEL_SLOT) out[i] = impulse[i] * 2 / 3;
    else out[i] = impulse[i];
  }
}

static void SpawnCrashEffects(const CarState& a, const CarState& b, const int32_t p[3], const int32_t offset[3]) {
  const CarState& fast = a.slot == 0 || a.slot > 64 ? a : b;
  const int32_t velocity[3] = {fast.velocity[0] / 4096, -17, fast.velocity[2] / 4096};
  int32_t at[3];
  for (int i = 0; i < 3; i++) at[i] = p[i] - offset[i];
  const int32_t spark_at[3] = {at[0], -at[1], at[2]};
  SpawnSparks(spark_at, velocity, 6, 1);
  if (a.slot == PlayerCarIndex || b.slot == PlayerCarIndex) {
    if (InterviewFlag) PlayerCarHitFlag = 1;
    PlayImpactEffect(-10000, -10000);
  }
  SpawnDebris(at, velocity, 2, 1, a.modelSlot);
  SpawnDebris(at, velocity, 4, 0, a.modelSlot);
  SpawnDebris(at, velocity, 2, 1, b.modelSlot);
  SpawnDebris(at, velocity, 4, 0, b.modelSlot);
  PlaySample(CRASH_SAMPLE, CRASH_CHANNEL, at[0], at[1], at[2]);
}

// The contact of A (later in the list) with B in one stage: the states give
// the velocities, the rates take the impulses.
static void CollideCarPair(CarState& a, CarState& b, const BodyDerivative& stateA, const BodyDerivative& stateB,
                           BodyDerivative& ratesA, BodyDerivative& ratesB, int32_t stage) {
  for (int i = 0; i < 3; i++) {
    if (std::abs(b.position[i] - a.position[i]) >= PAIR_RANGE) return;
  }
  int32_t depth, p[3], n[3], offset[3];
  // The box test gets the cars themselves, not the stage states, so it works on the pose last
  // written by SyncCarPoseFromBody.
  if (!CollideCarBoxes(&a, &b, &depth, p, n, offset)) return;

  int32_t ra[3], rb[3];
  for (int i = 0; i < 3; i++) {
    // The push acts 70 units above the contact point, or 20 when B is the player's car or the
    // leader, which changes how far it tips the body.
    const int32_t lever_point = p[i] + (i == 1 ? CONTACT_LEVER_HEIGHT : 0);
    ra[i] = lever_point - a.position[i];
    rb[i] = lever_point - b.position[i];
  }
  if (b.slot == 0 || b.slot == CHASE_LEADER_SLOT) rb[1] -= PLAYER_LEVER_DROP;

  int32_t va[3], vb[3];
  Cross(stateA.angularVelocity, ra, va);
  Cross(stateB.angularVelocity, rb, vb);
  int32_t approach = 0;
  for (int i = 0; i < 3; i++) {
    va[i] = (va[i] >> 12) + stateA.velocity[i];
    vb[i] = (vb[i] >> 12) + stateB.velocity[i];
    // Positive when the cars close in. With a unit normal of 4096 the result is half the relative
    // speed: 40960 gives 160 * 128 = 20480, exactly SPARKS_APPROACH and so not yet enough for
    // sparks.
    approach += ((va[i] - vb[i]) / 256) * (n[i] / 32);
  }

  // Only the first stage deals damage and effects, so the corrector does not repeat them within a
  // substep. Two boosted cars do not damage each other but still throw sparks.
  if (stage == 0 && approach > 0) {
    if (!(a.policeBoost && b.policeBoost)) {
      if (TakesContactDamage(a) && ApplyCarImpactDamage(&a, ra, approach)) a.dentPending = 1;
      if (TakesContactDamage(b) && ApplyCarImpactDamage(&b, rb, approach)) b.dentPending = 1;
    }
    if (approach > SPARKS_APPROACH) SpawnCrashEffects(a, b, p, offset);
  }

  // The depth term pushes overlapping cars apart even when they are not closing in; a depth of 50
  // alone reaches the cap. Only the upper end is limited, so j can turn negative while they
  // separate.
  int32_t j = (depth << 15) + approach * 9 / 4;
  j = std::min(j, IMPULSE_MAX);
  int32_t impulse[3];
  // The 12 bits of the normal are shifted out in three parts to keep the product within 32 bits:
  // at the cap it is 512 * 204800.
  for (int i = 0; i < 3; i++) impulse[i] = ((n[i] >> 3) * (j >> 3)) >> 6;

  const bool a_unpushable = IsUnpushable(a), b_unpushable = IsUnpushable(b);
  // Against an unpushable car the other one takes about half the spin, 27 instead of 55.
  int32_t k = SPIN_PUSHABLE;
  if (b_unpushable) k = SPIN_UNPUSHABLE;
  if (a_unpushable) k /= 2;
  const bool player_hits_unpushable =
      (a.slot == PlayerCarIndex && b_unpushable) || (b.slot == PlayerCarIndex && a_unpushable);
  // The cooldown keeps one long scrape, seen in many substeps, from being counted more than once
  // in 50 ticks.
  if (player_hits_unpushable && approach > LEADER_HIT_APPROACH && LeaderHitCooldown == 0) {
    LeaderHitCount++;
    LeaderHitCooldown = LEADER_HIT_COOLDOWN;
  }

  int32_t scaled[3], spin[3];
  if (!a_unpushable) {
    ScaleImpulse(a, b, impulse, scaled);
    // A receives the opposite impulse, so the cross product is reversed instead of negated.
    Cross(scaled, ra, spin);
    for (int i = 0; i < 3; i++) {
      ratesA.velocity[i] -= scaled[i];
      ratesA.angularVelocity[i] += k * (spin[i] >> 12);
    }
  }
  if (!b_unpushable) {
    ScaleImpulse(b, a, impulse, scaled);
    Cross(rb, scaled, spin);
    for (int i = 0; i < 3; i++) {
      ratesB.velocity[i] += scaled[i];
      ratesB.angularVelocity[i] += k * (spin[i] >> 12);
    }
  }
  ReactToCarCollision(a.slot, b.slot, approach);
}

// The careful cars: four substeps of predictor and corrector, with the car
// pairs' contact impulses added to the rates of each stage.
static void StepCarsInSubsteps() {
  const bool contacts = !CarCollisionsOff && !TrainingRun;
  static BodyDerivative bodies[CAR_SLOT_COUNT];
  for (int32_t substep = 0; substep < SUBSTEPS; substep++) {
    for (int32_t stage = 0; stage < 2; stage++) {
      BodyDerivative* states = stage == 0 ? bodies : MidStepStates;
      BodyDerivative* rates = stage == 0 ? StageOneRates : StageTwoRates;
      for (int32_t i = 0; i < ActiveCarCount; i++) {
        CarState& a = *ActiveCarList[i];
        if (!a.fullSimulation) continue;
        if (stage == 0) bodies[i] = ReadCarBody(a);
        ComputeBodyDerivative(&states[i], &rates[i], &a);
        if (!contacts) continue;
        // Visiting only earlier cars handles each pair once, and the rates of car j have already
        // been reset in this stage.
        for (int32_t j = 0; j < i; j++) {
          CarState& b = *ActiveCarList[j];
          // Two standing cars are left alone. StepCarPhysics raises the estimate of a slowly
          // moving car to 1 so that it is not skipped here.
          if (!b.fullSimulation || (a.speedEstimate == 0 && b.speedEstimate == 0)) continue;
          CollideCarPair(a, b, states[i], states[j], rates[i], rates[j], stage);
        }
      }
      // A separate loop, so that all contacts of a stage see the cars before any of them has
      // moved.
      for (int32_t i = 0; i < ActiveCarCount; i++) {
        CarState& car = *ActiveCarList[i];
        if (!car.fullSimulation) continue;
        int32_t body[13], one[13];
        // The first stage wrote only to MidStepStates and the pose, so the car's body still holds
        // the start of the substep for the corrector.
        ReadFields(stage == 0 ? bodies[i] : ReadCarBody(car), body);
        ReadFields(StageOneRates[i], one);
        if (stage == 0) {
          // A substep is an eighth of the rates' time, so four of them add up to the same half
          // unit as a plain step.
          for (int f = 0; f < 13; f++) body[f] += one[f] >> 3;
          WriteFields(MidStepStates[i], body);
          // The predicted pose goes into the car so that the second stage's box test sees it.
          SyncCarPoseFromBody(MidStepStates[i].position, MidStepStates[i].orientation, &car);
        } else {
          int32_t two[13];
          ReadFields(StageTwoRates[i], two);
          // The sum of both rates over 16 is their average over an eighth: two position rates of
          // 160 move the body by 20, or 80 in the four substeps.
          for (int f = 0; f < 13; f++) body[f] += (one[f] + two[f]) >> 4;
          BodyDerivative next;
          WriteFields(next, body);
          WriteCarBody(car, next);
          SyncCarPoseFromBody(car.bodyPosition, car.orientation, &car);
        }
      }
    }
  }
}

// The car's pose for everybody else: heading, the angles of the cars that
// need them, the published position and velocity, the ground under its corners.
static void PublishCarPose(CarState& car, int32_t listIndex) {
  // Each car gets its turn every fourth tick, shifted by its place in the list, which spreads the
  // dent work. In training runs it is done at once.
  if (car.dentPending && (TrainingRun || ((GameTicks + listIndex) & 3) == 0)) {
    QueueCarDents(car.slot - 1);
    car.dentPending = 0;
  }
  const int16_t* m = car.matrix.m;
  car.heading = ComputeAtan2(m[2], m[8]) & 0xfff;
  bool angles = car.slot == PlayerCarIndex || car.slot == CHASE_LEADER_SLOT;
  if (!angles && car.slot >= 1 && car.slot <= 64) angles = CarAiStates[car.slot - 1].pursuerLink != 0;
  if (angles) {
    car.pitch = static_cast<int16_t>(ComputeAtan2(-m[5], ComputeIntSqrt(m[3] * m[3] + m[4] * m[4])) & 0xfff);
    car.yaw = static_cast<int16_t>(car.heading);
    car.roll = static_cast<int16_t>(ComputeAtan2(m[3], m[4]) & 0xfff);
  }
  for (int i = 0; i < 3; i++) {
    car.worldPos[i] = car.position[i];
    car.tickVelocity[i] = (car.velocity[i] + 2048) >> 12;
  }
  // The hull and wheel queries of this tick have counted water too; clearing here leaves only the
  // four corners in pointsInWater.
  WaterPointCount = 0;
  const CarCosmetics& cosmetics = GetCarCosmetics(car.modelSlot);
  for (int k = 0; k < 4; k++) {
    int32_t p[3], normal[3], contact[3];
    TransformCarPoint(car, car.position, cosmetics.hullPoints[k], p);
    GetGroundContact(p, normal, contact);
    car.groundPoints[k].x = contact[0];
    car.groundPoints[k].y = contact[1];
    car.groundPoints[k].z = contact[2];
  }
  car.pointsInWater = WaterPointCount;
}

void StepCarPhysics() {
  if (LeaderHitCooldown > 0) LeaderHitCooldown--;
  ComputeAllCarForces();
  FindNearCarPairs();

  for (int32_t i = 0; i < ActiveCarCount; i++) {
    CarState& car = *ActiveCarList[i];
    for (int k = 0; k < 3; k++) {
      // Half of the force and torque goes in, matching the half unit of time that a tick's
      // movement covers.
      car.velocity[k] += car.pendingForce[k] >> 1;
      car.angularVelocity[k] += car.pendingTorque[k] >> 1;
      car.pendingTorque[k] = 0;
    }
    if (car.speedEstimate == 0) {
      // Stops a car from creeping: 1000 is about a quarter of a unit over the three axes together.
      if (std::abs(car.velocity[0]) + std::abs(car.velocity[1]) + std::abs(car.velocity[2]) < REST_SPEED) {
        car.velocity[0] = car.velocity[1] = car.velocity[2] = 0;
      } else {
        car.speedEstimate = 1;  // moving, for the contact pass
      }
    }
    for (int32_t& w : car.angularVelocity) w = std::clamp(w, -ANGULAR_VELOCITY_MAX, ANGULAR_VELOCITY_MAX);
    // The training run comes second and so overrides a chase playback.
    if (ChasePlayback) car.fullSimulation = 1;
    if (TrainingRun) car.fullSimulation = 0;
    if (!car.fullSimulation) StepCarPlainly(car);
  }

  StepCarsInSubsteps();

  // Runs after every car has moved, so the published poses all belong to the end of the same tick.
  for (int32_t i = 0; i < ActiveCarCount; i++) PublishCarPose(*ActiveCarList[i], i);
}

// --- the broad phase -----------------------------------------------------------------

// A car's box in steps of 16 world units, stretched towards its motion.
struct BroadBox {
  int32_t min[3], max[3];
};

static BroadBox GetBroadBox(const CarState& car) {
  const CarCosmetics& c = GetCarCosmetics(car.modelSlot);
  const int16_t* m = car.matrix.m;
  const int32_t width = 9 * c.halfWidth / 8, length = 9 * c.halfLength / 8;
  // Half the width of the turned box along x. For a car turned by 90 degrees m[0] is 0 and m[2] is
  // 4096, which leaves the length. The full half height is added as room for a tilted body.
  const int32_t ex = ((std::abs(m[0] * width) + std::abs(m[2] * length) + 2048) >> 12) + c.halfHeight;
  const int32_t ez = ((std::abs(m[6] * width) + std::abs(m[8] * length) + 2048) >> 12) + c.halfHeight;
  BroadBox box;
  const int32_t extent[3] = {ex, BROAD_PHASE_HEIGHT, ez};
  const int32_t centre[3] = {car.position[0], car.worldPos[1], car.position[2]};
  for (int i = 0; i < 3; i++) {
    box.min[i] = (centre[i] - extent[i]) / 16;
    box.max[i] = (centre[i] + extent[i]) / 16;
  }
  for (int i = 0; i < 3; i += 2) {
    // Velocity over 8 in steps of 16 units stretches the box by twice the velocity, four ticks of
    // travel: 80 units give 10 steps, or 160 units.
    const int32_t stretch = ((car.velocity[i] + 2048) >> 12) / 8;
    if (stretch > 0) box.max[i] += stretch;
    else box.min[i] += stretch;
  }
  return box;
}

static bool IsTrafficSlotInUse(int32_t slot) { return slot >= 1 && slot <= 65 && CarAiStates[slot - 1].state != 0; }

void FindNearCarPairs() {
  if (CarCollisionsOff || TrainingRun) return;
  // The last slot, the chase leader's, takes part only in a playback.
  const int32_t count = ChasePlayback ? CAR_SLOT_COUNT : CAR_SLOT_COUNT - 1;
  BroadBox boxes[CAR_SLOT_COUNT];
  bool in_use[CAR_SLOT_COUNT];
  for (int32_t s = 0; s < count; s++) {
    in_use[s] = s == 0 || IsTrafficSlotInUse(s);
    // Boxes of unused slots stay unset, so both loops below test in_use before they read one.
    if (in_use[s]) boxes[s] = GetBroadBox(Cars[s]);
  }
  for (int32_t i = 0; i < count; i++) {
    if (!in_use[i]) continue;
    for (int32_t j = i + 1; j < count; j++) {
      if (!in_use[j]) continue;
      const BroadBox& a = boxes[i];
      const BroadBox& b = boxes[j];
      bool overlap = true;
      for (int k = 0; k < 3 && overlap; k++) overlap = a.min[k] < b.max[k] && b.min[k] < a.max[k];
      if (!overlap) continue;
      // The pair gets the careful substeps this tick. The player's car in slot 0 has no traffic
      // state to wake.
      Cars[i].fullSimulation = 1;
      Cars[j].fullSimulation = 1;
      if (i != 0) WakeTrafficCar(i);
      WakeTrafficCar(j);
    }
  }
}
