// Car models, cosmetics and dents: the .COS and .DEN readers against the data
// kit's files, the model slots and their level-data boxes, the dent weights of
// one and two zones, the rebuilt planes, the dent queue and the mesh reuse of
// traffic cars; and the built-in player car tables against the kit's cars.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "car/carmodels.h"
#include "car/cars.h"
#include "core/fastmaths.h"
#include "datakit/cars.h"
#include "shell/gamestart.h"
#include "traffic/traffic.h"
#include "world/level_fixture.h"
#include "world/models.h"

namespace {

using world_test::Boxes;

// A box of eight vertices, and its damaged shape: every vertex moved by
// (4096, -8192, 0), so that a vertex of weight w moves by (w, -2w, 0).
constexpr std::array<float, 3> kBoxMin = {-100, -50, -200}, kBoxMax = {100, 50, 200};
datakit::PackedModel CleanBox() { return datakit::AxisBoxModel(kBoxMin, kBoxMax); }
datakit::PackedModel DamagedBox() {
  datakit::PackedModel m = CleanBox();
  for (auto& v : m.vertices) {
    v[0] += 4096.0f;
    v[1] -= 8192.0f;
  }
  return m;
}

// A model of `vertices` vertices (a fan of triangles) and `polygons` polygons.
datakit::PackedModel ModelOfSize(int vertices, int polygons) {
  datakit::PackedModel m;
  for (int i = 0; i < vertices; i++) m.vertices.push_back({static_cast<float>(i), static_cast<float>(i % 7), 10.0f});
  for (int p = 0; p < polygons; p++) {
    datakit::PackedPolygon t;
    t.type = 0;
    t.vertices = {0, static_cast<uint16_t>(1 + p % (vertices - 2)), static_cast<uint16_t>(2 + p % (vertices - 2)), 0};
    m.polygons.push_back(t);
  }
  m.radius = m.flatRadius = static_cast<float>(vertices);
  return m;
}

datakit::KitModel Named(const std::string& name, datakit::PackedModel model) { return {name, std::move(model)}; }

class CarModels : public world_test::LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    SetFpuTruncateMode();
    PlayerCarType = 0;
    USEBADGUYMODEL = 0;
    std::memset(CarAiStates, 0, sizeof CarAiStates);
    std::memset(Cars, 0, sizeof Cars);
  }
  void TearDown() override {
    ClearDentingState();
    RestoreFpuMode();
    LevelTest::TearDown();
  }
  // Loads a level of these models and sets up the car models from it.
  void LoadCars(std::vector<datakit::KitModel> models) {
    datakit::LevelDescription level;
    level.named_models = std::move(models);
    world_test::WriteLevel(level);
    ASSERT_EQ(LoadLevel(), 1);
    Boxes().clear();
    InitCarModels();
  }
  // The player's box and civilian 1's (model slots 2 and 3), nothing else.
  void LoadBoxCars() {
    LoadCars({Named("PLAYERCAR1CLEAN", CleanBox()), Named("PLAYERCAR1DAM", DamagedBox()),
              Named("CIVCAR1CLEAN", CleanBox()), Named("CIVCAR1DAM", DamagedBox()),
              Named("CIVCAR1LOW", CleanBox())});
  }
  static void SetZone(int32_t slot, int32_t zone, std::vector<uint8_t> vertices) {
    std::memset(DentZoneVertices[slot][zone], DENT_LIST_END, DENT_LIST_SIZE);
    if (!vertices.empty()) std::memcpy(DentZoneVertices[slot][zone], vertices.data(), vertices.size());
  }
};

// --- the dents ---------------------------------------------------------------------------------

struct DentCase {
  const char* name;
  std::array<int32_t, 6> damage;
  std::array<int32_t, 8> weight;  // each box vertex's
  int32_t dentLevel;
};

