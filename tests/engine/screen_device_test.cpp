// The frame layer on the software Direct3D device, as the game runs it: the
// screen opens through the back end, and a view window clears only itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/fastmaths.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "shell/entry.h"
#include "shell/gamestart.h"

namespace {

class ScreenOnDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    ASSERT_EQ(InitWindow(GetProgramInstance(), SW_SHOWNORMAL), 1);
    Select3DDevice(0, 0, 0);
    ASSERT_EQ(IsDirect3DActive(), 1);
    ASSERT_EQ(Init3DHardware(), 1);
  }
  void TearDown() override {
    Release3DHardware();
    Free3DDevices();
  }

  // The back buffer's pixel at (x, y) as 0xRRGGBB with each channel's low bits dropped.
  static uint32_t BackPixel(const FrameBufferLock& lock, int32_t x, int32_t y) {
    const uint8_t* row = static_cast<const uint8_t*>(lock.pointer) + static_cast<size_t>(y) * lock.stride;
    uint32_t v = 0;
    if (lock.bitsPerPixel == 16) v = reinterpret_cast<const uint16_t*>(row)[x];
    else v = reinterpret_cast<const uint32_t*>(row)[x];
    auto channel = [&](uint8_t shift, uint8_t loss) { return ((v >> shift) << loss) & 0xFF; };
    return channel(lock.redShift, lock.redLoss) << 16 | channel(lock.greenShift, lock.greenLoss) << 8 |
           channel(lock.blueShift, lock.blueLoss);
  }

  // Samples of the back buffer (every `step` pixels) that differ, in their top
  // five bits, from `inside` within the 640 x 480 screen's half-size window
  // (160, 120) to (480, 360) and from `outside` elsewhere.
  static int WrongSamples(int32_t step, uint32_t inside, uint32_t outside) {
    FrameBufferLock lock = {};
    lock.size = sizeof(GrLfbInfo_t);
    if (LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock, GR_LFB_READ_ONLY) != 1) return -1;
    int wrong = 0;
    for (int32_t y = 1; y < 480; y += step) {
      for (int32_t x = 1; x < 640; x += step) {
        const bool in = x >= 160 && x < 480 && y >= 120 && y < 360;
        if ((BackPixel(lock, x, y) & 0xF8F8F8u) != (in ? inside : outside)) wrong++;
      }
    }
    // The window's edges: its first and last pixels, and the first ones outside.
    const int32_t edges[][3] = {{160, 120, 1}, {479, 359, 1}, {159, 120, 0}, {480, 359, 0}, {479, 360, 0}};
    for (const auto& e : edges)
      if ((BackPixel(lock, e[0], e[1]) & 0xF8F8F8u) != (e[2] ? inside : outside)) wrong++;
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER, GR_LFB_READ_ONLY);
    return wrong;
  }
};

TEST_F(ScreenOnDevice, OpensFullScreenAndWindowedAndRefusesAWidthWithoutAMode) {
  EXPECT_EQ(Allocate3DHardware(MainWindow, 1, 0), 1);
  EXPECT_EQ(Screen3DOpen, 1);
  Release3DHardware();
  EXPECT_EQ(Allocate3DHardware(MainWindow, 0, 0), 1);
  Release3DHardware();
  Screen3DWidth = 1152;
  EXPECT_EQ(Allocate3DHardware(MainWindow, 1, 0), 0);
  EXPECT_EQ(Screen3DOpen, 0);
}

TEST_F(ScreenOnDevice, AHalfSizeViewWindowClearsOnlyItself) {
  ASSERT_EQ(Allocate3DHardware(MainWindow, 0, 0), 1);
  GlideTable.grClipWindow(0, 0, 640, 480);
  GlideTable.grBufferClear(0xFFFFFF, 0, 0xFFFF);
  ViewSize = 0.5f;
  LevelLoading = 0;
  SetViewport3D(0, 0, 2);

  // White keeps its top five bits in every layout the device uses.
  EXPECT_EQ(WrongSamples(3, 0x000000u, 0xF8F8F8u), 0);
}

// A screen-covering quad of one colour at depth 1/oow, through the table.
void DrawScreenQuad(float oow, float r, float g, float b) {
  GrVertex v[4] = {};
  const float corners[4][2] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
  for (int i = 0; i < 4; i++) {
    v[i].x = corners[i][0];
    v[i].y = corners[i][1];
    v[i].r = r;
    v[i].g = g;
    v[i].b = b;
    v[i].oow = oow;
  }
  GlideTable.grDrawTriangle(&v[0], &v[1], &v[2]);
  GlideTable.grDrawTriangle(&v[0], &v[2], &v[3]);
}

TEST_F(ScreenOnDevice, AViewWindowClearsDepthOnlyInsideItself) {
  ASSERT_EQ(Allocate3DHardware(MainWindow, 0, 0), 1);
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_CONSTANT, FXFALSE);
  GlideTable.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
  // The device's depth is 1 - 64 x oow: w = 64 is the nearest, w = 128 halfway.
  DrawScreenQuad(1.0f / 64.0f, 255, 0, 0);  // red at the nearest depth everywhere
  ViewSize = 0.5f;
  LevelLoading = 0;
  SetViewport3D(0, 0, 2);
  GlideTable.grClipWindow(0, 0, 640, 480);
  DrawScreenQuad(1.0f / 128.0f, 0, 255, 0);  // farther: drawn only where depth was cleared

  EXPECT_EQ(WrongSamples(4, 0x00F800u, 0xF80000u), 0);
}

}  // namespace
