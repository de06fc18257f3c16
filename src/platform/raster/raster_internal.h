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
  uint32_t z_func;           // D3DCMP_*, never NEVER (such a draw draws nothing)
  int32_t z_write;           // depth on: write passing depths
  int32_t alpha_test;        // 1: compare alpha with the reference
  uint32_t alpha_func;       // D3DCMP_*, neither NEVER nor ALWAYS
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
  int32_t lane_lists;        // 1: small triangles are shaded as lists of pixels
  Texture texture;
};

// An edge stepped from row to row: `x` is the first pixel column at or right
// of the edge on the current row, exactly, in integers.
struct Edge {
  int64_t x;
  int64_t remainder;  // x * denominator - crossing, in [0, denominator)
  int64_t denominator;
  int64_t step, step_remainder;

  // Without a branch: whether the remainder wraps is as good as random.
  void Step() {
    remainder -= step_remainder;
    const int64_t wrapped = remainder >> 63;  // -1 when it went below 0
    remainder += denominator & wrapped;
    x += step - wrapped;
  }
};

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The edge from (xa, ya) down to (xb, yb), in 1/256 pixel, on pixel row
// `row`: the same columns whichever row the walk starts from, so a tile that
// starts half-way down a triangle sees exactly the columns a walk from its top would.
inline void InitEdge(Edge* e, int64_t xa, int64_t ya, int64_t xb, int64_t yb, int64_t row) {
  const int64_t dy = yb - ya, dx = xb - xa;
  e->denominator = 256 * dy;
  const int64_t crossing = xa * dy + (row * 256 - ya) * dx;
  e->x = CeilDiv(crossing, e->denominator);
  e->remainder = e->x * e->denominator - crossing;
  e->step = FloorDiv(256 * dx, e->denominator);
  e->step_remainder = 256 * dx - e->step * e->denominator;
}

// The attributes, in the order the planes keep them: depth, 1/w, u/w, v/w,
// then blue, green, red and alpha in 16.16 fixed point.
enum { PLANE_Z, PLANE_W, PLANE_UW, PLANE_VW, PLANE_BLUE, PLANE_GREEN, PLANE_RED, PLANE_ALPHA, PLANE_COUNT };

// A triangle ready for the row walk. Everything here depends on the triangle
// and the scissor only, never on the tile being drawn, so every tile of a
// triangle computes each of its pixels from the same numbers.
struct Setup {
  int32_t y_begin, y_mid, y_end;  // rows drawn [y_begin, y_end); the lower edge from y_mid on
  int32_t x_begin, x_end;         // the columns it can reach, inside the scissor
  int32_t long_edge_left;         // 1: the top-to-bottom edge bounds the left side
  int32_t xa, ya, xb, yb, xc, yc; // the snapped corners (1/256 pixel), top to bottom
  // Each attribute as a plane: its value at column 0 of row y_begin (the
  // colours with half a step of rounding bias), and its steps along a row and
  // down a column.
  alignas(16) double at[PLANE_COUNT];
  alignas(16) double dx[PLANE_COUNT];
  alignas(16) double dy[PLANE_COUNT];
};

// An already scaled 16.16 value, rounded, clamped far inside the 32-bit range.
inline int32_t ToFixed(double v) {
  if (!(v > -1073741824.0)) return -1073741824;
  if (v > 1073741824.0) return 1073741824;
  const double s = v + 0.5;
  const int32_t t = static_cast<int32_t>(s);
  return t - (static_cast<double>(t) > s);
}

inline float ClampToFloat(double v) {
  if (!(v > -1e37)) return v != v ? 0.0f : -1e37f;
  return v > 1e37 ? 1e37f : static_cast<float>(v);
}

// A triangle's steps along a row as the spans use them: z, 1/w, u/w and v/w
// as floats, the colours in 16.16. Worked out where a span needs them, as
// the small triangles' lane lists never do.
struct RowSteps {
  alignas(16) float step[4];
  alignas(16) int32_t dcolour[4];

  explicit RowSteps(const Setup& t) {
    for (int k = 0; k < 4; ++k) {
      step[k] = ClampToFloat(t.dx[k]);
      dcolour[k] = ToFixed(t.dx[PLANE_BLUE + k]);
    }
  }
};

// The part of the target one call draws: a tile of the scissor, or all of it.
struct Clip {
  int32_t x0, y0, x1, y1;  // [x0, x1) x [y0, y1)
};

// The rows of a triangle from row `first` down: the columns [l, r) each one
// covers, cut to the scissor's [x0, x1).
struct RowWalk {
  const Setup& t;
  Edge along, other;
  int64_t x0, x1;
  int32_t first;

  RowWalk(const Setup& s, int32_t first_row, int64_t clip_x0, int64_t clip_x1)
      : t(s), x0(clip_x0), x1(clip_x1), first(first_row) {
    InitEdge(&along, s.xa, s.ya, s.xc, s.yc, first);
    if (first < s.y_mid) InitEdge(&other, s.xa, s.ya, s.xb, s.yb, first);
    else InitEdge(&other, s.xb, s.yb, s.xc, s.yc, first);
  }

  // Row y, for y from `first` up, each in turn; empty when l >= r.
  void Columns(int32_t y, int64_t* l, int64_t* r) {
    if (y == t.y_mid && y > first) InitEdge(&other, t.xb, t.yb, t.xc, t.yc, y);
    const int64_t left = t.long_edge_left ? along.x : other.x, right = t.long_edge_left ? other.x : along.x;
    *l = left < x0 ? x0 : left;
    *r = right > x1 ? x1 : right;
    along.Step();
    other.Step();
  }
};

// One attribute set at a single pixel (a line's), for the span shaders.
struct Pixel {
  alignas(16) float attributes[4];  // z, 1/w, u/w, v/w
  alignas(16) int32_t colour[4];    // 16.16, rounding bias included
};

// Shades the triangles' pixels inside `clip`.
using TriangleShader = void (*)(const State& state, const Setup* setups, int32_t count, const Clip& clip,
                                uint32_t* written);
using PixelShader = void (*)(const State& state, const Pixel& pixel, int32_t x, int32_t y, uint32_t* written);

struct Shader {
  TriangleShader triangles;
  PixelShader pixel;
};

enum DepthPath : int32_t { DEPTH_OFF, DEPTH_ON };
enum TexturePath : int32_t { TEXTURE_NONE, TEXTURE_POINT, TEXTURE_LINEAR };
enum CombinePath : int32_t { COMBINE_FAST, COMBINE_GENERIC };
enum BlendPath : int32_t { BLEND_OFF, BLEND_ON };

// The instruction sets the shaders are built for: SSE2 everywhere, AVX2 where
// the processor has it. Both draw the same pixels.
enum InstructionSet : int32_t { ISA_SSE2, ISA_AVX2 };

// The shader for one combination of paths; `bytes_per_pixel` 2 (R5G6B5) or 4 (X8R8G8B8).
Shader FindShader(InstructionSet isa, int32_t bytes_per_pixel, DepthPath depth, TexturePath texture,
                  CombinePath combine, BlendPath blend);
// Each instruction set's own table (raster_spans.cpp, raster_spans_avx2.cpp).
Shader FindShaderSse2(int32_t bytes_per_pixel, DepthPath depth, TexturePath texture, CombinePath combine,
                      BlendPath blend);
Shader FindShaderAvx2(int32_t bytes_per_pixel, DepthPath depth, TexturePath texture, CombinePath combine,
                      BlendPath blend);

}  // namespace raster