// Zone 0 lists vertices 0 and 1, zone 5 vertices 1 and 2, zone 3 vertex 7
// and 200 (past the box's eight: skipped). A vertex of one zone takes its
// damage; of two, their average, whichever of them comes first.
const DentCase kDentCases[] = {
    {"undamaged", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 50},
    {"one zone", {1000, 0, 0, 0, 0, 0}, {1000, 500, 0, 0, 0, 0, 0, 0}, 50 - (1000 >> 6)},
    {"two zones", {1000, 0, 0, 0, 0, 3000}, {1000, 2000, 3000, 0, 0, 0, 0, 0}, 50 - (3000 >> 6)},
    {"the first zone undamaged", {0, 0, 0, 0, 0, 3000}, {0, 1500, 3000, 0, 0, 0, 0, 0}, 50 - (3000 >> 6)},
    {"the second zone undamaged", {3000, 0, 0, 0, 0, 0}, {3000, 1500, 0, 0, 0, 0, 0, 0}, 50 - (3000 >> 6)},
    // 4095 of 4096: all but a 4096th of the way to the damaged shape.
    {"full damage", {4095, 0, 0, 0, 0, 4095}, {4095, 4095, 4095, 0, 0, 0, 0, 0}, 0},
    {"an index past the model", {0, 0, 0, 2000, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 2000}, 50 - (2000 >> 6)},
    // Zones without vertices still set the dent level.
    {"a zone without vertices", {0, 0, 0, 0, 640, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 40},
};

TEST_F(CarModels, AZoneMovesItsVerticesByItsDamageAndTwoZonesTakeTheirAverage) {
  LoadBoxCars();
  ASSERT_NE(CleanCarModels[0], nullptr);
  for (int32_t z = 0; z < CAR_DAMAGE_ZONES; z++) SetZone(0, z, {});
  SetZone(0, 0, {0, 1});
  SetZone(0, 5, {1, 2});
  SetZone(0, 3, {7, 200});
  const FloatVector* clean = ModelVertexList(CleanCarModels[0]);
  for (const DentCase& c : kDentCases) {
    SCOPED_TRACE(c.name);
    for (int32_t z = 0; z < 6; z++) Cars[0].damage[z] = c.damage[z];
    ApplyCarDents(-1);
    const CarMesh& mesh = CarMeshes[0];
    for (int v = 0; v < 8; v++) {
      const float w = static_cast<float>(c.weight[static_cast<size_t>(v)]);
      EXPECT_EQ(mesh.vertices[v].x, clean[v].x + w) << v;
      EXPECT_EQ(mesh.vertices[v].y, clean[v].y - 2 * w) << v;
      EXPECT_EQ(mesh.vertices[v].z, clean[v].z) << v;
    }
    EXPECT_EQ(mesh.dentLevel, c.dentLevel);
  }
}

// Each plane goes through its polygon's first three corners, unit length,
// its normal into the body: undented, the model's own planes again.
TEST_F(CarModels, APlaneIsRebuiltThroughItsPolygonsFirstThreeCorners) {
  LoadBoxCars();
  const Model* model = CleanCarModels[0];
  ASSERT_NE(model, nullptr);
  for (int32_t z = 0; z < CAR_DAMAGE_ZONES; z++) SetZone(0, z, {});
  SetZone(0, 1, {0, 3, 5});
  const ModelPlane* own = ModelPlaneList(model);
  for (int32_t damage : {0, 10}) {
    SCOPED_TRACE(damage);
    Cars[0].damage[1] = damage;
    ApplyCarDents(-1);
    const CarMesh& mesh = CarMeshes[0];
    const uint8_t* record = ModelPolygonList(model);
    for (int32_t i = 0; i < model->polygonCount; i++) {
      const PolyRecord* p = reinterpret_cast<const PolyRecord*>(record);
      const ModelPlane& plane = mesh.planes[i];
      EXPECT_NEAR(plane.nx * plane.nx + plane.ny * plane.ny + plane.nz * plane.nz, 1.0f, 1e-5f) << i;
      for (int c = 0; c < 3; c++) {
        const FloatVector& v = mesh.vertices[p->vertex[c]];
        EXPECT_NEAR(plane.nx * v.x + plane.ny * v.y + plane.nz * v.z, plane.distance, 1e-2f) << i << " corner " << c;
      }
      if (damage == 0) {
        EXPECT_NEAR(plane.nx, own[i].nx, 1e-6f) << i;
        EXPECT_NEAR(plane.ny, own[i].ny, 1e-6f) << i;
        EXPECT_NEAR(plane.nz, own[i].nz, 1e-6f) << i;
        EXPECT_NEAR(plane.distance, own[i].distance, 1e-3f) << i;
      } else {
        EXPECT_GT(plane.nx * own[i].nx + plane.ny * own[i].ny + plane.nz * own[i].nz, 0.0f) << i;
      }
      record += PolyRecordSizes[p->type];
    }
  }
}

TEST_F(CarModels, ACarIsQueuedOnceAndTheQueueEmptiesThroughItsDents) {
  LoadBoxCars();
  QueueCarDents(4);
  QueueCarDents(-1);
  QueueCarDents(4);
  QueueCarDents(-1);
  QueueCarDents(CAR_AI_STATE_COUNT);  // no such car
  const int32_t* entries = nullptr;
  ASSERT_EQ(GetDentQueue(&entries), 2);
  EXPECT_EQ(entries[0], 4);
  EXPECT_EQ(entries[1], -1);
  Cars[0].damage[0] = 4095;
  ProcessDentQueue();
  EXPECT_EQ(GetDentQueue(&entries), 0);
  EXPECT_EQ(CarMeshes[0].dentLevel, 0);
}

// A traffic car given the same civilian model again keeps its mesh unless it
// was dented since; the player's car is always filled afresh.
TEST_F(CarModels, ATrafficCarKeepsItsMeshForTheSameModelUntilItIsDented) {
  LoadBoxCars();
  CarAiStates[5].modelSlot = 3;
  ResetCarDents(5);
  CarMesh& mesh = CarMeshes[6];
  const FloatVector* clean = ModelVertexList(CleanCarModels[3]);
  EXPECT_EQ(mesh.vertices[0].x, clean[0].x);
  EXPECT_EQ(std::memcmp(mesh.polygons, ModelPolygonList(CleanCarModels[3]), CarPolygonDataSizes[3]), 0);
  mesh.vertices[0].x = 12345.0f;  // what a copy would overwrite
  ResetCarDents(5);
  EXPECT_EQ(mesh.vertices[0].x, 12345.0f);

  for (int32_t z = 0; z < CAR_DAMAGE_ZONES; z++) SetZone(3, z, {});
  SetZone(3, 0, {0});
  Cars[6].damage[0] = 2000;
  ApplyCarDents(5);
  EXPECT_EQ(mesh.vertices[0].x, clean[0].x + 2000.0f);
  EXPECT_LT(mesh.dentLevel, 50);
  ResetCarDents(5);
  EXPECT_EQ(mesh.vertices[0].x, clean[0].x);
  EXPECT_EQ(mesh.dentLevel, 50);

  // Another model fills it at once.
  mesh.vertices[0].x = 12345.0f;
  CarAiStates[5].modelSlot = 2;
  ResetCarDents(5);
  EXPECT_EQ(mesh.vertices[0].x, clean[0].x);

  CarMeshes[0].vertices[0].x = 12345.0f;
  ResetCarDents(-1);
  EXPECT_EQ(CarMeshes[0].vertices[0].x, ModelVertexList(CleanCarModels[0])[0].x);
}

// A car whose model is missing (or whose slot is none of the twelve) is
// neither filled nor dented.
TEST_F(CarModels, ACarWithoutAModelIsLeftAlone) {
  LoadBoxCars();
  ASSERT_EQ(CleanCarModels[4], nullptr);
  CarAiStates[7].modelSlot = 4;
  CarAiStates[8].modelSlot = CAR_MODEL_SLOT_COUNT;
  for (int32_t d : {7, 8}) {
    SCOPED_TRACE(d);
    CarMesh& mesh = CarMeshes[d + 1];
    mesh.vertices[0].x = 777.0f;
    Cars[d + 1].damage[0] = 4000;
    ResetCarDents(d);
    QueueCarDents(d);
    ProcessDentQueue();
    EXPECT_EQ(mesh.vertices[0].x, 777.0f);
    EXPECT_EQ(mesh.dentLevel, 50);
  }
  EXPECT_EQ(GetDentModelSlot(8), -1);
  EXPECT_EQ(GetDentModelSlot(-2), -1);
  EXPECT_EQ(GetDentModelSlot(-1), 0);
}

// --- the model slots ------------------------------------------------------------------------------

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const world_test::Box& b : Boxes()) texts.push_back(b.caption + "|" + b.text);
  return texts;
}

