// The car record and its slots: the 328-byte layout read byte by byte, the
// orientation from a heading, the quaternion's renormalisation, creating,
// seating and listing cars, and the game-start reset.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "camera/replays.h"
#include "car/car_testing.h"
#include "car/cardraw.h"
#include "car/ground.h"
#include "car/skids.h"
#include "core/bytes.h"
#include "mission/mscript.h"
#include "support/testing.h"
#include "traffic/police.h"
#include "traffic/traffic.h"

namespace {

using car_testing::CarTest;
using car_testing::SeatCar;
using car_testing::SeatedHeight;

// --- the record as bytes ------------------------------------------------------------

struct FieldCase {
  const char* name;
  // Counted from the start of `CarState`, so the table pins the memory layout and moving or
  // resizing a member fails here.
  int offset;
  int width;      // bytes
  int64_t value;  // what the field must read when its bytes hold `value`
  // The reader widens to 64 bits, so signedness survives the comparison: a byte of 0xFE reads as
  // 254 from an unsigned field and would read as -2 from a signed one.
  std::function<int64_t(const CarState&)> read;
};

// Each field gets a value of its own width; negative values show signed fields
// and values of 0x80 and more show unsigned ones.
TEST(CarRecord, EveryFieldReadsItsOwnBytes) {
  // All entries are written into one buffer before any is read, so their byte ranges must not
  // overlap. The last one, two bytes at 326, ends exactly at the record's 328.
  const std::vector<FieldCase> fields = {
      {"slot", 0, 1, 200, [](const CarState& c) { return c.slot; }},
      {"modelSlot", 2, 1, 0x8B, [](const CarState& c) { return c.modelSlot; }},
      {"controlled", 3, 1, 0x91, [](const CarState& c) { return c.controlled; }},
      {"matrix[0]", 4, 2, -4096, [](const CarState& c) { return c.matrix.m[0]; }},
      {"matrix[8]", 20, 2, 1234, [](const CarState& c) { return c.matrix.m[8]; }},
      {"position.x", 24, 4, -70000, [](const CarState& c) { return c.position[0]; }},
      {"position.z", 32, 4, 123456, [](const CarState& c) { return c.position[2]; }},
      {"bodyPosition.x", 36, 4, -1120000, [](const CarState& c) { return c.bodyPosition[0]; }},
      {"bodyPosition.z", 44, 4, 1975296, [](const CarState& c) { return c.bodyPosition[2]; }},
      {"orientation.x", 48, 4, -11, [](const CarState& c) { return c.orientation[0]; }},
      {"orientation.w", 60, 4, 4096, [](const CarState& c) { return c.orientation[3]; }},
      {"velocity.x", 64, 4, -500000, [](const CarState& c) { return c.velocity[0]; }},
      {"velocity.z", 72, 4, 700001, [](const CarState& c) { return c.velocity[2]; }},
      {"angularVelocity.x", 76, 4, -0x1000000, [](const CarState& c) { return c.angularVelocity[0]; }},
      {"angularVelocity.z", 84, 4, 0x0FFFFFF, [](const CarState& c) { return c.angularVelocity[2]; }},
      {"pendingForce.y", 92, 4, -10922, [](const CarState& c) { return c.pendingForce[1]; }},
      {"pendingTorque.x", 104, 4, -77, [](const CarState& c) { return c.pendingTorque[0]; }},
      {"pendingTorque.z", 112, 4, 78, [](const CarState& c) { return c.pendingTorque[2]; }},
      {"wheels[0].suspension", 120, 1, 60, [](const CarState& c) { return c.wheels[0].suspension; }},
      {"wheels[0].locked", 121, 1, 1, [](const CarState& c) { return c.wheels[0].locked; }},
      {"wheels[0].bumpy", 122, 1, 0xFE, [](const CarState& c) { return c.wheels[0].bumpy; }},
      {"wheels[3].suspension", 132, 1, 0x9C, [](const CarState& c) { return c.wheels[3].suspension; }},
      {"groundPoints[0].x", 136, 4, -3, [](const CarState& c) { return c.groundPoints[0].x; }},
      {"groundPoints[3].z", 192, 4, -99999, [](const CarState& c) { return c.groundPoints[3].z; }},
      {"worldPos.x", 200, 4, -5000, [](const CarState& c) { return c.worldPos[0]; }},
      {"worldPos.z", 208, 4, 5001, [](const CarState& c) { return c.worldPos[2]; }},
      {"tickVelocity.x", 216, 4, -122, [](const CarState& c) { return c.tickVelocity[0]; }},
      {"tickVelocity.z", 224, 4, 171, [](const CarState& c) { return c.tickVelocity[2]; }},
      {"pitch", 232, 2, -1, [](const CarState& c) { return c.pitch; }},
      {"yaw", 234, 2, 4095, [](const CarState& c) { return c.yaw; }},
      {"roll", 236, 2, -2048, [](const CarState& c) { return c.roll; }},
      {"wheelsOnGround", 240, 4, 3, [](const CarState& c) { return c.wheelsOnGround; }},
      {"pointsInWater", 244, 4, 2, [](const CarState& c) { return c.pointsInWater; }},
      {"driveTorque", 248, 4, -7000, [](const CarState& c) { return c.driveTorque; }},
      {"steering", 252, 4, -511, [](const CarState& c) { return c.steering; }},
      {"heading", 256, 4, 3073, [](const CarState& c) { return c.heading; }},
      {"handbrake", 260, 4, 1, [](const CarState& c) { return c.handbrake; }},
      {"burnout", 264, 4, -9, [](const CarState& c) { return c.burnout; }},
      {"forwardSpeed", 268, 4, -0x12c000, [](const CarState& c) { return c.forwardSpeed; }},
      {"speedEstimate", 272, 4, 321, [](const CarState& c) { return c.speedEstimate; }},
      {"frontSlip", 276, 4, 15001, [](const CarState& c) { return c.frontSlip; }},
      {"rearSlip", 280, 4, 15002, [](const CarState& c) { return c.rearSlip; }},
      {"damage[0]", 284, 4, 4095, [](const CarState& c) { return c.damage[0]; }},
      {"damage[5]", 304, 4, 17, [](const CarState& c) { return c.damage[5]; }},
      {"damageSpare", 308, 4, -18, [](const CarState& c) { return c.damageSpare; }},
      {"damageTotal", 312, 4, 24570, [](const CarState& c) { return c.damageTotal; }},
      {"fullSimulation", 316, 2, -2, [](const CarState& c) { return c.fullSimulation; }},
      {"policeBoost", 318, 1, 0x81, [](const CarState& c) { return c.policeBoost; }},
      {"dentPending", 319, 1, 0x82, [](const CarState& c) { return c.dentPending; }},
      {"steerHold", 320, 1, -1, [](const CarState& c) { return c.steerHold; }},
      {"steerDirection", 321, 1, -1, [](const CarState& c) { return c.steerDirection; }},
      {"gear", 322, 1, 0x83, [](const CarState& c) { return c.gear; }},
      {"overRev", 323, 1, 0x84, [](const CarState& c) { return c.overRev; }},
      {"engineRevs", 324, 2, 0xC350, [](const CarState& c) { return c.engineRevs; }},
      {"engineLoad", 326, 2, -10000, [](const CarState& c) { return c.engineLoad; }},
  };
  uint8_t bytes[328] = {};
  // The cast keeps the two's complement bits of negative values, and the width picks the low
  // bytes: -4096 in two bytes is stored as 00 F0 and must come back as -4096.
  for (const FieldCase& f : fields) PutLittleEndian(bytes + f.offset, static_cast<uint32_t>(f.value), f.width);
  CarState car;
  // The copy below takes `sizeof car` bytes from the buffer, so a record of another size has to
  // stop the build rather than read past the array.
  static_assert(sizeof car == sizeof bytes);
  // Copying the bytes, rather than pointing a `CarState` at the array, avoids any trouble with
  // alignment or aliasing.
  std::memcpy(&car, bytes, sizeof car);
  for (const FieldCase& f : fields) EXPECT_EQ(f.read(car), f.value) << f.name << " at " << f.offset;
}

// --- orientation -----------------------------------------------------------------------

struct HeadingCase {
  // Headings count 4096 to the full turn, so 1024 is a quarter turn.
  int32_t heading;
  // Ordered x, y, z, w with 4096 standing for 1. A heading turns about the y axis alone, so x and
  // z stay 0.
  int32_t quaternion[4];
  // Three rows of three, also with 4096 for 1. Rounding can carry an entry slightly past that, as
  // the 4098 of the diagonal headings shows.
  int16_t matrix[9];
  int32_t headingBack;  // what the physics reads back from the matrix
};

// The quaternion takes sin and cos of heading / 2 from the fixed sine table,
// whose mirrored quarters make the diagonal headings' pair (2896, 2892); one
// Newton step then scales both by (6144 - (n >> 13)) / 4096 = 4100 / 4096.
TEST_F(CarTest, HeadingsGiveTheirQuaternionAndMatrix) {
  // For heading 1024 the step gives (4100 x 2896 + 2048) >> 12 = 2899 and (4100 x 2892 + 2048) >>
  // 12 = 2895. The matrix follows from these: m[0] is 4096 - ((2899 x 2899 + 1024) >> 11) = 4096 -
  // 4104 = -8, and m[2] is (2899 x 2895 + 1024) >> 11 = 4098. That small excess is why the heading
  // reads back as 1025.
  const HeadingCase cases[] = {
      {0, {0, 0, 0, 4096}, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}, 0},
      {2048, {0, 4096, 0, 0}, {-4096, 0, 0, 0, 4096, 0, 0, 0, -4096}, 2048},
      {1024, {0, 2899, 0, 2895}, {-8, 0, 4098, 0, 4096, 0, -4098, 0, -8}, 1025},
      {3072, {0, 2895, 0, -2899}, {4, 0, -4098, 0, 4096, 0, 4098, 0, 4}, 3073},
  };
  for (const HeadingCase& c : cases) {
    SCOPED_TRACE(c.heading);
    CarState car = {};
    car.heading = c.heading;
    car.velocity[0] = 1234;
    car.angularVelocity[2] = -99;
    car.worldPos[0] = 10;
    car.worldPos[1] = 20;
    car.worldPos[2] = -30;
    // With 1 as the second argument the body position is taken from `worldPos` before the pose is
    // published.
    SetCarOrientationFromHeading(&car, 1);
    for (int i = 0; i < 4; i++) EXPECT_EQ(car.orientation[i], c.quaternion[i]) << i;
    for (int i = 0; i < 9; i++) EXPECT_EQ(car.matrix.m[i], c.matrix[i]) << i;
    // The mask folds a negative angle into 0 to 4095: for heading 3072 the arc tangent is -1023,
    // which becomes 3073.
    EXPECT_EQ(ComputeAtan2(car.matrix.m[2], car.matrix.m[8]) & 0xfff, c.headingBack);
    // Body positions are in sixteenths of a world unit: 10 x 16 = 160, and -30 x 16 = -480 below.
    EXPECT_EQ(car.bodyPosition[0], 160);
    EXPECT_EQ(car.bodyPosition[2], -480);
    EXPECT_EQ(car.position[1], 20);
    EXPECT_EQ(car.velocity[0], 1234);  // the velocities stay
    EXPECT_EQ(car.angularVelocity[2], -99);
  }
}

