// What the camera tests share: the play rounding mode, the sine and heading
// tables, a camera state fresh from ResetCamera, and a small map of one
// resident region whose every cell holds one placed object with the
// collision boxes a test gives it.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

#include "camera/camera.h"
#include "camera/director.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "core/fastmaths.h"
#include "engine/lights.h"
#include "engine/modelprep.h"
#include "engine/screen3d.h"
#include "frontend/cheats.h"
#include "hud/pause.h"
#include "mission/cutscene.h"
#include "mission/mscript.h"
#include "mission/setpieces.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "support/maths_testing.h"
#include "world/map.h"
#include "world/models.h"

namespace camera_test {

// One collision record as the level's models hold it (20 bytes).
struct BoxRecord {
  int16_t type = 0;  // 0 oriented, 1 square
  int16_t x = 0, y = 0, z = 0;
  int16_t angle = 0;
  int16_t width = 0, height = 0, length = 0;
};

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maths_testing::LoadKitSineTable();
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    SetFpuTruncateMode();
    ASSERT_NE(BuildYRotationTable(1), nullptr);
    std::memset(Cars, 0, sizeof Cars);
    std::memset(KeyState, 0, sizeof KeyState);
    std::memset(PrevKeyState, 0, sizeof PrevKeyState);
    GamePaused = 0;
    DirectorMode = DIRECTOR_MODE_GAME;
    CheatOverheadCamera = 0;
    CutSceneActive = 0;
    TrainingRun = 0;
    TrainingModeNumber = 0;
    BombBoxExploded = 0;
    ExplosionAge = 100;
    PlayerCarType = 0;
    DrawDistance = 42000.0f;
    FocalLength = 1152.0f;
    ResetCamera();
  }
  void TearDown() override {
    ForgetMap();
    FreeYRotationTable();
    RestoreFpuMode();
    std::fesetround(FE_TONEAREST);
  }

  // The map: 4 x 4 cells of 3000 around the origin, one region of 4, resident
  // in slot 0; every cell links to the one object at (x, 0, z) with `heading`.
  void PlaceObject(float x, float z, int32_t heading, const std::vector<BoxRecord>& boxes, float radius = 5000.0f,
                   uint32_t kind = MODEL_BUILDING) {
    collision_.assign(4 + 20 * boxes.size(), 0);
    const int32_t count = static_cast<int32_t>(boxes.size());
    std::memcpy(collision_.data(), &count, 4);
    for (size_t i = 0; i < boxes.size(); i++) {
      const BoxRecord& b = boxes[i];
      const int16_t fields[10] = {b.type, b.x, b.y, b.z, 0, b.angle, 0, b.width, b.height, b.length};
      std::memcpy(collision_.data() + 4 + 20 * i, fields, sizeof fields);
    }
    model_ = Model{};
    model_.kindFlags = kind;
    model_.radius = radius;
    model_.flatRadius = radius;
    model_.collision = reinterpret_cast<ModelSection>(collision_.data());
    model_table_[0] = &model_;
    ModelTable = model_table_;
    ModelCount = 1;
    objects_.assign(1, MapObject{0, 0, x, 0.0f, z, 1.0f, heading, 0});
    links_.assign(1, CellObjectLink{0, -1});
    first_links_.assign(MAP_REGION_SLOTS * 16, -1);
    for (int32_t cell = 0; cell < 16; cell++) first_links_[static_cast<size_t>(cell)] = 0;
    MapObjects = objects_.data();
    MapObjectCount = 1;
    CellLinks = links_.data();
    CellFirstLinks = first_links_.data();
    MapCellsAcross = MapCellsDown = 4;
    RegionSize = 4;
    RegionsAcross = RegionsDown = 1;
    RegionCount = 1;
    MapHalfWidth = MapHalfDepth = 6000;
    RegionSlots[0] = 0;
    RegionSlots[1] = RegionSlots[2] = RegionSlots[3] = -1;
  }
  static void ForgetMap() {
    ModelTable = nullptr;
    ModelCount = 0;
    MapObjects = nullptr;
    MapObjectCount = 0;
    CellLinks = nullptr;
    CellFirstLinks = nullptr;
    MapCellsAcross = MapCellsDown = 0;
    RegionSize = 0;
    for (int32_t& r : RegionSlots) r = -1;
  }

  static void PlaceCar(int32_t slot, int32_t x, int32_t y, int32_t z, int32_t heading) {
    CarState& car = Cars[slot];
    car.worldPos[0] = x;
    car.worldPos[1] = y;
    car.worldPos[2] = z;
    car.heading = heading;
    car.yaw = static_cast<int16_t>(heading);
  }

  // The direction the camera looks in (the third row of its matrix).
  static FloatVector Forward() { return {CameraMatrix.m[6], CameraMatrix.m[7], CameraMatrix.m[8], 0}; }
  // The unit direction from the camera to a car.
  static FloatVector ToCar(int32_t slot) {
    const CarState& car = Cars[slot];
    FloatVector d = {car.worldPos[0] - CameraPosition.x, -car.worldPos[1] - CameraPosition.y,
                     car.worldPos[2] - CameraPosition.z, 0};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / l, d.y / l, d.z / l, 0};
  }
  static void ExpectLooksAt(int32_t slot, float tolerance = 0.01f) {
    const FloatVector f = Forward(), t = ToCar(slot);
    EXPECT_NEAR(f.x, t.x, tolerance);
    EXPECT_NEAR(f.y, t.y, tolerance);
    EXPECT_NEAR(f.z, t.z, tolerance);
  }

 private:
  std::vector<uint8_t> collision_;
  Model model_{};
  Model* model_table_[1] = {};
  std::vector<MapObject> objects_;
  std::vector<CellObjectLink> links_;
  std::vector<int32_t> first_links_;
};

}  // namespace camera_test