std::vector<std::string> MissingModelBoxes(bool badGuyLow) {
  const std::string level = "ERROR IN _LEVEL_ DATA|";
  std::vector<std::string> boxes = {
      level + "Could not find clean player car model.\n Change name in LEV file.",
      level + "Could not find damaged player car model.\n Change name in LEV file.",
      level + "Could not find clean cop car model.\n Change name in LEV file.",
      level + "Could not find damaged cop car model.\n Change name in LEV file.",
      level + "Could not find low cop car model.\n Change name in LEV file.",
      level + "Could not find clean bad guy car model.\n Change name in LEV file.",
      level + "Could not find damaged bad guy model.\n Change name in LEV file.",
  };
  if (badGuyLow) boxes.push_back(level + "Could not find low bad guy model.\n Change name in LEV file.");
  for (int civ = 1; civ <= 9; civ++) {
    const std::string stem = "CIVCAR" + std::to_string(civ);
    boxes.push_back(stem + "CLEAN|Could not find clean civ car model.\n Change name in LEV file.");
    boxes.push_back(stem + "DAM|Could not find damaged civ car model.\n  Change name in LEV file.");
    boxes.push_back(stem + "LOW|Could not find low civ car model.\n  Change name in LEV file.");
  }
  return boxes;
}

TEST_F(CarModels, EachMissingModelShowsItsBoxAndLeavesItsSlotEmpty) {
  for (int32_t badGuy : {0, 1}) {
    SCOPED_TRACE(badGuy);
    USEBADGUYMODEL = badGuy;
    LoadCars({});
    EXPECT_EQ(BoxTexts(), MissingModelBoxes(badGuy == 1));
    for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; slot++) {
      EXPECT_EQ(CleanCarModels[slot], nullptr);
      EXPECT_EQ(LowCarModels[slot], nullptr);
    }
    FreeLevelLumpBlocks();
  }
}