TEST_F(CarTest, WithoutThePositionTheBodyStaysWhereItWas) {
  CarState car = {};
  // 100 whole units and 7 sixteenths. The odd part shows whether the body was rebuilt from a
  // whole-unit position, which would lose it.
  car.bodyPosition[0] = 1600 + 7;
  // A decoy: with 0 as the second argument this value must be ignored and then overwritten.
  car.worldPos[0] = 5000;
  car.heading = 0;
  SetCarOrientationFromHeading(&car, 0);
  EXPECT_EQ(car.bodyPosition[0], 1607);
  EXPECT_EQ(car.position[0], 100);
  EXPECT_EQ(car.worldPos[0], 100);  // republished from the body
}

struct RenormCase {
  int32_t in[4];
  int32_t out[4];
};

// n is the sum of the four squares. Below 1024 the quaternion is replaced by the identity;
// otherwise each component becomes (scale x component + 2048) >> 12 with scale = 6144 - (n >> 13).
// This is a single step towards unit length, so inputs far from it are not yet unit afterwards: 32
// only grows to 48.
TEST_F(CarTest, TheQuaternionTakesOneNewtonStepOrFallsBackToTheIdentity) {
  const RenormCase cases[] = {
      {{0, 0, 0, 31}, {0, 0, 0, 4096}},          // n = 961: lost, the identity
      {{5, -10, 20, 17}, {0, 0, 0, 4096}},       // n = 814
      {{0, 0, 0, 32}, {0, 0, 0, 48}},            // n = 1024: scale 6144, (6144 x 32 + 2048) >> 12 = 48
      {{16, -16, 16, 16}, {24, -24, 24, 24}},    // the same scale; -98304 + 2048 >> 12 = -24
      {{0, 0, 0, 4200}, {0, 0, 0, 4092}},        // n >> 13 = 2153: (3991 x 4200 + 2048) >> 12
      {{0, -4200, 0, 0}, {0, -4092, 0, 0}},      // rounds towards minus infinity
      {{0, 0, 0, 4092}, {0, 0, 0, 4096}},        // the next step: scale 4100, back to unit
      {{2048, 2048, 2048, 2048}, {2048, 2048, 2048, 2048}},  // unit already
  };
  for (const RenormCase& c : cases) {
    CarState car = {};
    // The call corrects the quaternion in place, so each case works on a copy and the results are
    // read from `q`.
    int32_t q[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    // Chosen for the shift by 4: -17 gives -2 and not -1, 33 gives 2, and 1600 gives exactly 100.
    int32_t body[3] = {-17, 33, 1600};
    SyncCarPoseFromBody(body, q, &car);
    for (int i = 0; i < 4; i++) EXPECT_EQ(q[i], c.out[i]) << c.in[0] << " " << c.in[3] << " component " << i;
    // The pose is published from the body: >> 4 rounds towards minus infinity.
    EXPECT_EQ(car.position[0], -2);
    EXPECT_EQ(car.position[1], 2);
    EXPECT_EQ(car.worldPos[2], 100);
  }
}

// A half turn about x: the doubled products with 1024 to round.
TEST_F(CarTest, TheMatrixIsTheQuaternionsRotation) {
  FixedMatrix m;
  const int32_t half_turn_x[4] = {4096, 0, 0, 0};
  // The y and z diagonals are 4096 - ((4096 x 4096 + 1024) >> 11) = 4096 - 8192 = -4096, while the
  // x diagonal has no y or z product to subtract and stays 4096.
  QuaternionToCarMatrix(half_turn_x, &m);
  const int16_t expected[9] = {4096, 0, 0, 0, -4096, 0, 0, 0, -4096};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m.m[i], expected[i]) << i;
  // A quarter turn about z, (0, 0, 2896, 2896): each doubled product is
  // (2896^2 + 1024) >> 11 = 4095.
  const int32_t quarter_z[4] = {0, 0, 2896, 2896};
  QuaternionToCarMatrix(quarter_z, &m);
  // The first two diagonals are 4096 - 4095 = 1 instead of 0, because 2896 is only a rounded 4096
  // / sqrt(2). The expected values keep that rounding error on purpose.
  const int16_t quarter[9] = {1, -4095, 0, 4095, 1, 0, 0, 0, 4096};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m.m[i], quarter[i]) << i;
}

