// Glide triangles through the Direct3D back end into the pixels of the back
// buffer: untextured and textured drawing, the blend modes the game uses, the
// full-bucket guard, the clear-before-flush order and a reopened window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "d3d_session.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/device.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "platform/display/ddraw_testing.h"

using namespace d3d_test;

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// Opens 640 x 480 with 32-bit pixels and no dither, so pixels compare exactly.
void OpenExact() {
  DDTestSetDither(0);
  OpenWindow(GR_RESOLUTION_640x480, 32);
}

// The back buffer as 0x00RRGGBB, read through a frame-buffer lock (which flushes).
std::vector<uint32_t> BackBuffer() {
  std::vector<uint32_t> pixels;
  FrameBufferLock lock{};
  lock.size = sizeof(GrLfbInfo_t);
  if (LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock, GR_LFB_READ_ONLY) != 1) return pixels;
  EXPECT_EQ(lock.bitsPerPixel, 32);
  pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  for (int32_t y = 0; y < kHeight; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * kWidth,
                static_cast<const uint8_t*>(lock.pointer) + static_cast<size_t>(y) * lock.stride, kWidth * 4);
  UnlockFrameBuffer(GR_BUFFER_BACKBUFFER, GR_LFB_READ_ONLY);
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

uint32_t Grey(uint32_t v) { return v << 16 | v << 8 | v; }

void Untextured() {
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_NONE, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_ITERATED, FXFALSE);
}

void Textured() {
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_TEXTURE, FXFALSE);
}

void Blend(GrAlphaBlendFnc_t src, GrAlphaBlendFnc_t dst) {
  GlideTable.grAlphaBlendFunction(src, dst, GR_BLEND_ONE, GR_BLEND_ZERO);
}

// A rectangle of two triangles over pixel centres x0..x1-1, y0..y1-1, in one colour.
void Rectangle(float x0, float y0, float x1, float y1, float r, float g, float b) {
  GrVertex v[4] = {Vertex(x0 - 0.5f, y0 - 0.5f, r, g, b), Vertex(x1 - 0.5f, y0 - 0.5f, r, g, b),
                   Vertex(x1 - 0.5f, y1 - 0.5f, r, g, b), Vertex(x0 - 0.5f, y1 - 0.5f, r, g, b)};
  GlideTable.grDrawPolygonVertexList(4, v);
}

}  // namespace

TEST(Pixels, AGlideTriangleReachesTheBackBuffer) {
  OpenExact();
  Untextured();
  Blend(GR_BLEND_ONE, GR_BLEND_ZERO);
  const GrVertex a = Vertex(100.0f, 100.0f, 255, 0, 0), b = Vertex(200.0f, 100.0f, 255, 0, 0),
                 c = Vertex(100.0f, 200.0f, 255, 0, 0);
  GlideTable.grDrawTriangle(&a, &b, &c);
  const std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * kWidth + x]; };
  EXPECT_EQ(at(110, 110), 0xFF0000u);
  EXPECT_EQ(at(140, 150), 0xFF0000u);
  EXPECT_EQ(at(190, 190), 0u);
  EXPECT_EQ(at(99, 150), 0u);
  int32_t red = 0, other = 0;
  for (uint32_t p : pixels) {
    if (p == 0xFF0000u) ++red;
    else if (p != 0) ++other;
  }
  // About half of a 100 x 100 square.
  EXPECT_GT(red, 4900);
  EXPECT_LT(red, 5100);
  EXPECT_EQ(other, 0);
}

// A 16-bit page whose every texel says where it is, drawn 1:1 with point
// sampling: each pixel shows its own texel, so the download, the conversion,
// the address of the page and the texel coordinates all hold.
TEST(Pixels, APageDrawnOneToOneShowsEveryTexel) {
  OpenExact();
  std::vector<uint16_t> texels(256 * 256);
  for (uint32_t t = 0; t < 256; ++t)
    for (uint32_t s = 0; s < 256; ++s) texels[t * 256 + s] = static_cast<uint16_t>(s | t << 8);
  DownloadSixteenBitPage(0x1C0000, &texels);  // page 28
  ASSERT_EQ(CurrentPage, 28);
  Textured();
  Blend(GR_BLEND_ONE, GR_BLEND_ZERO);
  GlideTable.grTexFilterMode(0, GR_TEXTUREFILTER_POINT_SAMPLED, GR_TEXTUREFILTER_POINT_SAMPLED);
  GrVertex v[4] = {Vertex(-0.5f, -0.5f, 255, 255, 255, 0, 0), Vertex(255.5f, -0.5f, 255, 255, 255, 256, 0),
                   Vertex(255.5f, 255.5f, 255, 255, 255, 256, 256), Vertex(-0.5f, 255.5f, 255, 255, 255, 0, 256)};
  GlideTable.grDrawPolygonVertexList(4, v);
  const std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_FALSE(pixels.empty());
  auto widen = [](uint32_t five) { return five << 3 | five >> 2; };
  int32_t wrong = 0;
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x) {
      const uint32_t texel = x | y << 8;
      const uint32_t wanted =
          widen((texel >> 10) & 31) << 16 | widen((texel >> 5) & 31) << 8 | widen(texel & 31);
      if (pixels[y * kWidth + x] != wanted) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pixels[256], 0u);
  EXPECT_EQ(pixels[256 * kWidth], 0u);
}

struct BlendPixelCase {
  const char* name;
  GrAlphaBlendFnc_t src, dst;
  uint32_t colour;  // the drawn grey
  double wanted;    // over a grey 128 background, from the Direct3D blend the row sets
};

class BlendPixelTest : public testing::TestWithParam<BlendPixelCase> {};