// The player's car type names its models; its low model is its clean one.
TEST_F(CarModels, ThePlayersCarTypeNamesItsModels) {
  PlayerCarType = 4;
  LoadCars({Named("PLAYERCAR1CLEAN", ModelOfSize(4, 2)), Named("PLAYERCAR5CLEAN", CleanBox()),
            Named("PLAYERCAR5DAM", DamagedBox())});
  ASSERT_NE(CleanCarModels[0], nullptr);
  EXPECT_EQ(CleanCarModels[0]->vertexCount, 8);
  EXPECT_EQ(LowCarModels[0], CleanCarModels[0]);
  EXPECT_EQ(CleanCarModels[0], FindModel("PLAYERCAR5CLEAN"));
  for (const std::string& text : BoxTexts()) EXPECT_EQ(text.find("player"), std::string::npos) << text;
}

// Models beyond a car's mesh are refused with the level-data box; a damaged
// model shorter than its clean one moves nothing past its own vertices.
TEST_F(CarModels, ModelsTooLargeForAMeshAreRefusedAndShortDamagedOnesMoveWhatTheyHave) {
  datakit::PackedModel shortDamaged = ModelOfSize(5, 3);
  for (auto& v : shortDamaged.vertices) v[2] += 4096.0f;
  LoadCars({Named("CIVCAR2CLEAN", ModelOfSize(261, 4)), Named("CIVCAR3CLEAN", ModelOfSize(20, 369)),
            Named("CIVCAR4CLEAN", ModelOfSize(260, 368)), Named("CIVCAR5CLEAN", ModelOfSize(8, 4)),
            Named("CIVCAR5DAM", shortDamaged)});
  EXPECT_EQ(CleanCarModels[4], nullptr);
  EXPECT_EQ(CleanCarModels[5], nullptr);
  EXPECT_NE(CleanCarModels[6], nullptr);  // at the limits
  int refused = 0;
  for (const world_test::Box& b : Boxes())
    if (b.caption == "ERROR IN _LEVEL_ DATA" &&
        (b.text.find("CIVCAR2CLEAN") != std::string::npos || b.text.find("CIVCAR3CLEAN") != std::string::npos))
      refused++;
  EXPECT_EQ(refused, 2);
  for (int v = 0; v < 5; v++) EXPECT_EQ(DentDeltas[7][v].z, 1.0f) << v;
  for (int v = 5; v < 8; v++) EXPECT_EQ(DentDeltas[7][v].z, 0.0f) << v;
}