// --- creating and placing cars ---------------------------------------------------------

TEST_F(CarTest, InitCarBodyMayTakeThePositionFromItsOwnRecord) {
  CarState& car = Cars[7];
  // A non-zero fill in every byte, so that anything the call fails to clear shows up in the
  // whole-record comparison at the end.
  std::memset(&car, 0xAB, sizeof car);
  car.position[0] = 1000;
  car.position[1] = -20;
  car.position[2] = 30;
  // Both globals start at values other than the ones the call must leave, 15 and 0.
  SinkSplashCount = 0;
  BumpySurfaceHit = 1;
  // The position argument points into the record being cleared, so it has to be read before the
  // clearing; otherwise the car would end up at the origin.
  ASSERT_EQ(InitCarBody(&car, car.position), &car);
  EXPECT_EQ(car.bodyPosition[0], 16000);
  EXPECT_EQ(car.bodyPosition[1], -320);
  EXPECT_EQ(car.bodyPosition[2], 480);
  EXPECT_EQ(car.position[0], 1000);
  EXPECT_EQ(car.worldPos[1], -20);
  EXPECT_EQ(car.orientation[3], 4096);
  EXPECT_EQ(car.matrix.m[0], 4096);
  EXPECT_EQ(car.matrix.m[4], 4096);
  EXPECT_EQ(car.matrix.m[8], 4096);
  EXPECT_EQ(car.pendingForce[1], -10922);
  EXPECT_EQ(SinkSplashCount, 15);
  EXPECT_EQ(BumpySurfaceHit, 0);
  // Everything else is cleared, the pads and reserved bytes too.
  CarState expected = {};
  // The positions were checked one by one above, so they are copied over. What remains in
  // `expected` is zero apart from the identity orientation, its matrix and the initial force.
  std::memcpy(expected.bodyPosition, car.bodyPosition, sizeof expected.bodyPosition);
  std::memcpy(expected.position, car.position, sizeof expected.position);
  std::memcpy(expected.worldPos, car.worldPos, sizeof expected.worldPos);
  expected.orientation[3] = 4096;
  expected.matrix = car.matrix;
  expected.pendingForce[1] = -10922;
  // Comparing raw bytes also catches a leftover 0xAB that no named field would reveal.
  EXPECT_EQ(std::memcmp(&car, &expected, sizeof car), 0);
}

