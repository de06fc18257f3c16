// Helpers of the rasterizer tests: a small render target with a z-buffer on
// the display layer's own device, vertices, textures, and an independent
// reading of the coverage rule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/display/ddraw.h"
#include "platform/display/ddraw_testing.h"

namespace raster_test {

// A device drawing into a `width` x `height` target of 16 (R5G6B5) or 32
// (X8R8G8B8) bits, with a float z-buffer. States as the game sets them up:
// no culling, no dither, depth LESSEQUAL with writes, no blending.
struct Canvas {
  Canvas(int32_t width, int32_t height, int32_t bits = 32);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void Scissor(uint32_t x, uint32_t y, uint32_t w, uint32_t h);
  void Fill(uint32_t raw);  // every pixel's raw value
  void ClearDepth(float z);
  void Set(D3DRENDERSTATETYPE state, uint32_t value);
  void Stage(D3DTEXTURESTAGESTATETYPE state, uint32_t value);
  void Triangles(const std::vector<D3DTLVERTEX>& vertices);
  void Lines(const std::vector<D3DTLVERTEX>& vertices);

  uint32_t Raw(int32_t x, int32_t y) const;
  uint32_t Rgb(int32_t x, int32_t y) const;  // 0x00RRGGBB
  float Depth(int32_t x, int32_t y) const;

  // A texture of A1R5G5B5 texels written through Lock, bound to stage 0.
  IDirect3DTexture2* Texture(int32_t w, int32_t h, const std::function<uint16_t(int32_t, int32_t)>& texel);
  void Bind(IDirect3DTexture2* texture);

  int32_t width, height;
  IDirectDraw* dd = nullptr;
  IDirectDraw4* dd4 = nullptr;
  IDirect3D3* d3d = nullptr;
  IDirectDrawSurface4* target = nullptr;
  IDirectDrawSurface4* zbuffer = nullptr;
  IDirect3DDevice3* device = nullptr;
  IDirect3DViewport3* viewport = nullptr;
  std::vector<IDirect3DTexture2*> textures;
};

D3DTLVERTEX V(float x, float y, uint32_t colour = 0xFFFFFFFFu, float z = 0.5f, float rhw = 1.0f, float tu = 0.0f,
              float tv = 0.0f);

// A triangle big enough to cover the whole of any canvas here.
std::vector<D3DTLVERTEX> Cover(uint32_t colour, float z = 0.5f);

// Whether a triangle, its vertices snapped to 1/256 pixel, covers the pixel
// centre (px, py): inside, or on a top or left edge.
bool Covers(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c, int32_t px, int32_t py);

// round(a * b / 255).
int32_t Mul(int32_t a, int32_t b);

// A suite whose tests run twice: small triangles shaded as pixel lists, and
// every triangle row by row.
class BothPaths : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { DDTestSetSmallTriangleLanes(GetParam() ? 1 : 0); }
};
std::string PathName(const testing::TestParamInfo<bool>& info);
#define RASTER_BOTH_PATHS(suite) INSTANTIATE_TEST_SUITE_P(Paths, suite, testing::Bool(), raster_test::PathName)

// A small deterministic generator for test geometry.
struct Lcg {
  uint32_t state;
  uint32_t Next();
  float Uniform(float lo, float hi);  // multiples of 1/64 in [lo, hi)
};

}  // namespace raster_test