TEST_P(BlendPixelTest, GiveTheRowsBlendOverAGreyBackground) {
  const BlendPixelCase& c = GetParam();
  OpenExact();
  GlideTable.grBufferClear(Grey(128), 0, 0xFFFF);
  // The game's alpha reference, and a white page whose texels carry no alpha
  // bit (so the darkening's alpha test lets them through): the vertex colour shows.
  GlideTable.grAlphaTestReferenceValue(130);
  std::vector<uint16_t> white(256 * 256, 0x7FFF);
  DownloadSixteenBitPage(0x60000, &white);
  Textured();
  Blend(c.src, c.dst);
  const float v = static_cast<float>(c.colour);
  Rectangle(10, 10, 30, 30, v, v, v);
  const std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_FALSE(pixels.empty());
  const uint32_t p = pixels[20 * kWidth + 20];
  for (uint32_t channel : {p >> 16, (p >> 8) & 0xFF, p & 0xFF})
    EXPECT_LE(std::abs(static_cast<double>(channel) - c.wanted), 1.0) << std::hex << p;
  EXPECT_EQ(pixels[5 * kWidth + 5], Grey(128));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BlendPixelTest,
    testing::Values(BlendPixelCase{"Opaque", GR_BLEND_ONE, GR_BLEND_ZERO, 100, 100.0},
                    BlendPixelCase{"Additive", GR_BLEND_ONE, GR_BLEND_ONE, 100, 228.0},
                    // dst x (1 - src), the source being the vertex colour squared.
                    BlendPixelCase{"DarkenBySourceAlpha", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, 100,
                                   128.0 * (1.0 - 100.0 * 100.0 / 255.0 / 255.0)},
                    BlendPixelCase{"DarkenBySourceColour", GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 100,
                                   128.0 * (1.0 - 100.0 / 255.0)},
                    BlendPixelCase{"Multiply", GR_BLEND_DST_COLOR, GR_BLEND_ONE, 100, 100.0 * 128.0 / 255.0 + 128.0},
                    // The added rows: the searchlights and the translucent font.
                    BlendPixelCase{"SoftAdditive", GR_BLEND_ONE, GR_BLEND_ONE_MINUS_SRC_COLOR, 100,
                                   100.0 + 128.0 * (1.0 - 100.0 / 255.0)},
                    BlendPixelCase{"Translucent", GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, 255,
                                   (255.0 * 94.0 + 128.0 * (255.0 - 94.0)) / 255.0}),
    [](const testing::TestParamInfo<BlendPixelCase>& info) { return std::string(info.param.name); });

// 1400 additive triangles with colour 1, in disjoint cells, on one page: the
// full-bucket guard splits them over two draws and loses none.
TEST(Pixels, NothingIsLostAcrossAFullBucket) {
  OpenExact();
  Untextured();
  Blend(GR_BLEND_ONE, GR_BLEND_ONE);
  GlideTable.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
  const uint32_t draws = DrawCalls();
  for (int32_t cell = 0; cell < 700; ++cell) {
    const float x = static_cast<float>(cell % 64 * 10), y = static_cast<float>(cell / 64 * 10);
    Rectangle(x, y, x + 8, y + 8, 0, 0, 1);
  }
  EXPECT_EQ(DrawCalls(), draws + 1);  // the guard's flush
  const std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_FALSE(pixels.empty());
  int32_t wrong = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t cell = y / 10 * 64 + x / 10;
      const bool covered = x % 10 < 8 && y % 10 < 8 && cell < 700;
      if (pixels[static_cast<size_t>(y) * kWidth + x] != (covered ? 1u : 0u)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// The clear does not flush: a triangle batched before it is drawn after it.
TEST(Pixels, ATriangleBatchedBeforeAClearShowsAfterTheSwap) {
  OpenExact();
  Untextured();
  Blend(GR_BLEND_ONE, GR_BLEND_ZERO);
  Rectangle(0, 0, 16, 16, 0, 255, 0);
  GlideTable.grBufferClear(Grey(64), 0, 0xFFFF);
  GlideTable.grBufferSwap(0);
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  ASSERT_EQ(DDReadPresentedFrame(&frame, &w, &h), 1);
  ASSERT_EQ(w, kWidth);
  EXPECT_EQ(frame[8 * kWidth + 8], 0x00FF00u);
  EXPECT_EQ(frame[100 * kWidth + 100], Grey(64));
}

// After a film the window opens again: additive drawing must come out additive.
TEST(Pixels, AdditiveDrawingStaysAdditiveAfterTheWindowReopens) {
  OpenExact();
  Untextured();
  Blend(GR_BLEND_ONE, GR_BLEND_ONE);
  ReopenWindow();
  GlideTable.grBufferClear(Grey(100), 0, 0xFFFF);
  Untextured();
  Blend(GR_BLEND_ONE, GR_BLEND_ONE);
  Rectangle(10, 10, 20, 20, 50, 50, 50);
  const std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_FALSE(pixels.empty());
  EXPECT_EQ(pixels[15 * kWidth + 15], Grey(150));
}

// The clip window is the device's scissor: nothing is drawn outside it.
TEST(Pixels, TheClipWindowCutsTriangles) {
  OpenExact();
  Untextured();
  Blend(GR_BLEND_ONE, GR_BLEND_ZERO);
  GlideTable.grClipWindow(100, 50, 332, 114);
  Rectangle(-100000, -100000, 100000, 100000, 255, 255, 255);
  const std::vector<uint32_t> pixels = BackBuffer();
  ASSERT_FALSE(pixels.empty());
  int32_t wrong = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const bool inside = x >= 100 && x < 332 && y >= 50 && y < 114;
      if (pixels[static_cast<size_t>(y) * kWidth + x] != (inside ? 0xFFFFFFu : 0u)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}
