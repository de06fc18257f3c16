// Shared set-up of the renderer and polygon-routine tests: the kit's sine
// table, a projection with round numbers, an identity camera, resident pages,
// and the play rounding mode for the test's duration.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "camera/camera.h"
#include "engine/lights.h"
#include "engine/polygons.h"
#include "engine/polytables.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "engine/texcache.h"
#include "engine/viewplanes.h"
#include "support/maths_testing.h"
#include "core/fastmaths.h"
#include "core/maths.h"

namespace engine_test {

// Projection: a point at depth `focal` lands at its own x, y plus the centre.
inline void SetProjection(float focal, float centreX = 320.0f, float centreY = 240.0f) {
  FocalLength = focal;
  ScreenCentreX = centreX;
  ScreenCentreY = centreY;
  SnapCentreX = centreX + SNAP_BIAS;
  SnapCentreY = centreY + SNAP_BIAS;
  ViewSize = 1.0f;
  BuildReciprocalTable();
}

inline void UseIdentityCamera() {
  CameraAngles = {0, 0, 0};
  CameraPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  BuildCameraMatrix();
}

// The view most tests use: the identity camera, focal length 384, the
// default draw distance, no tripod zoom, and the planes built from them.
inline void UseStandardView() {
  UseIdentityCamera();
  FocalLength = 384.0f;
  DrawDistance = 42000.0f;
  TripodZoom = 0;
  BuildViewPlanes();
}

// Marks a page resident at a texture address of its own.
inline void MakePageResident(int32_t page, GrTexInfo* info) {
  TexturePages[page].slot = static_cast<uint8_t>(page & 63);
  TexturePages[page].startAddress = 0x10000u * static_cast<uint32_t>(page);
  TexturePages[page].texInfo = info;
}

// The play rounding mode (round toward zero) for the test, put back after it.
class PlayModeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    maths_testing::LoadKitSineTable();
    SetFpuTruncateMode();
  }
  void TearDown() override {
    RestoreFpuMode();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    std::fesetround(FE_TONEAREST);
  }
};

}  // namespace engine_test
