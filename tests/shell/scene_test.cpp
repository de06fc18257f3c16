// The 2D primitives, the loading bar and bitmap-font text drawn for real: the
// software Direct3D device, the texture cache and the rasterizer, then the
// screenshot of what the screen shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/files.h"
#include "engine/backend3d.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "frontend/config.h"
#include "platform/display/ddraw_testing.h"
#include "platform/raster/raster.h"
#include "shell/draw2d.h"
#include "shell/entry.h"
#include "shell/fonts.h"
#include "shell/loadingbar.h"
#include "shell/screentext.h"
#include "support/glide_recorder.h"
#include "support/software_screen.h"
#include "support/testing.h"
#include "world/textures.h"

using namespace glide_recorder;
using testing_support::ReadFileBytes;

namespace {

struct Rgb {
  int r, g, b;
};

class Scene : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override { testing_support::OpenSoftwareScreen(GetParam()); }
  void TearDown() override { testing_support::CloseSoftwareScreen(); }
  bool Exact() const { return GetParam() == 32; }

  // The presented frame.
  Rgb Shown(int32_t x, int32_t y) {
    if (shown_.empty()) {
      int32_t w = 0, h = 0;
      EXPECT_EQ(DDReadPresentedFrame(&shown_, &w, &h), 1);
      EXPECT_EQ(w, 640);
      EXPECT_EQ(h, 480);
    }
    const uint32_t p = shown_.at(static_cast<size_t>(y) * 640 + static_cast<size_t>(x));
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
  }
  void Present() {
    End3DFrame();
    shown_.clear();
  }
  // Within `tolerance` of `want` (colours quantised to the 16-bit layout when not exact).
  void ExpectNear(int32_t x, int32_t y, Rgb want, int tolerance, const char* what) {
    const Rgb got = Shown(x, y);
    const int slack = tolerance + (Exact() ? 0 : 8);
    EXPECT_LE(std::abs(got.r - want.r), slack) << what << " at " << x << "," << y << " red " << got.r;
    EXPECT_LE(std::abs(got.g - want.g), slack) << what << " at " << x << "," << y << " green " << got.g;
    EXPECT_LE(std::abs(got.b - want.b), slack) << what << " at " << x << "," << y << " blue " << got.b;
  }

  // The screenshot holds the frame presented, pixel for pixel (each channel's
  // low bits are zero in the file when the screen has fewer).
  void ExpectScreenshotShowsTheFrame(const char* name) {
    std::vector<uint8_t> f = ReadFileBytes(name);
    ASSERT_EQ(f.size(), 54u + 640u * 480u * 3u) << name;
    const int keepRed = Exact() ? 0xFF : 0xF8, keepGreen = Exact() ? 0xFF : 0xFC, keepBlue = keepRed;
    int wrong = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        const uint8_t* p = f.data() + 54 + ((479 - y) * 640 + x) * 3;
        const Rgb s = Shown(x, y);
        if (p[0] != (s.b & keepBlue) || p[1] != (s.g & keepGreen) || p[2] != (s.r & keepRed)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << name;
  }

  std::vector<uint32_t> shown_;
};

// A 16-bit page with one solid rectangle of `colour` (1-5-5-5) on transparent black.
std::vector<uint16_t> SolidPage(int x0, int y0, int w, int h, uint16_t colour) {
  std::vector<uint16_t> texels(256 * 256, 0);
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) texels[y * 256 + x] = colour;
  return texels;
}

TEST_P(Scene, EachPrimitiveLandsOnItsPixels) {
  Begin3DFrame();
  DrawFlatRect(100, 100, 50, 40, 0x336699);
  DrawAdditiveRect(130, 120, 40, 40, 0x102030);
  DrawShadedRect(300, 100, 40, 40, 200, 10, 10, 200, 10, 10, 200, 10, 10, 200, 10, 10);
  ViewSize = 0.5f;  // virtual (480, 360) + (80, 40) lands at (400, 300) + (40, 20)
  DrawShadedRectScaled(480, 360, 80, 40, 0x0A14C8, 0x0A14C8, 0x0A14C8, 0x0A14C8);
  ViewSize = 1.0f;
  // A white sprite tinted, a sprite that darkens by colour over a flat rectangle, a mirrored one.
  std::vector<uint16_t> page = SolidPage(16, 16, 32, 32, 0xFFFF);
  Download16BitPage(9, page.data());
  ASSERT_EQ(IsTexturePageResident(9), 1);
  const TextureArea area = MakeArea("SPOT", 9, 16, 16, 32, 32);
  DrawSpriteRect(400, 100, 1, 1, &area, 255, 128, 0, 0);
  DrawFlatRect(400, 200, 64, 32, 0x808080);
  DrawSpriteRect(400, 200, 1, 1, &area, 255, 255, 255, 2);
  DrawSpriteRect(300, 300, -2, 1, &area, 0, 0, 255, 0);
  Present();

  ExpectNear(100, 100, {0x33, 0x66, 0x99}, 0, "flat, first pixel");
  ExpectNear(129, 139, {0x33, 0x66, 0x99}, 0, "flat, last row");
  ExpectNear(150, 100, {0, 0, 0}, 0, "right of the flat rectangle");
  ExpectNear(100, 140, {0, 0, 0}, 0, "below the flat rectangle");
  ExpectNear(140, 130, {0x43, 0x86, 0xC9}, 0, "added onto the flat rectangle");
  ExpectNear(160, 150, {0x10, 0x20, 0x30}, 0, "added onto black");
  ExpectNear(320, 120, {200, 10, 10}, 1, "shaded, one colour");
  ExpectNear(339, 139, {200, 10, 10}, 1, "shaded, last pixel");
  ExpectNear(340, 120, {0, 0, 0}, 0, "right of the shaded rectangle");
  ExpectNear(400, 300, {10, 20, 200}, 1, "scaled shaded, first pixel");
  ExpectNear(439, 319, {10, 20, 200}, 1, "scaled shaded, last pixel");
  ExpectNear(440, 310, {0, 0, 0}, 0, "right of the scaled rectangle");
  ExpectNear(420, 320, {0, 0, 0}, 0, "below the scaled rectangle");
  ExpectNear(415, 115, {255, 128, 0}, 2, "tinted sprite");
  ExpectNear(432, 115, {0, 0, 0}, 0, "right of the sprite");
  ExpectNear(415, 215, {0, 0, 0}, 0, "white sprite darkening by colour");
  ExpectNear(450, 215, {0x80, 0x80, 0x80}, 0, "beside the darkening sprite");
  ExpectNear(250, 315, {0, 0, 255}, 2, "mirrored sprite, left of x");
  ExpectNear(302, 315, {0, 0, 0}, 0, "mirrored sprite, right of x");
}

