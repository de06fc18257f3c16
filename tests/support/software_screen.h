// The software Direct3D device opened for real on the headless window, as the
// scene tests draw on it: a 640 x 480 screen of `depth` bits, dither off so
// that colours are exact, the texture cache empty; with `no_eight_bit` 8-bit
// pages are emulated with 16-bit copies.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "frontend/config.h"
#include "platform/raster/raster.h"
#include "shell/entry.h"

namespace testing_support {

inline void OpenSoftwareScreen(int32_t depth, int32_t no_eight_bit = 0) {
  Screen3DWidth = 640;
  Screen3DHeight = 480;
  ScreenDepth = depth;
  RasterSetDither(0);
  ASSERT_EQ(InitWindow(GetProgramInstance(), SW_SHOWNORMAL), 1);
  Select3DDevice(0, no_eight_bit, 0);
  ASSERT_EQ(IsDirect3DActive(), 1);
  ASSERT_EQ(Init3DHardware(), 1);
  ASSERT_EQ(Allocate3DHardware(MainWindow, 1, 0), 1);
  InitTextureCache();
}

inline void CloseSoftwareScreen() {
  Release3DHardware();
  Free3DDevices();
}

}  // namespace testing_support
