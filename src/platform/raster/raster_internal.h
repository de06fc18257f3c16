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

  void Step() {
    x += step;
    remainder -= step_remainder;
    if (remainder < 0) {
      remainder += denominator;
      ++x;
    }
  }
};

// The attributes, in the order the planes keep them: depth, 1/w, u/w, v/w,
// then blue, green, red and alpha in 16.16 fixed point.
enum { PLANE_Z, PLANE_W, PLANE_UW, PLANE_VW, PLANE_BLUE, PLANE_GREEN, PLANE_RED, PLANE_ALPHA, PLANE_COUNT };

// A triangle ready for the row walk.
struct Setup {
  int32_t y_begin, y_mid, y_end;  // rows drawn [y_begin, y_end); the lower edge from y_mid on
  int32_t x_begin, x_end;         // the columns it can reach, inside the scissor
  int32_t long_edge_left;         // 1: the top-to-bottom edge bounds the left side
  Edge long_edge, upper_edge, lower_edge;
  // Each attribute as a plane: its value at column 0 of row y_begin (the
  // colours with half a step of rounding bias), and its steps along a row and
  // down a column.
  alignas(16) double at[PLANE_COUNT];
  alignas(16) double dx[PLANE_COUNT];
  alignas(16) double dy[PLANE_COUNT];
  // The steps along a row as the spans use them.
  alignas(16) float step[4];
  alignas(16) int32_t dcolour[4];
};

// The rows of a triangle from the top: the columns [l, r) each one covers,
// cut to the scissor's [x0, x1).
struct RowWalk {
  const Setup& t;
  Edge along, other;
  int64_t x0, x1;

  RowWalk(const Setup& setup, int64_t clip_x0, int64_t clip_x1)
      : t(setup), along(setup.long_edge), other(setup.y_begin < setup.y_mid ? setup.upper_edge : setup.lower_edge),
        x0(clip_x0), x1(clip_x1) {}

  // Row y, for y from y_begin up, each in turn; empty when l >= r.
  void Columns(int32_t y, int64_t* l, int64_t* r) {
    if (y == t.y_mid) other = t.lower_edge;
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

using TriangleShader = void (*)(const State& state, const Setup* setups, int32_t count, uint32_t* written);
using PixelShader = void (*)(const State& state, const Pixel& pixel, int32_t x, int32_t y, uint32_t* written);

struct Shader {
  TriangleShader triangles;
  PixelShader pixel;
};

enum DepthPath : int32_t { DEPTH_OFF, DEPTH_ON };
enum TexturePath : int32_t { TEXTURE_NONE, TEXTURE_POINT, TEXTURE_LINEAR };
enum CombinePath : int32_t { COMBINE_FAST, COMBINE_GENERIC };
enum BlendPath : int32_t { BLEND_OFF, BLEND_ON };

// The shader for one combination of paths; `bytes_per_pixel` 2 (R5G6B5) or 4 (X8R8G8B8).
Shader FindShader(int32_t bytes_per_pixel, DepthPath depth, TexturePath texture, CombinePath combine,
                  BlendPath blend);

}  // namespace raster