TEST_F(CarTest, ACarIsSeatedOnItsWheelsOnGroundOutsideTheMap) {
  CarState& car = Cars[3];
  car.modelSlot = 0;
  car.worldPos[0] = -5000;
  // An arbitrary height that the seating must replace, while x and z stay as given.
  car.worldPos[1] = 777;
  car.worldPos[2] = 9000;
  CarAiState ai = {};
  PlaceCarOnGround(&car, &ai);
  EXPECT_EQ(car.worldPos[1], SeatedHeight());  // the ground is at 0 outside the map
  EXPECT_EQ(car.worldPos[0], -5000);
  for (const CarWheel& wheel : car.wheels) EXPECT_EQ(wheel.suspension, 16);
  EXPECT_EQ(ai.onGround, 1);
  PlaceCarOnGround(&car, nullptr);  // no traffic record: nothing else to note
  EXPECT_EQ(car.worldPos[1], SeatedHeight());
}

TEST_F(CarTest, TheListTakesEachCarOnceAndRefusesAFullList) {
  // Emptying the list first makes the next cars land at indices 0 and 1.
  ActiveCarCount = 0;
  // The flag is stored as 0 or 1: passing 7 leaves `controlled` at 1.
  EXPECT_EQ(AddCarToPhysicsList(&Cars[4], 7), &Cars[4]);
  EXPECT_EQ(Cars[4].controlled, 1);
  AddCarToPhysicsList(&Cars[5], 0);
  EXPECT_EQ(Cars[5].controlled, 0);
  ASSERT_EQ(ActiveCarCount, 2);
  EXPECT_EQ(ActiveCarList[0], &Cars[4]);
  EXPECT_EQ(ActiveCarList[1], &Cars[5]);
  // These CAR_SLOT_COUNT - 2 calls on top of the two entries fill the list exactly. Cars 4 and 5
  // go in a second time and count again: the list does not search for a car it already holds, so
  // adding each car once is up to the caller.
  for (int32_t s = 2; s < CAR_SLOT_COUNT; s++) AddCarToPhysicsList(&Cars[s], 0);
  ASSERT_EQ(ActiveCarCount, CAR_SLOT_COUNT);
  AddCarToPhysicsList(&Cars[0], 1);  // one too many: a caller added a car twice
  // The refused call leaves the count alone, so nothing is stored past the end of `ActiveCarList`.
  EXPECT_EQ(ActiveCarCount, CAR_SLOT_COUNT);
  std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  EXPECT_NE(std::string(log.begin(), log.end()).find("AddCarToPhysicsList: list full"), std::string::npos);
}

