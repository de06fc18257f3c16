// The ground queries on a kit city's surfaces: the cell-local point in every
// direction (at the corners, the centre and past the map's low edges), planes
// and their normals turned by the direction, each query's own rounding, edges
// and the first polygon, triangles, water, cobbles, the shadow's cached
// variant, and a car resting on a slope.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car/car_testing.h"
#include "car/cardraw.h"
#include "car/ground.h"
#include "datakit/cars.h"
#include "datakit/sine.h"
#include "frontend/config.h"
#include "world/city_fixture.h"
#include "world/models.h"

namespace {

using datakit::KitGroundPolygon;
using datakit::KitGroundSurface;
using datakit::SurfaceWord;

// 4 x 4 map cells in 2 x 2 regions: 8 x 8 road cells, all resident. Road cell
// (column c, row r) has its centre at x = 1500 c - 6000, z = 6000 - 1500 r.
constexpr int32_t kColumns = 8;
int32_t CentreX(int32_t column) { return 1500 * column - 6000; }
int32_t CentreZ(int32_t row) { return 6000 - 1500 * row; }

// Surface indices; the level model of the same index gives water and cobbles.
enum : uint16_t {
  kReadsU = 5,       // height = u
  kReadsV = 6,       // height = v
  kTilted = 7,       // A 0.25, N 0.875, B -0.5, D 0.3
  kFirstWins = 8,    // the cell's right half at 100 over the whole cell at 200
  kTriangle = 9,     // the half u + v <= 0 at 50
  kBumpyPlane = 10,  // flat at 0, cobbles
  kWater = 20,       // no record
  kBumpy = 21,       // no record
  kSlope = 22,       // rising 0.1 a unit along u
  kModels = 23,
};

KitGroundPolygon Quad(std::array<int32_t, 8> corners, float a, float n, float b, float d) {
  KitGroundPolygon p;
  p.corners = corners;
  p.a = a;
  p.n = n;
  p.b = b;
  p.d = d;
  return p;
}

constexpr std::array<int32_t, 8> kWholeCell = {-750, -750, -750, 750, 750, 750, 750, -750};

struct CellSurface {
  int32_t column, row;
  int32_t word;
};

// The surfaces by cell; every other cell has none.
std::vector<CellSurface> Cells() {
  std::vector<CellSurface> cells;
  for (int32_t d = 0; d < 4; d++) {
    cells.push_back({d, 4, SurfaceWord(0, kReadsU, 1024 * d)});
    cells.push_back({d, 5, SurfaceWord(0, kReadsV, 1024 * d)});
    cells.push_back({d, 3, SurfaceWord(-300, kTilted, 1024 * d)});
  }
  cells.push_back({4, 0, SurfaceWord(0, kReadsV, 0)});  // the map's high-z edge
  cells.push_back({0, 2, SurfaceWord(0, kFirstWins, 0)});
  cells.push_back({1, 2, SurfaceWord(0, kTriangle, 0)});
  cells.push_back({2, 2, SurfaceWord(0, kBumpyPlane, 0)});
  cells.push_back({0, 6, SurfaceWord(-100, kWater, 0)});
  cells.push_back({1, 6, SurfaceWord(0, kBumpy, 0)});
  cells.push_back({5, 6, SurfaceWord(0, kSlope, 0)});
  return cells;
}

datakit::LevelDescription SurfacesCity() {
  datakit::LevelDescription level = world_test::CityLevel(world_test::MapHeader(4, 4, 2));
  datakit::KitRoadMap roads = datakit::EmptyRoadMap(4, 4, 2, 0);
  for (const CellSurface& c : Cells()) roads.words[static_cast<size_t>(c.row * kColumns + c.column)] = c.word;
  level.roads = roads;
  const auto surface = [](uint16_t id, std::vector<KitGroundPolygon> polygons) {
    KitGroundSurface s;
    s.id = id;
    s.polygons = std::move(polygons);
    return s;
  };
  KitGroundPolygon triangle = Quad({-750, -750, -750, 750, 750, -750, 0, 0}, 0, 1, 0, -50);
  triangle.corner_count = 3;
  level.ground_surfaces = {
      surface(kReadsU, {Quad(kWholeCell, 1, 0, 0, 0)}),
      surface(kReadsV, {Quad(kWholeCell, 0, 0, 1, 0)}),
      surface(kTilted, {Quad(kWholeCell, 0.25f, 0.875f, -0.5f, 0.3f)}),
      surface(kFirstWins, {Quad({0, -750, 0, 750, 750, 750, 750, -750}, 0, 1, 0, -100),
                           Quad(kWholeCell, 0, 1, 0, -200)}),
      surface(kTriangle, {triangle}),
      surface(kBumpyPlane, {Quad(kWholeCell, 0, 1, 0, 0)}),
      surface(kSlope, {Quad(kWholeCell, 0.1f, std::sqrt(0.99f), 0, 0)}),
  };
  // The wheel models first (indices 0..3), then plain boxes.
  level.named_models = datakit::WheelModels(0);
  for (int32_t i = static_cast<int32_t>(level.named_models.size()); i < kModels; i++) {
    datakit::KitModel model;
    model.name = "GROUND" + std::to_string(i);
    model.model = datakit::AxisBoxModel({-10, -10, -10}, {10, 10, 10});
    if (i == kWater) model.model.shapeFlags = MODEL_WATER;
    if (i == kBumpy || i == kBumpyPlane) model.model.kindFlags = MODEL_BUMPY;
    level.named_models.push_back(model);
  }
  return level;
}

class GroundSurfaces : public world_test::CityTest {
 protected:
  void SetUp() override {
    CityTest::SetUp();
    ASSERT_TRUE(datakit::WriteSineTable("FSIN.DAT"));
    ASSERT_EQ(LoadSineTable(), SINE_FILE_SIZE);
    ASSERT_TRUE(LoadCity(SurfacesCity()));
    ASSERT_EQ(RoadHalfWidth, 6000);
    for (int32_t r = 0; r < 4; r++) ASSERT_EQ(Resident(r), 1);
    ASSERT_GE(ModelCount, static_cast<int32_t>(kModels));
    PlayerCarType = 0;
    SetPlayerCarCosmetics();
  }
  static int32_t Height(int32_t x, int32_t z) {
    const int32_t p[3] = {x, 0, z};
    return GetGroundHeightInt(p);
  }
  // The contact under a point y units above height `above`.
  static int32_t Contact(int32_t x, int32_t y, int32_t z, int32_t normal[3], int32_t contact[3]) {
    const int32_t p[3] = {x, y, z};
    return GetGroundContact(p, normal, contact);
  }
};

// The offset from the cell's centre, (dx, dz), read in the record's frame:
// direction 0 (dx, dz), 1024 (-dz, dx), 2048 (-dx, -dz), 3072 (dz, -dx).
TEST_F(GroundSurfaces, TheCellLocalPointTurnsWithTheCellsDirection) {
  const int32_t offsets[][2] = {{0, 0}, {749, 0}, {0, 749}, {-750, 0}, {0, -749}, {749, 749}, {-750, -749}, {300, -120}};
  for (int32_t d = 0; d < 4; d++) {
    for (const auto& o : offsets) {
      const int32_t dx = o[0], dz = o[1];
      SCOPED_TRACE(testing::Message() << "direction " << 1024 * d << " offset " << dx << ", " << dz);
      const int32_t u[4] = {dx, -dz, -dx, dz};
      const int32_t v[4] = {dz, dx, -dz, -dx};
      EXPECT_EQ(Height(CentreX(d) + dx, CentreZ(4) + dz), u[d]);
      EXPECT_EQ(Height(CentreX(d) + dx, CentreZ(5) + dz), v[d]);
    }
  }
  // Points up to 1499 units past the low-x or high-z edge still fall in the
  // first column or row, and their negative remainder is negated: they read
  // the cell mirrored.
  EXPECT_EQ(Height(CentreX(0) - 1000, CentreZ(4)), -500);  // x + 6750 = -250: lx 250
  EXPECT_EQ(Height(CentreX(0) - 2249, CentreZ(4)), 749);   // -1499: lx 1499
  EXPECT_EQ(Height(CentreX(0) - 2250, CentreZ(4)), 0);     // -1500: off the map
  EXPECT_EQ(Height(CentreX(4), CentreZ(0) + 1000), 500);   // 6750 - z = -250: lz 250, v = 500
  EXPECT_EQ(Height(CentreX(4), CentreZ(0) + 2250), 0);
  // A cell of the map without a surface, and points off it.
  EXPECT_EQ(Height(CentreX(7), CentreZ(7)), 0);
  EXPECT_EQ(Height(100000, 0), 0);
}

// The normal is 4096 (A, N, B) with x and z turned: direction 0 (-A, -B),
// 1024 (B, -A), 2048 (A, B), 3072 (-B, A). The plane term is 0.3 below the
// stored height at the centre: the height query truncates it before taking
// the stored height off (0 + 300), the contact after (trunc(299.7)).
TEST_F(GroundSurfaces, PlanesGiveTheirNormalTurnedAndEachQueryItsOwnRounding) {
  const int32_t normals[4][3] = {{-1024, 3584, 2048}, {-2048, 3584, -1024}, {1024, 3584, -2048}, {2048, 3584, 1024}};
  for (int32_t d = 0; d < 4; d++) {
    SCOPED_TRACE(1024 * d);
    int32_t normal[3], contact[3];
    EXPECT_EQ(Contact(CentreX(d), 1000, CentreZ(3), normal, contact), GROUND_GRIP_FULL);
    for (int i = 0; i < 3; i++) EXPECT_EQ(normal[i], normals[d][i]) << i;
    EXPECT_EQ(contact[1], 299);
    EXPECT_EQ(contact[0], CentreX(d));
    EXPECT_EQ(contact[2], CentreZ(3));
    EXPECT_EQ(Height(CentreX(d), CentreZ(3)), 300);
    const float point[3] = {static_cast<float>(CentreX(d)), 0.0f, static_cast<float>(CentreZ(3))};
    EXPECT_EQ(GetGroundHeight(point), 300);
  }
  // Off the centre, 0.25 u - 0.5 v - 0.3 in the record's frame: at (u, v) =
  // (100, -200) (direction 0) it is 124.7.
  int32_t normal[3], contact[3];
  Contact(CentreX(0) + 100, 0, CentreZ(3) - 200, normal, contact);
  EXPECT_EQ(contact[1], 424);
  EXPECT_EQ(Height(CentreX(0) + 100, CentreZ(3) - 200), 424);
  // At (-100, 200) it is -125.3: the height truncates towards zero first.
  Contact(CentreX(0) - 100, 0, CentreZ(3) + 200, normal, contact);
  EXPECT_EQ(contact[1], 174);  // trunc(174.7)
  EXPECT_EQ(Height(CentreX(0) - 100, CentreZ(3) + 200), 175);  // -125 + 300
}

TEST_F(GroundSurfaces, AnEdgeCountsAsInsideAndTheFirstPolygonWins) {
  const int32_t x = CentreX(0), z = CentreZ(2);
  EXPECT_EQ(Height(x, z), 100);       // u = 0: on the first polygon's edge
  EXPECT_EQ(Height(x + 749, z), 100);
  EXPECT_EQ(Height(x - 1, z), 200);   // only the second holds it
  // The triangle holds u + v <= 0; elsewhere the cell is flat at its height.
  const int32_t tx = CentreX(1);
  EXPECT_EQ(Height(tx, z), 50);
  EXPECT_EQ(Height(tx - 300, z + 300), 50);
  EXPECT_EQ(Height(tx - 300, z + 301), 0);
  EXPECT_EQ(Height(tx + 700, z - 749), 50);
  int32_t normal[3], contact[3];
  EXPECT_EQ(Contact(tx + 400, 0, z, normal, contact), GROUND_GRIP_FULL);
  EXPECT_EQ(contact[1], 0);
  EXPECT_EQ(normal[1], 4096);
}

// Water bobs 200 under its stored height with the wave, for points less than
// 20 above the surface; higher points stand on it.
TEST_F(GroundSurfaces, WaterTakesThePointsJustAboveIt) {
  const int32_t x = CentreX(0), z = CentreZ(6);
  WaterWavePhase = 1024;  // the wave at its top: 30
  WaterPointCount = 0;
  int32_t normal[3], contact[3];
  EXPECT_EQ(Contact(x, 119, z, normal, contact), GROUND_GRIP_HALF);
  EXPECT_EQ(contact[1], 100 - 230);
  EXPECT_EQ(WaterPointCount, 1);
  EXPECT_EQ(Contact(x, 120, z, normal, contact), GROUND_GRIP_FULL);
  EXPECT_EQ(contact[1], 100);
  EXPECT_EQ(WaterPointCount, 1);
  WaterWavePhase = 3072;  // the trough: -30
  EXPECT_EQ(Contact(x, -5000, z, normal, contact), GROUND_GRIP_HALF);
  EXPECT_EQ(contact[1], 100 - 170);
  EXPECT_EQ(WaterPointCount, 2);
  EXPECT_EQ(normal[1], 4096);
  EXPECT_EQ(Height(x, z), 100);  // the height query knows no water
}

// Cobbles raise or lower the contact by the fixed sine of 2 (x + z) >> 9,
// at most 8 units; with a record by 2 (u + v), and the query notes the hit.
TEST_F(GroundSurfaces, CobblesShakeEachWheelByItsOwnBump) {
  int32_t normal[3], contact[3];
  const int32_t x = CentreX(1), z = CentreZ(6);
  std::vector<int32_t> bumps;
  for (int32_t dx : {0, 165, -165, 300}) {
    BumpySurfaceHit = 1;
    EXPECT_EQ(Contact(x + dx, 0, z + 330, normal, contact), GROUND_GRIP_HALF);
    EXPECT_EQ(contact[1], FixedSineTable[((x + dx + z + 330) * 2) & 0xfff] >> 9);
    EXPECT_EQ(BumpySurfaceHit, 0);  // a record-less surface does not count as a hit
    EXPECT_LE(std::abs(contact[1]), 8);
    bumps.push_back(contact[1]);
  }
  EXPECT_NE(bumps[0], bumps[1]);
  const int32_t px = CentreX(2), pz = CentreZ(2);
  EXPECT_EQ(Contact(px + 40, 0, pz + 10, normal, contact), GROUND_GRIP_HALF);
  EXPECT_EQ(BumpySurfaceHit, 1);
  EXPECT_EQ(contact[1], FixedSineTable[((40 + 10) * 2) & 0xfff] >> 9);
  EXPECT_EQ(Height(px + 40, pz + 10), 0);
}

// The shadow's cached query walks a grid across cells without a stored
// height, planes turned four ways and cells without a surface: it gives the
// untruncated height of the same plane.
TEST_F(GroundSurfaces, TheCachedHeightFollowsTheUncachedOneAcrossCells) {
  ResetGroundHeightCache();
  int32_t points = 0;
  for (int32_t z = CentreZ(5) - 740; z <= CentreZ(3) + 740; z += 37) {
    for (int32_t x = CentreX(0) - 740; x <= CentreX(5) + 740; x += 41) {
      const float p[3] = {static_cast<float>(x), 0.0f, static_cast<float>(z)};
      const float cached = GetGroundHeightCached(p);
      const int32_t uncached = GetGroundHeight(p);
      ASSERT_LT(std::fabs(cached - static_cast<float>(uncached)), 1.0f) << x << ", " << z;
      points++;
    }
  }
  EXPECT_GT(points, 1000);
  // The tilted plane untruncated: 300 - 0.3 at a cell centre.
  ResetGroundHeightCache();
  const float centre[3] = {static_cast<float>(CentreX(2)), 0.0f, static_cast<float>(CentreZ(3))};
  EXPECT_FLOAT_EQ(GetGroundHeightCached(centre), 299.7f);
}

// On a slope that falls across its heading the tyres hold the car but for a
// slow creep downhill (their grip grows with the sideways speed), and it leans
// with the ground.
TEST_F(GroundSurfaces, ACarOnASlopeLeansWithItAndCreepsDownhill) {
  ResetAllCars();
  CarState& car = car_testing::SeatCar(0, CentreX(5), CentreZ(6), 0);
  EXPECT_EQ(car.worldPos[1], car_testing::SeatedHeight());  // the slope's height at the centre: 0
  car_testing::DriveTicks(0, 300);
  EXPECT_EQ(car.wheelsOnGround, 4);
  EXPECT_LT(car.velocity[0], 0);  // the slope rises towards +x
  EXPECT_GT(car.velocity[0], -8192);  // under a unit a tick
  EXPECT_LT(car.position[0], CentreX(5));
  EXPECT_GT(car.position[0], CentreX(5) - 200);
  EXPECT_NEAR(car.position[2], CentreZ(6), 20);  // it does not roll along its heading
  // Lower on the slope, lower in y.
  EXPECT_LT(car.position[1], car_testing::SeatedHeight());
  // The car's up axis (matrix column 1) leans like the ground's normal
  // (-0.1, 0.995, 0).
  EXPECT_NEAR(car.matrix.m[1], -410, 60);
  EXPECT_NEAR(car.matrix.m[4], 4075, 20);
  EXPECT_NEAR(car.matrix.m[7], 0, 40);
}

// The player's car below the surface of a water cell loses its drive and
// half its speed every tick; its splashes spent, it has sunk. The splashes
// are only looks: without smoke the count runs down all the same.
TEST_F(GroundSurfaces, ThePlayersCarBelowAWaterSurfaceSinksAfterFifteenTicks) {
  const int32_t kept_smoke = SmokeEnabled;
  for (int32_t smoke : {1, 0}) {
    SCOPED_TRACE(smoke);
    SmokeEnabled = smoke;
    ResetAllCars();
    CarSinking = 0;
    SinkSplashCount = 15;
    CarState& car = car_testing::SeatCar(0, CentreX(0), CentreZ(6), 0);
    car.driveTorque = 3000;
    car.velocity[0] = 4000;
    car.velocity[1] = -801;
    // The surface word puts the water at 100: a car there is not in it.
    car.worldPos[1] = 100;
    CheckPlayerCarSinking();
    EXPECT_EQ(car.driveTorque, 3000);
    EXPECT_EQ(SinkSplashCount, 15);
    car.worldPos[1] = 99;
    for (int32_t tick = 1; tick <= 15; tick++) {
      CheckPlayerCarSinking();
      EXPECT_EQ(SinkSplashCount, 15 - tick);
      EXPECT_EQ(CarSinking, tick == 15 ? 1 : 0) << tick;
      if (tick == 1) {
        EXPECT_EQ(car.driveTorque, -7000);
        EXPECT_EQ(car.velocity[0], 2000);
        EXPECT_EQ(car.velocity[1], -400);
      }
    }
    // Still in the water once sunk: held there.
    car.driveTorque = 0;
    CheckPlayerCarSinking();
    EXPECT_EQ(car.driveTorque, -7000);
    EXPECT_EQ(CarSinking, 1);
    // On dry ground nothing happens, however low.
    CarSinking = 0;
    SinkSplashCount = 15;
    car.worldPos[0] = CentreX(1);
    car.worldPos[1] = -5000;
    car.driveTorque = 3000;
    CheckPlayerCarSinking();
    EXPECT_EQ(SinkSplashCount, 15);
    EXPECT_EQ(car.driveTorque, 3000);
  }
  SmokeEnabled = kept_smoke;
  CarSinking = 0;
  SinkSplashCount = 15;
}

}  // namespace
