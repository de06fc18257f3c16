// The scene drawing through the recording Glide table: each object once a
// frame however many visible cells link it, the render classes and their
// lists, the passes and their alpha states, the free camera's block, the clip
// modes, the litter spots, and a frame that moves none of the tick's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "city_fixture.h"
#include "datakit/frustum.h"
#include "core/fastmaths.h"
#include "engine/lights.h"
#include "engine/polytables.h"
#include "engine/screen3d.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "support/glide_recorder.h"
#include "support/maths_testing.h"
#include "world/daynight.h"
#include "world/models.h"

namespace {

using namespace world_test;
namespace gr = glide_recorder;

// A box of flat quads of one colour, seen from any side.
datakit::PackedModel FlatBox(float half, uint16_t drawFlags = 0, uint32_t kindFlags = 0) {
  datakit::PackedModel m = datakit::AxisBoxModel({-half, -2 * half, -half}, {half, 0, half});
  for (datakit::PackedPolygon& p : m.polygons) {
    p.type = 1;
    p.rgb[0] = {90, 120, 150};
  }
  m.shapeFlags = drawFlags;
  m.kindFlags = kindFlags;
  m.radius = 2.5f * half;
  m.flatRadius = 1.5f * half;
  return m;
}

// One object in a cell, linked from that cell alone.
struct CellObject {
  int32_t cellX, cellZ;
  uint16_t model;
};

// A map whose objects are each linked only from their own cell, as region objects.
datakit::KitMap SingleCellMap(const datakit::KitMapHeader& h, const std::vector<CellObject>& objects) {
  datakit::KitMap map;
  map.header = h;
  const int32_t regions = (h.across / h.region_size) * (h.down / h.region_size);
  map.regions.resize(static_cast<size_t>(regions));
  std::vector<std::vector<uint16_t>> first(static_cast<size_t>(regions),
                                           std::vector<uint16_t>(static_cast<size_t>(h.region_size * h.region_size),
                                                                 datakit::kNoLink));
  for (const CellObject& o : objects) {
    const int32_t r = datakit::RegionOfCell(h, o.cellX, o.cellZ);
    datakit::KitRegionBlock& block = map.regions[static_cast<size_t>(r)];
    const float x = (o.cellX - h.across / 2) * 3000.0f + 1500.0f, z = (o.cellZ - h.down / 2) * 3000.0f + 1500.0f;
    block.objects.push_back({o.model, false, x, 0, z, 0});
    uint16_t& head = first[static_cast<size_t>(r)][static_cast<size_t>(datakit::CellInRegion(h, o.cellX, o.cellZ))];
    block.links.push_back({static_cast<uint16_t>(block.objects.size() - 1), head});
    head = static_cast<uint16_t>(block.links.size() - 1);
  }
  for (int32_t r = 0; r < regions; ++r) map.regions[static_cast<size_t>(r)].cell_map = datakit::FullCellMap(first[static_cast<size_t>(r)]);
  return map;
}

class Scene : public CityTest {
 protected:
  void SetUp() override {
    CityTest::SetUp();
    maths_testing::LoadKitSineTable();
    gr::UseRecordedScreen(0, 640, 480);
    SelectPolyRoutineTables(0);
    ScreenCentreX = 320.0f;
    ScreenCentreY = 240.0f;
    SnapCentreX = ScreenCentreX + SNAP_BIAS;
    SnapCentreY = ScreenCentreY + SNAP_BIAS;
    ViewSize = 1.0f;
    BuildReciprocalTable();
    ASSERT_NE(BuildYRotationTable(1), nullptr);
    ASSERT_TRUE(testing_support::WriteFileBytes("FRUSTRUM.DAT", datakit::FrustumFileBytes(datakit::ViewConeSpans())));
    ASSERT_EQ(LoadFrustumTable(), 0);
    CurrentCellSpans = FrustumSpans;
    CameraMode = CAMERA_CHASE;
    ShadowsEnabled = 1;
    NightActive = 0;
    FogEnabled = 0;
    WaterEnabled = 0;
  }
  void TearDown() override {
    FreeYRotationTable();
    CurrentCellSpans = nullptr;
    CameraMode = CAMERA_CHASE;
    NightActive = 0;
    FogEnabled = 0;
    CityTest::TearDown();
  }
  // The camera at (x, -400, z) looking along +z (yaw 0), the view built.
  static void PlaceCamera(float x, float z, int16_t yaw = 0) {
    CameraPosition = {x, -400.0f, z, 0.0f};
    CameraAngles = {0, yaw, 0};
    FocalLength = 384.0f;
    DrawDistance = 42000.0f;
    BuildCameraMatrix();
    BuildViewPlanes();
  }
  // A tick and a frame, as the game runs them.
  static void TickAndFrame() {
    DrawMap(0);
    FrameCount3D++;
    gr::ClearCalls();
    DrawMap(1);
  }
  static int DrawCalls() {
    int n = 0;
    for (const std::string& name : gr::CallNames())
      n += name.find("Triangle") != std::string::npos || name.find("PolygonVertexList") != std::string::npos;
    return n;
  }
  static datakit::LevelDescription Level(const datakit::KitMap& map, std::vector<datakit::PackedModel> models) {
    datakit::LevelDescription level;
    level.palettes = {datakit::GreyPalette(1), datakit::GreyPalette(19)};
    for (size_t i = 0; i < models.size(); ++i) level.named_models.push_back({"M" + std::to_string(i), models[i]});
    level.map = map;
    return level;
  }
};

datakit::KitMapHeader SmallMap() { return MapHeader(8, 8, 4); }  // 2 x 2 regions, all resident

TEST_F(Scene, AnObjectLinkedFromManyVisibleCellsIsDrawnOnce) {
  // Reach 1000 + 1560: linked from the 3 x 3 cells around cell (4, 6).
  ASSERT_TRUE(LoadCity(Level(datakit::BuildMap(SmallMap(), {{0, 1500, 0, 7500, 0, 1000.0f}}), {FlatBox(300)})));
  ASSERT_EQ(MapObjectCount, 1);  // its block crosses into the regions around: a static object
  PlaceCamera(1500, -7500);      // cell (4, 1), looking toward it
  TickAndFrame();
  const int drawn = DrawCalls();
  EXPECT_GT(drawn, 0);
  EXPECT_EQ(MapObjects[0].frameStamp, FrameCount3D);
  // The same object drawn alone, once.
  MapObjects[0].frameStamp = 0;
  gr::ClearCalls();
  DrawMapObject(&MapObjects[0]);
  EXPECT_EQ(DrawCalls(), drawn);
  // The next frame draws it again, once.
  FrameCount3D++;
  gr::ClearCalls();
  DrawMap(1);
  EXPECT_EQ(DrawCalls(), drawn);
}

TEST_F(Scene, ADisabledModelIsStampedButNotDrawnAndAHiddenObjectIsNotStamped) {
  ASSERT_TRUE(LoadCity(Level(SingleCellMap(SmallMap(), {{4, 6, 0}, {5, 6, 1}}), {FlatBox(300), FlatBox(300)})));
  PlaceCamera(1500, -7500);
  ModelEnabled[0] = 0;
  TickAndFrame();
  MapObject* first = &MapObjects[MapObjectCount + 3 * REGION_MAX_OBJECTS];  // region 3 is in slot 3
  ASSERT_EQ(first[0].model, 0);
  EXPECT_EQ(first[0].frameStamp, FrameCount3D);
  const int withSecond = DrawCalls();
  EXPECT_GT(withSecond, 0);
  ModelEnabled[1] = 0;
  FrameCount3D++;
  gr::ClearCalls();
  DrawMap(1);
  EXPECT_EQ(DrawCalls(), 0);
  EXPECT_EQ(first[1].frameStamp, FrameCount3D);
  first[1].hidden = 1;
  ModelEnabled[1] = 1;
  FrameCount3D++;
  DrawMap(1);
  EXPECT_NE(first[1].frameStamp, FrameCount3D);
}

TEST_F(Scene, RenderClassesGoToTheirListsAndAFullListDropsTheRest) {
  // 1025 water objects in one cell, and one object of each other class beside it.
  std::vector<CellObject> objects(1025, {4, 6, 1});
  for (uint16_t m : {2, 3, 4, 5, 6, 7, 0}) objects.push_back({static_cast<int32_t>(4 + (m % 2)), 5, m});
  std::vector<datakit::PackedModel> models(8, FlatBox(100));
  ASSERT_TRUE(LoadCity(Level(SingleCellMap(SmallMap(), objects), models)));
  const uint8_t classes[8] = {RENDER_AT_ONCE, RENDER_WATER, RENDER_SHADOW, RENDER_BLEND,
                              RENDER_BLEND_LATE, RENDER_PALETTE19, RENDER_NEVER, RENDER_WATER_DETAIL};
  std::memcpy(ModelRenderClass, classes, sizeof classes);
  PlaceCamera(1500, -7500);
  TickAndFrame();
  EXPECT_EQ(WaterObjectCount, MAP_LIST_SIZE);
  EXPECT_EQ(ShadowObjectCount, 1);
  EXPECT_EQ(BlendObjectCount, 1);
  EXPECT_EQ(BlendedObjectCount, 1);
  EXPECT_EQ(Palette19ObjectCount, 1);
  EXPECT_EQ(ShadowObjectList[0]->model, 2);
  EXPECT_EQ(LateBlendObjectList[0]->model, 4);
  // Every one of them was met, the dropped and the never-drawn included.
  int stamped = 0;
  for (int32_t i = 0; i < 1025 + 7; ++i) stamped += MapObjects[MapObjectCount + 3 * REGION_MAX_OBJECTS + i].frameStamp == FrameCount3D;
  EXPECT_EQ(stamped, 1025 + 7);
  // The water-detail object (model 7) is drawn at once only with the water option.
  FrameCount3D++;
  gr::ClearCalls();
  ModelEnabled[0] = 0;
  for (int m = 1; m < 7; ++m) ModelEnabled[m] = 0;
  DrawMap(1);
  EXPECT_EQ(DrawCalls(), 0);
  WaterEnabled = 1;
  FrameCount3D++;
  DrawMap(1);
  EXPECT_GT(DrawCalls(), 0);
}

TEST_F(Scene, ThePassesRunInOrderAndTheShadowPassNotAtNightNorInFog) {
  std::vector<datakit::PackedModel> models(4, FlatBox(100));
  ASSERT_TRUE(LoadCity(Level(SingleCellMap(SmallMap(), {{4, 6, 1}, {4, 6, 2}, {4, 6, 3}}), models)));
  ModelRenderClass[1] = RENDER_PALETTE19;
  ModelRenderClass[2] = RENDER_BLEND;
  ModelRenderClass[3] = RENDER_SHADOW;
  PlaceCamera(1500, -7500);
  const std::string blend = gr::Call("grAlphaCombine", {3, 8, 0, 1, 1});
  const std::string shadow = gr::Call("grAlphaCombine", {4, 8, 1, 1, 1});
  const std::string restore = gr::Call("grAlphaCombine", {3, 8, 0, 2, 1});
  struct Case {
    int32_t night, fog, shadows;
    bool shadowPass;
  };
  for (const Case& c : {Case{0, 0, 1, true}, Case{1, 0, 1, false}, Case{0, 1, 1, false}, Case{0, 0, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.night << c.fog << c.shadows);
    NightActive = c.night;
    FogEnabled = static_cast<uint8_t>(c.fog);
    ShadowsEnabled = c.shadows;
    // A height that y - 4 + 4 does not give back.
    float& shadowY = MapObjects[MapObjectCount + 3 * REGION_MAX_OBJECTS + 2].y;
    shadowY = 0.1f;
    ASSERT_NE(shadowY - 4.0f + 4.0f, 0.1f);
    DrawMap(0);
    FrameCount3D++;
    gr::ClearCalls();
    DrawMap(1);
    const std::vector<std::string> calls = gr::TakeCalls();
    auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    const auto n = static_cast<long>(calls.size());
    ASSERT_LT(at(blend), n);
    // Palette 19's object comes first, drawn before the blend pass starts.
    EXPECT_GT(std::count_if(calls.begin(), calls.begin() + at(blend),
                            [](const std::string& s) { return s.find("Triangle") != std::string::npos; }),
              0);
    EXPECT_EQ(CurrentPalette, 1);  // and the map's palette is back
    if (c.shadowPass) {
      EXPECT_GT(at(shadow), at(blend));
      EXPECT_GT(at(gr::Call("grDepthMask", {0})), at(shadow));
      EXPECT_GT(at(gr::Call("grDepthMask", {1})), at(gr::Call("grDepthMask", {0})));
    } else {
      EXPECT_EQ(at(shadow), n);
    }
    EXPECT_EQ(calls.back(), restore);
    EXPECT_EQ(AlphaTestState, ALPHA_STATE_DEFAULT);
    EXPECT_EQ(shadowY, 0.1f);  // lifted and put back
  }
}

TEST_F(Scene, TheFreeCameraWalksItsThirtyByThirtyBlockWhateverItsHeading) {
  // The camera in cell (15, 15) of a 32 x 32 map: objects at the block's edges.
  const std::vector<CellObject> objects = {{0, 15, 0}, {29, 15, 0}, {30, 15, 0}, {15, 0, 0}, {15, 29, 0}, {15, 30, 0}};
  ASSERT_TRUE(LoadCity(Level(SingleCellMap(MapHeader(32, 32, 16), objects), {FlatBox(10)})));
  CameraMode = CAMERA_FREE;
  CurrentCellSpans = nullptr;  // spans and visibility play no part
  for (const int16_t yaw : {0, 1000, 2048}) {
    PlaceCamera(-1500, -1500, yaw);
    TickAndFrame();
    ASSERT_EQ(CameraCellRecord.cellX, 15);
    auto stamped = [](int32_t cx, int32_t cz) {
      for (int32_t s = 0; s < 4; ++s)
        for (int32_t i = 0; i < 8; ++i) {
          const MapObject& o = MapObjects[MapObjectCount + s * REGION_MAX_OBJECTS + i];
          const int32_t ox = TruncateFloatToInt((48000.0f + o.x) / 3000.0f), oz = TruncateFloatToInt((48000.0f + o.z) / 3000.0f);
          if (o.w == 1.0f && ox == cx && oz == cz) return o.frameStamp == FrameCount3D;
        }
      return false;
    };
    EXPECT_TRUE(stamped(0, 15));    // dx -15
    EXPECT_TRUE(stamped(29, 15));   // dx 14
    EXPECT_FALSE(stamped(30, 15));  // dx 15: outside the block
    EXPECT_TRUE(stamped(15, 0));
    EXPECT_TRUE(stamped(15, 29));
    EXPECT_FALSE(stamped(15, 30));
  }
  // At the map's corner half the block lies off the map: those cells are skipped.
  PlaceCamera(-46500, -46500);
  TickAndFrame();
  EXPECT_EQ(CameraCellRecord.cellX, 0);
}

TEST_F(Scene, TheClipModeFollowsTheSphereTestAndTheModelsHeight) {
  struct Case {
    int32_t seen, height;
    uint8_t clip;
  };
  const Case cases[] = {{1, 5000, 0}, {2, 0, 1}, {2, 5000, 1}, {3, 199, 0}, {3, 200, 2}, {3, 5000, 2}};
  for (const Case& c : cases) EXPECT_EQ(GetMapObjectClipMode(c.seen, c.height), c.clip) << c.seen << " " << c.height;
}

TEST_F(Scene, EverySixteenthLitterModelDrawnBecomesALitterSpot) {
  std::vector<CellObject> objects(20, {4, 6, 0});
  ASSERT_TRUE(LoadCity(Level(SingleCellMap(SmallMap(), objects), {FlatBox(50, 0x4000, 0x2000)})));
  PlaceCamera(1500, -7500);
  LitterSpotCursor = 0;
  TickAndFrame();
  EXPECT_EQ(LitterCounterDrawn, 20);
  ASSERT_EQ(LitterSpotCursor, 2);  // the 1st and the 17th
  MapObject* objectsOfSlot = &MapObjects[MapObjectCount + 3 * REGION_MAX_OBJECTS];
  EXPECT_TRUE(LitterSpots[0] >= objectsOfSlot && LitterSpots[0] < objectsOfSlot + 20);
  EXPECT_NE(LitterSpots[0], LitterSpots[1]);
}

TEST_F(Scene, AFrameMovesNoneOfTheTicksRecords) {
  ASSERT_TRUE(LoadCity(Level(datakit::BuildMap(MapHeader(123, 123, 41), {{0, 0, 0, 3000, 0, 100.0f}}), {FlatBox(100)})));
  PlaceFocus(0, 0);
  PlaceCamera(0, -3000);
  DrawMap(0);
  const MapCellRecord camera = CameraCellRecord, focus = FocusCellRecord;
  int32_t slots[4];
  std::memcpy(slots, RegionSlots, sizeof slots);
  const int32_t focusRegion = FocusRegion;
  uint8_t mask[VIEW_MASK_SIZE];
  std::memcpy(mask, ViewCellMask, sizeof mask);
  // The frame's camera and the car stand in another region now.
  PlaceFocus(150000, 150000);
  PlaceCamera(150000, 150000, 1024);
  FrameCount3D++;
  DrawMap(1);
  EXPECT_EQ(std::memcmp(&CameraCellRecord, &camera, sizeof camera), 0);
  EXPECT_EQ(std::memcmp(&FocusCellRecord, &focus, sizeof focus), 0);
  EXPECT_EQ(std::memcmp(RegionSlots, slots, sizeof slots), 0);
  EXPECT_EQ(FocusRegion, focusRegion);
  EXPECT_EQ(std::memcmp(ViewCellMask, mask, sizeof mask), 0);
  // The next tick moves them.
  DrawMap(0);
  EXPECT_NE(FocusRegion, focusRegion);
}

}  // namespace
