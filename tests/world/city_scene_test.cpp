// The demo city drawn in-process on the software 3D device from a camera the
// test places, compared with the stored picture of it (80 x 60, each pixel
// the mean of an 8 x 8 block of the 640 x 480 frame).
//
// To store a new picture after a deliberate change of the drawing, run
//   TAVREN_HEADLESS=1 TAVREN_WRITE_CITY_SCENE=FILE test_world --gtest_filter='CityScene.*'
// and put FILE in place of tests/world/city_scene_image.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "datakit/city.h"
#include "datakit/frustum.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "engine/viewplanes.h"
#include "level_fixture.h"
#include "platform/display/ddraw_present.h"
#include "support/maths_testing.h"
#include "support/software_screen.h"
#include "world/map.h"
#include "world/roadmap.h"
#include "world/sky.h"
#include "world/textures.h"

#include "city_scene_image.h"

namespace {

using namespace world_test;

constexpr int kW = 80, kH = 60, kBlock = 8;

class CityScene : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    maths_testing::LoadKitSineTable();
    testing_support::OpenSoftwareScreen(32);
    if (HasFatalFailure()) return;
    std::filesystem::create_directories("Levels");
    ASSERT_TRUE(datakit::WriteLevelFile("Levels/MIAMI_01.LEV", datakit::DemoCityLevel()));
    ASSERT_TRUE(datakit::WritePagePaletteList("Levels/MIAMI.D3D", datakit::MinimalPagePaletteList()));
    ASSERT_TRUE(datakit::WriteFrustumFile("FRUSTRUM.DAT"));
    SetFpuTruncateMode();
  }
  void TearDown() override {
    RestoreFpuMode();
    FreeMapCellTables();
    FreeRoadMaps();
    FreeRegionBuffer();
    FreeBlock(ViewCellSpans);
    FreeYRotationTable();
    FreePagePaletteList();
    testing_support::CloseSoftwareScreen();
    LevelTest::TearDown();
  }
};

// The picture as 80 x 60 RGB bytes, each the rounded mean of its block.
std::vector<uint8_t> ShownPicture() {
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  EXPECT_EQ(HeadlessReadFrame(&pixels, &w, &h), 1);
  std::vector<uint8_t> picture(kW * kH * 3, 0);
  if (w != kW * kBlock || h != kH * kBlock) return picture;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < kBlock; ++dy)
          for (int dx = 0; dx < kBlock; ++dx)
            sum += (pixels[static_cast<size_t>((y * kBlock + dy) * w + x * kBlock + dx)] >> (16 - 8 * c)) & 0xFF;
        picture[static_cast<size_t>((y * kW + x) * 3 + c)] = static_cast<uint8_t>((sum + 32) / 64);
      }
  return picture;
}

void WritePictureHeader(const char* path, const std::vector<uint8_t>& picture) {
  FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "// The demo city as CityScene draws it: 80 x 60 RGB, row by row (city_scene_test.cpp).\n");
  std::fprintf(f, "#pragma once\n\n#include <cstdint>\n\nconstexpr uint8_t kCityScenePicture[] = {\n");
  for (size_t i = 0; i < picture.size(); ++i) std::fprintf(f, "%u,%s", picture[i], i % 24 == 23 ? "\n" : "");
  std::fprintf(f, "};\n");
  std::fclose(f);
}

TEST_F(CityScene, TheCityFromTheTestsCameraLooksAsStored) {
  AllocRegionBuffer();
  AllocRoadMaps();
  ASSERT_EQ(LoadFrustumTable(), 0);
  LoadPagePaletteList("LEVELS\\MIAMI.D3D");
  ASSERT_EQ(LoadLevel(), 1);
  ASSERT_NE(BuildYRotationTable(1), nullptr);
  InitViewDefaults();
  SetViewport3D(0, 0, 1);
  BuildViewCellSpans();
  CurrentCellSpans = ViewCellSpans;
  ResetMapRegions();
  PrepareSkyModels();
  // High above the road along z through the start, south of it, looking north
  // along the road and a little down.
  CameraPosition = {-750.0f, -1800.0f, -20000.0f, 0.0f};
  CameraAngles = {3950, 150, 0};
  FocalLength = 384.0f;
  BuildCameraMatrix();
  BuildViewPlanes();
  Begin3DFrame();
  DrawMap(0);
  DrawMap(1);
  DrawWaterMapObjects();
  DrawSky();
  DrawBlendedMapObjects();
  End3DFrame();
  const std::vector<uint8_t> picture = ShownPicture();
  if (const char* out = std::getenv("TAVREN_WRITE_CITY_SCENE")) {
    WritePictureHeader(out, picture);
    GTEST_SKIP() << "stored the picture in " << out;
  }
  ASSERT_EQ(picture.size(), sizeof kCityScenePicture);
  int differing = 0;
  for (size_t i = 0; i < picture.size(); ++i) differing += picture[i] != kCityScenePicture[i];
  EXPECT_EQ(differing, 0) << "of " << picture.size() << " bytes";
  // And what the picture must show whatever the store says: buildings of the
  // kit's brick colour, lit, and the road's grey in the lower half.
  int brick = 0, grey = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = &picture[static_cast<size_t>((y * kW + x) * 3)];
      brick += p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2];
      grey += y > kH / 2 && p[0] > 20 && p[0] < 90 && std::abs(p[0] - p[2]) < 12 && std::abs(p[0] - p[1]) < 12;
    }
  EXPECT_GT(brick, 20);
  EXPECT_GT(grey, 100);
  CurrentCellSpans = nullptr;
}

}  // namespace