TEST_F(CarTest, TheRepairedCarStandsUprightAtRestUndamagedWhereItWas) {
  CarState& car = SeatCar(0, 4000, -2500, 700);
  car.velocity[0] = 99999;
  car.angularVelocity[1] = 5555;
  car.damage[2] = 3000;
  car.damageTotal = 3000;
  // The body is kept in sixteenths, so lifting the car by 50 units means 16 x 50 here and 50 in
  // `position`; the two must move together.
  car.bodyPosition[1] += 16 * 50;
  car.position[1] += 50;
  ResetCurrentCar();
  EXPECT_EQ(car.position[0], 4000);
  // The repair keeps the lifted height: it does not seat the car on the ground again.
  EXPECT_EQ(car.position[1], SeatedHeight() + 50);
  EXPECT_EQ(car.position[2], -2500);
  EXPECT_EQ(car.velocity[0], 0);
  EXPECT_EQ(car.angularVelocity[1], 0);
  EXPECT_EQ(car.damage[2], 0);
  EXPECT_EQ(car.damageTotal, 0);
  // The middle entry is the y axis' share of itself, so 4096 means no tilt in pitch or roll.
  EXPECT_EQ(car.matrix.m[4], 4096);
}

TEST_F(CarTest, DamageTotalsOfThePlayerAndOfTrafficCars) {
  Cars[0].damageTotal = 1234;
  EXPECT_EQ(UpdatePlayerDamageTotal(), 1234);
  EXPECT_EQ(PlayerDamageTotal, 1234);
  Cars[1].damageTotal = 11;
  Cars[65].damageTotal = 65;
  // Traffic index i is record i + 1, since record 0 is the player's: index 0 reads `Cars[1]` and
  // index 64 reads `Cars[65]`.
  EXPECT_EQ(GetTrafficCarDamage(0), 11);
  EXPECT_EQ(GetTrafficCarDamage(64), 65);
  // A traffic index from a script that names no car.
  EXPECT_EQ(GetTrafficCarDamage(-1), 0);
  // Both ends need the range check. Without it -1 would return the player's 1234 set above, and 65
  // would read the record after `Cars[65]`.
  EXPECT_EQ(GetTrafficCarDamage(65), 0);
}

