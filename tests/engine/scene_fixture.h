// Shared by the scene tests: the software Direct3D device open for real at
// 640 x 480 x 32, a coded page and a white page resident, the identity camera
// with focal length 320, no lights, and kit models prepared for drawing.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "camera/camera.h"
#include "datakit/model.h"
#include "engine/lights.h"
#include "engine/shine.h"
#include "engine/texcache.h"
#include "engine/viewplanes.h"
#include "model_fixture.h"
#include "support/maths_testing.h"
#include "support/software_screen.h"
#include "world/mirror.h"

namespace engine_test {

constexpr uint8_t kCodedPage = 7, kWhitePage = 8;

// The 16-bit page whose texel (u, v) codes its own place: red u / 8, green v / 8.
inline std::vector<uint16_t> CodedPage() {
  std::vector<uint16_t> texels(256 * 256);
  for (int v = 0; v < 256; v++)
    for (int u = 0; u < 256; u++) texels[v * 256 + u] = static_cast<uint16_t>(0x8000 | (u >> 3) << 10 | (v >> 3) << 5 | 16);
  return texels;
}

class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    maths_testing::LoadKitSineTable();
    testing_support::OpenSoftwareScreen(32);
    ASSERT_FALSE(HasFatalFailure());
    coded_ = CodedPage();
    white_.assign(256 * 256, 0xFFFF);
    Download16BitPage(kCodedPage, coded_.data());
    Download16BitPage(kWhitePage, white_.data());
    ASSERT_EQ(IsTexturePageResident(kCodedPage), 1);
    ASSERT_EQ(IsTexturePageResident(kWhitePage), 1);
    CameraAngles = {0, 0, 0};
    CameraPosition = {0, 0, 0, 0};
    BuildCameraMatrix();
    FocalLength = 320.0f;
    TripodZoom = 0;
    BuildViewPlanes();
    ClearPointLights();
    ScreenClipNeeded = 0;
    ShinePassMode = 0;
    MirrorPassActive = 0;
  }
  void TearDown() override { testing_support::CloseSoftwareScreen(); }

  Model* Prepare(const datakit::PackedModel& d) {
    models_.push_back(engine_test::Prepare(d));
    EXPECT_GT(models_.back().size, 0);
    return models_.back().model();
  }

  std::vector<UnpackedModel> models_;
  std::vector<uint16_t> coded_, white_;
};

}  // namespace engine_test