// A wheel whose hub square the drawing cannot turn is reported; the hubcap
// needs none.
TEST_F(CarModels, AWheelOfFewerThanSixteenVerticesShowsTheLevelDataBox) {
  LoadCars({Named("HUBCAP", ModelOfSize(8, 2)), Named("CLEANWHEEL", ModelOfSize(15, 2)),
            Named("FASTWHEEL", ModelOfSize(16, 2)), Named("DAMWHEEL", ModelOfSize(16, 2))});
  Boxes().clear();
  FindWheelModels();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "ERROR IN _LEVEL_ DATA");
  EXPECT_NE(Boxes()[0].text.find("CLEANWHEEL"), std::string::npos);
  EXPECT_NE(CleanWheelModel, nullptr);
}

// --- the files -------------------------------------------------------------------------------------

class CarFiles : public CarModels {
 protected:
  void SetUp() override {
    CarModels::SetUp();
    std::filesystem::remove_all("Levels");
    std::filesystem::create_directories("Levels");
    for (CarCosmetics& c : CarCosmeticsTable) c.torque = 1234;
    std::memset(DentZoneVertices, 0x11, sizeof DentZoneVertices);
    std::memset(CarShinePolygons, 0x22, sizeof CarShinePolygons);
    std::memset(CarDamageGroups, 0x33, sizeof CarDamageGroups);
  }
  void TearDown() override {
    CityIndex = 0;
    CarModels::TearDown();
  }
  static void ExpectTablesKept() {
    for (const CarCosmetics& c : CarCosmeticsTable) EXPECT_EQ(c.torque, 1234);
  }
  static void ExpectDentTablesKept() {
    EXPECT_EQ(DentZoneVertices[11][5][79], 0x11);
    EXPECT_EQ(CarShinePolygons[1][0], 0x22);
    EXPECT_EQ(CarDamageGroups[6][100], 0x33);
  }
};