// --- the game-start reset ------------------------------------------------------------

class ResetAllCarsTest : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    // The defaults are a fresh mission without playback; the tests of the two other paths set
    // their own flag before the reset.
    ReusePlayerPosition = 0;
    ChasePlayback = 0;
    for (int32_t s = 0; s < CAR_SLOT_COUNT; s++) {
      // Junk in every record, with slot and model numbers that are easy to recognise, makes it
      // visible which cars the reset touches.
      std::memset(&Cars[s], 0x5A, sizeof Cars[s]);
      Cars[s].slot = 99;
      Cars[s].modelSlot = 3;
    }
    // The start positions have set up the player's car.
    const int32_t at[3] = {6000, 333, -1500};
    // `InitCarBody` clears the whole record, so heading and damage have to be set after it. It
    // also leaves the orientation at the identity, which does not match heading 2048 until the
    // reset rebuilds it.
    InitCarBody(&Cars[0], at);
    Cars[0].heading = 2048;
    Cars[0].damage[1] = 40;
    // From here on each value differs from what the reset must leave, including single entries
    // deep inside the arrays.
    OverturnedTicks = 77;
    CruiseSpeed = 50;
    SteeringFeedback = -9;
    LeaderHitCooldown = 12;
    WaterPointCount = 3;
    ActiveCarCount = 5;
    StageOneRates[10].velocity[1] = 7;
    MidStepStates[65].orientation[0] = 8;
    LastWheelHeights[2] = 44;
  }
};

