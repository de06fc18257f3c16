// Inside the rasterizer: what triangle set-up hands to the span shaders.
//
// Set-up (raster.cpp) turns a triangle into fixed-point edges and attribute
// planes; a shader (raster_spans.cpp), chosen once per draw from the states,
// walks the rows and shades each span four pixels at a time.
#pragma once

#include <cstdint>

namespace raster {

// Where pixels go: the render target and its z-buffer, and the scissor.
struct Target {
  uint8_t* colour;
  int32_t colour_pitch;
  uint8_t* depth;  // floats; null when depth is off
  int32_t depth_pitch;
  int32_t x0, y0, x1, y1;  // the scissor: [x0, x1) x [y0, y1), inside the surface
};

// A texture in the form the samplers read: A8R8G8B8 texels, (width + 1) x
// (height + 1), the last column and row repeating the first, so a bilinear
// footprint never needs a second address.
struct Texture {
  const uint32_t* texels;
  int32_t width, height;  // powers of two
  int32_t width_log2;
};

// How the stage-0 arguments are fed.
enum Source : int32_t { SOURCE_DIFFUSE, SOURCE_TEXTURE, SOURCE_FACTOR, SOURCE_WHITE };

// Blend pairs with a loop of their own; the rest go through the factor table.
enum BlendKind : int32_t {
  BLEND_ADD,          // ONE, ONE
  BLEND_MULTIPLY_ADD, // DESTCOLOR, ONE
  BLEND_DARKEN,       // ZERO, INVSRCCOLOR
  BLEND_SCREEN,       // ONE, INVSRCCOLOR
  BLEND_KEEP,         // ZERO, ONE
  BLEND_TRANSLUCENT,  // SRCALPHA, INVSRCALPHA
  BLEND_FACTORS,      // any other pair
};

// Everything a shader reads that stays fixed for one draw. The 8 x 16-bit
// vectors hold one value per channel of two pixels, blue, green, red, alpha.
struct State {
  Target target;
  int32_t z_write;           // depth on: write passing depths
  int32_t z_less, z_equal, z_greater;  // -1 where the depth function passes on that outcome
  int32_t z_always;          // -1 for ALWAYS, which passes even against a NaN in the buffer
  int32_t alpha_test;        // 1: compare alpha with the reference
  int32_t alpha_less, alpha_equal, alpha_greater;  // -1 where ALPHAFUNC passes
  int32_t alpha_ref;         // 0..255
  // The combine as two products, X * Y, each channel from one source.
  Source colour_x, colour_y, alpha_x, alpha_y;
  // For the fast combines: colour = (product & keep) | constant.
  alignas(16) int16_t keep[8];
  alignas(16) int16_t constant[8];
  alignas(16) int16_t factor[8];  // TEXTUREFACTOR
  uint32_t factor_argb;
  BlendKind blend;
  uint32_t src_blend, dest_blend;  // D3DBLEND_* for BLEND_FACTORS
  int32_t dither;            // 1: the ordered dither when quantising to 5-6-5
  Texture texture;
};

// Attribute values at the first pixel of a span, and their steps along x.
struct SpanStart {
  float z, w, uw, vw;
  float dz, dw, duw, dvw;
  alignas(16) int32_t colour[4];  // blue, green, red, alpha in 16.16, rounding bias included
  alignas(16) int32_t dcolour[4];
};

// An edge stepped from row to row: `x` is the first pixel column at or right
// of the edge on the current row, exactly, in integers.
struct Edge {
  int64_t x;
  int64_t remainder;  // x * denominator - crossing, in [0, denominator)
  int64_t denominator;
  int64_t step, step_remainder;

  void Step() {
    x += step;
    remainder -= step_remainder;
    if (remainder < 0) {
      remainder += denominator;
      ++x;
    }
  }
};

// An attribute as a plane over the screen: a(x, y) = at + dx * (x - x0) + dy * (y - y0).
struct Plane {
  double at, dx, dy;
};

enum { PLANE_Z, PLANE_W, PLANE_UW, PLANE_VW, PLANE_BLUE, PLANE_GREEN, PLANE_RED, PLANE_ALPHA, PLANE_COUNT };

// A triangle ready for the row walk.
struct Setup {
  int32_t y_begin, y_mid, y_end;  // rows drawn [y_begin, y_end); the lower edge from y_mid on
  int32_t long_edge_left;         // 1: the top-to-bottom edge bounds the left side
  Edge long_edge, upper_edge, lower_edge;
  double x0, y0;                  // the planes' origin
  Plane planes[PLANE_COUNT];
  // The planes' steps along x as the spans use them.
  float dz, dw, duw, dvw;
  alignas(16) int32_t dcolour[4];
};

// 16.16 fixed point, clamped far inside the 32-bit range.
inline int32_t ToFixed(double v) {
  v *= 65536.0;
  if (!(v > -1073741824.0)) return -1073741824;
  if (v > 1073741824.0) return 1073741824;
  return static_cast<int32_t>(v);
}

// The attributes at pixel (x, y), the first pixel of a span.
template <bool DEPTH, bool TEXTURE>
inline void StartSpan(const Setup& t, int32_t x, int32_t y, SpanStart* s) {
  const double dx = static_cast<double>(x) - t.x0, dy = static_cast<double>(y) - t.y0;
  const Plane* p = t.planes;
  if (DEPTH) s->z = static_cast<float>(p[PLANE_Z].at + p[PLANE_Z].dx * dx + p[PLANE_Z].dy * dy);
  if (TEXTURE) {
    s->w = static_cast<float>(p[PLANE_W].at + p[PLANE_W].dx * dx + p[PLANE_W].dy * dy);
    s->uw = static_cast<float>(p[PLANE_UW].at + p[PLANE_UW].dx * dx + p[PLANE_UW].dy * dy);
    s->vw = static_cast<float>(p[PLANE_VW].at + p[PLANE_VW].dx * dx + p[PLANE_VW].dy * dy);
  }
  // Half a step of bias, so the shaders' truncation rounds to nearest.
  for (int c = 0; c < 4; ++c) {
    const Plane& q = p[PLANE_BLUE + c];
    s->colour[c] = ToFixed(q.at + q.dx * dx + q.dy * dy + 0.5);
  }
}

using TriangleShader = void (*)(const State& state, const Setup& setup, uint32_t* written);
using SpanShader = void (*)(const State& state, const SpanStart& start, int32_t x, int32_t y, int32_t count,
                            uint32_t* written);

struct Shader {
  TriangleShader triangle;
  SpanShader span;
};

enum DepthPath : int32_t { DEPTH_OFF, DEPTH_ON };
enum TexturePath : int32_t { TEXTURE_NONE, TEXTURE_POINT, TEXTURE_LINEAR };
enum CombinePath : int32_t { COMBINE_FAST, COMBINE_GENERIC };
enum BlendPath : int32_t { BLEND_OFF, BLEND_ON };

// The shader for one combination of paths; `bytes_per_pixel` 2 (R5G6B5) or 4 (X8R8G8B8).
Shader FindShader(int32_t bytes_per_pixel, DepthPath depth, TexturePath texture, CombinePath combine,
                  BlendPath blend);

}  // namespace raster