// The colour Gouraud shading gives at a pixel of the loading bar's rectangle
// (the device samples at whole pixel positions, as Direct3D does).
Rgb ShadedAt(float px, float py, float x, float y, float w, float h, const Rgb (&c)[4]) {
  // c: top-left, top-right, bottom-right, bottom-left. Split along top-left to bottom-right.
  const float u = (px - x) / w, v = (py - y) / h;
  auto mix = [&](float a, float b, float d) {
    return Rgb{static_cast<int>(std::lround(a * c[0].r + b * c[2].r + d * (v > u ? c[3].r : c[1].r))),
               static_cast<int>(std::lround(a * c[0].g + b * c[2].g + d * (v > u ? c[3].g : c[1].g))),
               static_cast<int>(std::lround(a * c[0].b + b * c[2].b + d * (v > u ? c[3].b : c[1].b)))};
  };
  // Below the diagonal: (top-left, bottom-right, bottom-left); above: (top-left, bottom-right, top-right).
  return v > u ? mix(1 - v, u, v - u) : mix(1 - u, v, u - v);
}

TEST_P(Scene, TheLoadingBarAndShadowedTextAreWhatTheScreenshotShows) {
  StartLoadingBar(1000, 100, 400, 440, 20);
  LoadingBytesRead = 500;
  DrawLoadingBar();
  shown_.clear();
  ASSERT_FLOAT_EQ(LoadingBarDrawnWidth, 220);
  const Rgb corners[4] = {{255, 0, 0}, {127, 127, 0}, {0, 127, 0}, {0, 0, 255}};
  for (auto [x, y] : {std::pair{101, 401}, {318, 401}, {101, 418}, {318, 418}, {200, 410}, {150, 405}, {260, 415}})
    ExpectNear(x, y, ShadedAt(x, y, 100, 400, 220, 20, corners), 4, "loading bar");
  ExpectNear(99, 410, {0, 0, 0}, 0, "left of the bar");
  ExpectNear(320, 410, {0, 0, 0}, 0, "right of the bar");
  SaveScreenshot();
  ExpectScreenshotShowsTheFrame("PIC_0001.BMP");

  // The game font's A: a white 10 x 16 glyph on a 16-bit page of the texture cache.
  std::vector<uint16_t> page = SolidPage(0, 0, 10, 16, 0xFFFF);
  TextureArea areas[] = {MakeArea("FONT65", 12, 0, 0, 10, 16)};
  TextureAreas = areas;
  TextureAreaCount = 1;
  Download16BitPage(12, page.data());
  LoadGameFonts();
  ASSERT_EQ(FontPage, 12);
  Begin3DFrame();
  DrawFlatRect(0, 0, 640, 480, 0x808080);
  DrawShadowedText(100, 100, "AA", 0, 0, 0, 255, 0);
  Present();
  // The glyphs span 9.5 x 15.5 pixels, 9 apart; the shadow 2 pixels right and down.
  ExpectNear(104, 107, {0, 255, 0}, 2, "first glyph");
  ExpectNear(113, 107, {0, 255, 0}, 2, "second glyph");
  ExpectNear(119, 116, {0, 0, 0}, 0, "shadow of the second glyph");
  ExpectNear(104, 99, {0x80, 0x80, 0x80}, 0, "above the text");
  ExpectNear(123, 107, {0x80, 0x80, 0x80}, 0, "right of the shadow");
  ExpectNear(300, 300, {0x80, 0x80, 0x80}, 0, "far away");
  SaveScreenshot();

  ExpectScreenshotShowsTheFrame("PIC_0002.BMP");
}

INSTANTIATE_TEST_SUITE_P(Depths, Scene, ::testing::Values(16, 32),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return std::to_string(info.param) + "Bit";
                         });

}  // namespace
