// A kit city loaded as a game start loads it, with the car models set up and
// the player's car standing at the start, on the software 3D device; the test
// places the camera and draws.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "car/cardraw.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "datakit/cars.h"
#include "datakit/city.h"
#include "datakit/frustum.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "engine/viewplanes.h"
#include "platform/display/ddraw_present.h"
#include "support/maths_testing.h"
#include "support/software_screen.h"
#include "world/level_fixture.h"
#include "world/map.h"
#include "world/roadmap.h"
#include "world/sky.h"
#include "world/textures.h"

namespace car_testing {

class CarScene : public world_test::LevelTest {
 protected:
  void SetUp() override {
    world_test::LevelTest::SetUp();
    maths_testing::LoadKitSineTable();
    testing_support::OpenSoftwareScreen(32);
    if (HasFatalFailure()) return;
    std::filesystem::create_directories("Levels");
    ASSERT_TRUE(datakit::WriteLevelFile("Levels/MIAMI_01.LEV", datakit::DemoCityLevel()));
    ASSERT_TRUE(datakit::WriteFrustumFile("FRUSTRUM.DAT"));
    SetFpuTruncateMode();
    AllocRegionBuffer();
    AllocRoadMaps();
    ASSERT_EQ(LoadFrustumTable(), 0);
    PlayerCarType = 0;
    SetPlayerCarCosmetics();
    ASSERT_EQ(LoadLevel(), 1);
    ASSERT_NE(BuildYRotationTable(1), nullptr);
    InitViewDefaults();
    SetViewport3D(0, 0, 1);
    BuildViewCellSpans();
    CurrentCellSpans = ViewCellSpans;
    ResetMapRegions();
    PrepareSkyModels();
    InitCarModels();
    const int32_t at[3] = {0, 0, 0};
    CarState& car = *InitCarBody(&Cars[0], at);
    car.heading = 1024;  // down the start road, +x
    PlaceCarOnGround(&car, nullptr);
    SetCarOrientationFromHeading(&car, 1);
    CameraMode = CAMERA_CHASE;
  }
  void TearDown() override {
    CurrentCellSpans = nullptr;
    ClearDentingState();
    RestoreFpuMode();
    FreeMapCellTables();
    FreeRoadMaps();
    FreeRegionBuffer();
    FreeBlock(ViewCellSpans);
    FreeYRotationTable();
    testing_support::CloseSoftwareScreen();
    world_test::LevelTest::TearDown();
  }
  // The camera at a place with its angles, and the tick's cells for it.
  static void PlaceCamera(float x, float y, float z, int16_t pitch, int16_t yaw) {
    CameraPosition = {x, y, z, 0.0f};
    CameraAngles = {pitch, yaw, 0};
    FocalLength = 384.0f;
    BuildCameraMatrix();
    BuildViewPlanes();
    DrawMap(0);
  }
  // One frame of the city with the player's car.
  static void DrawFrame() {
    Begin3DFrame();
    DrawMap(1);
    DrawCar(PlayerCarIndex, -1);
    DrawWaterMapObjects();
    DrawSky();
    End3DFrame();
  }
  // The frame shown, 0x00RRGGBB per pixel (640 x 480); with
  // TAVREN_WRITE_CAR_SCENE=FILE also written as a binary PPM, for a look.
  static std::vector<uint32_t> Shown() {
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    EXPECT_EQ(HeadlessReadFrame(&pixels, &w, &h), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    if (const char* out = std::getenv("TAVREN_WRITE_CAR_SCENE")) {
      const std::string name = std::string(out) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm";
      if (FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (uint32_t p : pixels) {
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                        static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
      }
    }
    return pixels;
  }
};

// Pixels of the player's paint in a rectangle of the frame.
inline int CountPaint(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y * 640 + x)];
      n += datakit::IsPlayerPaintPixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
    }
  return n;
}

}  // namespace car_testing