TEST_F(CarFiles, TheKitsFilesFillTheTables) {
  ASSERT_TRUE(datakit::WriteCosmeticsFile("Levels/MIAMI_01.COS"));
  ASSERT_TRUE(datakit::WriteDentFile("Levels/miami_01.DEN"));
  LoadCosmeticsAndDenting();
  const auto kit = datakit::KitCarCosmetics();
  for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; slot++) {
    SCOPED_TRACE(slot);
    const CarCosmetics& c = CarCosmeticsTable[slot];
    const datakit::KitCosmetics& k = kit[static_cast<size_t>(slot)];
    EXPECT_EQ(c.torque, k.torque);
    EXPECT_EQ(c.lightFlags, k.lightFlags);
    EXPECT_EQ(c.halfWidth, k.halfWidth);
    EXPECT_EQ(c.halfHeight, k.halfHeight);
    EXPECT_EQ(c.halfLength, k.halfLength);
    for (int w = 0; w < 4; w++) {
      EXPECT_EQ(c.wheelPoints[w].x, k.wheels[w].x);
      EXPECT_EQ(c.wheelPoints[w].y, k.wheels[w].y);
      EXPECT_EQ(c.wheelPoints[w].z, k.wheels[w].z);
    }
    for (int h = 0; h < 12; h++) EXPECT_EQ(c.hullPoints[h].z, k.hull[h].z) << h;
    EXPECT_EQ(c.headlightPoints[1].x, k.headlights[1].x);
    EXPECT_EQ(c.indicatorPoints[3].z, k.indicators[3].z);
    EXPECT_EQ(c.sirenPoint.y, k.siren.y);
    EXPECT_EQ(c.enginePuffPoint.y, k.enginePuffs.y);
  }
  const datakit::KitDentTables dents = datakit::KitCarDentTables();
  for (int32_t slot = 0; slot < CAR_MODEL_SLOT_COUNT; slot++)
    for (int32_t z = 0; z < CAR_DAMAGE_ZONES; z++) {
      const std::vector<uint8_t>& list = dents.zones[static_cast<size_t>(slot)][static_cast<size_t>(z)];
      for (int i = 0; i < DENT_LIST_SIZE; i++)
        EXPECT_EQ(DentZoneVertices[slot][z][i], i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : 0xFF);
    }
  EXPECT_EQ(std::memcmp(CarShinePolygons, dents.shine.data(), sizeof CarShinePolygons), 0);
  EXPECT_EQ(std::memcmp(CarDamageGroups, dents.groups.data(), sizeof CarDamageGroups), 0);
  const std::string log = world_test::DebugLogText();
  for (const char* line : {"*** Loading cosmetics data ***", "*** Cosmetics data loaded ***",
                           "*** Loading denting data ***", "*** Dentings data loaded ***"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A missing or short file is logged and its tables keep what they held.
TEST_F(CarFiles, AMissingOrShortFileKeepsItsTables) {
  LoadCosmeticsAndDenting();
  ExpectTablesKept();
  ExpectDentTablesKept();
  std::string log = world_test::DebugLogText();
  EXPECT_NE(log.find("XXX Cosmetics data failed to load!"), std::string::npos);
  EXPECT_NE(log.find("XXX Dentings data failed to load!"), std::string::npos);

  std::vector<uint8_t> cosmetics = datakit::CosmeticsFileBytes(datakit::KitCarCosmetics());
  std::vector<uint8_t> dents = datakit::DentFileBytes(datakit::KitCarDentTables());
  cosmetics.pop_back();
  dents.pop_back();
  ASSERT_TRUE(testing_support::WriteFileBytes("Levels/MIAMI_01.COS", cosmetics));
  ASSERT_TRUE(testing_support::WriteFileBytes("Levels/miami_01.DEN", dents));
  std::filesystem::remove("debug.log");
  LoadCosmeticsAndDenting();
  ExpectTablesKept();
  ExpectDentTablesKept();
  log = world_test::DebugLogText();
  EXPECT_NE(log.find("XXX Cosmetics data failed to load!"), std::string::npos);
  EXPECT_NE(log.find("XXX Dentings data failed to load!"), std::string::npos);
}

// The file of each city: its own .COS; the dents of city 6 apart, one file.
TEST_F(CarFiles, EachCityReadsItsOwnFiles) {
  const char* cosmetics[] = {"MIAMI_01.COS", "FRISCO_01.COS", "LA_01.COS", "NY_01.COS",
                             "IVIEW.COS",    "TRAIN.COS",     "NC_01.COS"};
  for (int32_t city = 0; city < 7; city++) {
    std::array<datakit::KitCosmetics, 12> records = datakit::KitCarCosmetics();
    records[1].torque = static_cast<int16_t>(100 + city);
    ASSERT_TRUE(testing_support::WriteFileBytes(std::string("Levels/") + cosmetics[city],
                                                datakit::CosmeticsFileBytes(records)));
  }
  datakit::KitDentTables dents = datakit::KitCarDentTables();
  dents.shine[1][0] = 1;
  ASSERT_TRUE(testing_support::WriteFileBytes("Levels/miami_01.DEN", datakit::DentFileBytes(dents)));
  dents.shine[1][0] = 2;
  ASSERT_TRUE(testing_support::WriteFileBytes("Levels/NC_01.DEN", datakit::DentFileBytes(dents)));
  for (int32_t city = 0; city < 7; city++) {
    SCOPED_TRACE(city);
    CityIndex = city;
    LoadCosmeticsAndDenting();
    EXPECT_EQ(CarCosmeticsTable[1].torque, 100 + city);
    EXPECT_EQ(CarShinePolygons[1][0], city == 6 ? 2 : 1);
  }
}

// --- the built-in player cars ------------------------------------------------------------------

// The built-in cosmetics, dent zones and shine classes of every player car
// type are those of the kit's player car of that type.
TEST_F(CarFiles, TheBuiltInPlayerCarTablesAreThoseOfTheKitsPlayerCars) {
  const auto& bodies = datakit::PlayerCarBodies();
  for (int32_t first : {0, PLAYER_CAR_TYPE_COUNT - CAR_MODEL_SLOT_COUNT}) {
    std::array<datakit::KitCosmetics, 12> records;
    for (int32_t k = 0; k < CAR_MODEL_SLOT_COUNT; k++)
      records[static_cast<size_t>(k)] = datakit::CosmeticsOf(bodies[static_cast<size_t>(first + k)]);
    ASSERT_TRUE(testing_support::WriteFileBytes("Levels/MIAMI_01.COS", datakit::CosmeticsFileBytes(records)));
    LoadCosmeticsAndDenting();
    for (int32_t k = 0; k < CAR_MODEL_SLOT_COUNT; k++)
      EXPECT_EQ(std::memcmp(&CarCosmeticsTable[k], &PlayerCarCosmetics[static_cast<size_t>(first + k)],
                            sizeof(CarCosmetics)),
                0)
          << "type " << first + k;
  }
  for (int32_t type = 0; type < PLAYER_CAR_TYPE_COUNT; type++) {
    SCOPED_TRACE(type);
    const auto zones = datakit::CarDentZones(bodies[static_cast<size_t>(type)]);
    for (int32_t z = 0; z < CAR_DAMAGE_ZONES; z++) {
      const std::vector<uint8_t>& list = zones[static_cast<size_t>(z)];
      for (int i = 0; i < DENT_LIST_SIZE; i++)
        EXPECT_EQ(PlayerCarDentZones[type][z][i], i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : 0xFF)
            << "zone " << z << " entry " << i;
    }
    for (int p = 0; p < CAR_MODEL_MAX_POLYGONS; p++)
      EXPECT_EQ(PlayerCarShineClasses[type][p], p < datakit::kCarPolygons ? datakit::CarPolygonShine(p) : 0) << p;
  }
}

// Level start puts the player's car type's tables in slot 0 and leaves the
// file's in the others.
TEST_F(CarFiles, LevelStartPutsThePlayersBuiltInTablesInSlotZero) {
  PlayerCarType = 7;
  LoadCars({});
  EXPECT_EQ(std::memcmp(DentZoneVertices[0], PlayerCarDentZones[7], sizeof DentZoneVertices[0]), 0);
  EXPECT_EQ(std::memcmp(CarShinePolygons[0], PlayerCarShineClasses[7], sizeof CarShinePolygons[0]), 0);
  ExpectDentTablesKept();
  EXPECT_EQ(CarShinePolygons[1][0], 0x22);
  // A type from a damaged save reads as the first, with a log line.
  PlayerCarType = 40;
  FreeLevelLumpBlocks();
  LoadCars({});
  EXPECT_EQ(std::memcmp(DentZoneVertices[0], PlayerCarDentZones[0], sizeof DentZoneVertices[0]), 0);
  EXPECT_NE(world_test::DebugLogText().find("InitCarModels: car type 40"), std::string::npos);
}

}  // namespace