TEST_F(ResetAllCarsTest, TrafficSlotsAreClearedThePlayerAndLeaderKept) {
  // A copy taken before the reset, to compare the leader's record with afterwards.
  const CarState leader = Cars[65];
  ResetAllCars();
  for (int32_t s = 1; s <= 64; s++) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Cars[s].slot, 0);  // the traffic code numbers a car when it makes one
    EXPECT_EQ(Cars[s].modelSlot, 0);
    EXPECT_EQ(Cars[s].position[0], 0);
    // The same starting force that `InitCarBody` leaves, so a cleared traffic slot is an
    // initialised car and not just zeroed memory.
    EXPECT_EQ(Cars[s].pendingForce[1], -10922);
    EXPECT_EQ(Cars[s].damageTotal, 0);
  }
  // The one byte of the leader that changes, from 99 to its own index.
  EXPECT_EQ(Cars[65].slot, 65);
  // `slot` is byte 0 of the record, so the comparison starts at byte 1 and covers the remaining
  // 327.
  EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&Cars[65]) + 1, reinterpret_cast<const uint8_t*>(&leader) + 1,
                        sizeof leader - 1),
            0);
  const CarState& player = Cars[0];
  EXPECT_EQ(player.slot, 0);
  EXPECT_EQ(player.worldPos[0], 6000);
  EXPECT_EQ(player.worldPos[1], SeatedHeight());  // seated on the ground, at 0 outside the map
  // Seating must update the body position along with the world position, in sixteenths; otherwise
  // the next pose published from the body would undo it.
  EXPECT_EQ(player.bodyPosition[1], SeatedHeight() * 16);
  EXPECT_EQ(player.orientation[1], 4096);  // heading 2048
  // Damage that was there before the reset survives, so the player's record must not go through
  // `InitCarBody` again here.
  EXPECT_EQ(player.damage[1], 40);
  for (const CarWheel& wheel : player.wheels) EXPECT_EQ(wheel.suspension, 16);

  EXPECT_EQ(OverturnedTicks, 0);
  EXPECT_EQ(CruiseSpeed, 0);
  EXPECT_EQ(SteeringFeedback, 0);
  EXPECT_EQ(LeaderHitCooldown, 0);
  EXPECT_EQ(WaterPointCount, 0);
  EXPECT_EQ(ActiveCarCount, 0);
  EXPECT_EQ(LastWheelHeights[2], 0);
  EXPECT_EQ(StageOneRates[10].velocity[1], 0);
  EXPECT_EQ(MidStepStates[65].orientation[0], 0);
  EXPECT_EQ(TakeOffArmed, 1);
  EXPECT_EQ(TakeOffCountdown, 0);
  EXPECT_EQ(SinkSplashCount, 15);
  // The idle value of a skid track state is -1, so zeroing this array with the other counters
  // would be wrong.
  for (int32_t state : PlayerSkidTrackStates) EXPECT_EQ(state, -1);
}

TEST_F(ResetAllCarsTest, AContinuedMissionTakesBackItsFelonyRatingAndHeading) {
  ReusePlayerPosition = 1;
  // The mission start block holds the felony rating at byte 56 and the heading at byte 60, both
  // little-endian.
  PutLittleEndian(MStart.bytes + 56, 900);
  PutLittleEndian(MStart.bytes + 60, 1024);
  ResetAllCars();
  EXPECT_EQ(FelonyRating, 900);
  EXPECT_EQ(Cars[0].heading, 1024);
  // The saved heading must replace the 2048 from `SetUp` before the orientation is built: 1024
  // gives y = 2899, where 2048 would give 4096.
  EXPECT_EQ(Cars[0].orientation[1], 2899);
  EXPECT_EQ(Cars[0].worldPos[1], SeatedHeight());
}

TEST_F(ResetAllCarsTest, ChasePlaybackLeavesThePlayerWhereItsFilePutIt) {
  ChasePlayback = 1;
  ResetAllCars();
  // The height from `SetUp` stays, since the car is not seated during playback.
  EXPECT_EQ(Cars[0].worldPos[1], 333);
  // Still the identity although the heading is 2048: the orientation is not rebuilt from the
  // heading either.
  EXPECT_EQ(Cars[0].orientation[3], 4096);
  // Seating would have set 16; 0 is what `InitCarBody` left.
  EXPECT_EQ(Cars[0].wheels[0].suspension, 0);
}

}  // namespace
