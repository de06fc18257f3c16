// The spare bytes after a surface's last row are there so that the shaders
// may read whole groups of pixels past it: nothing drawn may ever write them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/display/ddraw_objects.h"
#include "raster_testing.h"

using namespace raster_test;

namespace {

class SpareBytes : public BothPaths {};

constexpr uint8_t kSpare = 0xA5;

// The bytes after the last row of `s`.
std::vector<uint8_t> Spare(const IDirectDrawSurface4* s) {
  DDTestFinishDrawing();
  const size_t rows = static_cast<size_t>(Object(s)->pitch) * static_cast<size_t>(Object(s)->height);
  return std::vector<uint8_t>(Object(s)->memory.begin() + static_cast<std::ptrdiff_t>(rows), Object(s)->memory.end());
}

void FillSpare(IDirectDrawSurface4* s) {
  const size_t rows = static_cast<size_t>(Object(s)->pitch) * static_cast<size_t>(Object(s)->height);
  std::fill(Object(s)->memory.begin() + static_cast<std::ptrdiff_t>(rows), Object(s)->memory.end(), kSpare);
}

TEST_P(SpareBytes, DrawsEndingOnTheLastPixelLeaveThemAlone) {
  struct Size {
    int32_t w, h;
  };
  // A last group with one pixel in it; and rows longer than one chunk of a span.
  const Size sizes[] = {{13, 7}, {16, 5}, {301, 3}};
  for (const int32_t bits : {16, 32}) {
    for (const Size& size : sizes) {
      const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
      struct Draw {
        const char* name;
        std::vector<D3DTLVERTEX> vertices;
        bool lines;
      };
      const Draw draws[] = {
          {"whole surface", Cover(0xFFFFFFFFu, 0.25f), false},
          {"last row", {V(0, h - 1), V(w, h - 1), V(0, h), V(w, h - 1), V(w, h), V(0, h)}, false},
          {"bottom-right corner", {V(w - 2.5f, h - 2.5f), V(w + 0.5f, h - 2.5f), V(w + 0.5f, h + 0.5f)}, false},
          {"line along the last row", {V(0, h - 1), V(w, h - 1)}, true},
          {"line down the last column", {V(w - 1, 0), V(w - 1, h)}, true},
      };
      for (const bool blend : {false, true}) {
        for (const Draw& d : draws) {
          SCOPED_TRACE(testing::Message() << bits << " bits, " << size.w << " x " << size.h << ", " << d.name
                                          << (blend ? ", blended" : ""));
          Canvas c(size.w, size.h, bits);
          c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
          c.Set(D3DRENDERSTATE_ALPHABLENDENABLE, blend ? 1 : 0);
          c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
          c.Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
          c.Fill(0);
          FillSpare(c.target);
          FillSpare(c.zbuffer);
          const std::vector<uint8_t> colour_before = Spare(c.target), depth_before = Spare(c.zbuffer);
          if (d.lines) c.Lines(d.vertices);
          else c.Triangles(d.vertices);
          // The draw did reach the last pixel...
          EXPECT_EQ(c.Rgb(size.w - 1, size.h - 1), 0xFFFFFFu);
          EXPECT_LT(c.Depth(size.w - 1, size.h - 1), 1.0f);
          // ...and nothing past it.
          EXPECT_EQ(Spare(c.target), colour_before);
          EXPECT_EQ(Spare(c.zbuffer), depth_before);
        }
      }
    }
  }
}

RASTER_BOTH_PATHS(SpareBytes);

}  // namespace
