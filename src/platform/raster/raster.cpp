// The rasterizer's set-up and its frame: the device's states turned into a
// shader and its constants, textures into the samplers' form, each draw's
// vertices copied into the frame; at a flush, vertices checked, far-out
// triangles clipped, each primitive binned to the tiles it reaches (with
// workers; the game thread alone draws the frame in one piece), and the
// tiles drawn (triangles into exact fixed-point edges and attribute planes,
// lines stepped pixel by pixel), each tile's primitives in submission order.
//
// Conventions: pixel centres at integer coordinates; vertices snapped to
// 1/256 pixel; a pixel is drawn when its centre lies inside the triangle, or on
// its top or left edge. Depth, 1/w, u/w, v/w and the colours are linear in
// screen space (Gouraud colour is not corrected for perspective; the texture is).
#include "platform/raster/raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <emmintrin.h>

#include "platform/display/ddraw_objects.h"
#include "platform/env/switches.h"
#include "platform/raster/raster_internal.h"
#include "platform/raster/raster_pool.h"
#include "platform/raster/raster_frame_testing.h"

namespace {

using namespace raster;

int32_t DitherAllowed = 1;
int32_t LaneListsAllowed = 1;
int32_t ThreadsWanted = 0;      // 0: from TAVREN_RASTER_THREADS or the machine
int32_t TileSizeWanted = 0;     // 0: the default
int32_t InstructionSetWanted = -1;  // -1: the best the processor has
int32_t BinningFailuresPlanted = -1;
int32_t QueueingFailuresPlanted = 0;  // tests: queueing attempts that run out of memory
void (*LogSink)(const char*) = nullptr;

// Tiles: smaller tiles share the work out more evenly, larger ones set up each
// triangle fewer times. Measured on the benchmark's frame (640 x 480 to
// 1600 x 1200): 128 is the fastest with workers. The game thread alone draws
// the frame in one piece, unbinned.
constexpr int32_t kDefaultTileSize = 128;
constexpr int32_t kMaxThreads = 16;
// Primitives binned as one piece of work; a frame's pieces are binned in parallel.
constexpr uint32_t kChunkPrimitives = 512;
// A frame holding this many vertices is drawn before it takes more.
constexpr size_t kMaxQueuedVertices = size_t{1} << 20;
// Round to nearest, every exception masked, no flush to zero: how the rasterizer computes.
constexpr uint32_t kRasterCsr = 0x1F80;

void Log(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  if (LogSink != nullptr) LogSink(line);
}

// Snapped positions stay within this many pixels of the origin; beyond it a
// triangle is clipped first, so the edge arithmetic fits in 64 bits.
constexpr double kGuard = 1048576.0;

// A vertex ready for set-up: what is interpolated linearly in screen space.
struct Vertex {
  double x, y;
  // By plane: sz (finite), rhw (> 0), tu * rhw, tv * rhw, then blue, green,
  // red and alpha in 0..255.
  alignas(16) float a[PLANE_COUNT];
};

// One draw's fixed part, kept with the frame until its tiles are drawn.
struct Draw {
  State state;
  Shader magnify, minify;  // the same shader unless the two filters differ
  int32_t filters_differ;
  uint32_t cull;
  // The texture's converted texels, held so that a later change of the
  // texture makes a new copy instead of changing this one under a queued triangle.
  std::shared_ptr<const std::vector<uint32_t>> texels;
};

// --- textures --------------------------------------------------------------------------

uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

// A texel of `format` as 0xAARRGGBB.
uint32_t TexelToArgb(uint32_t t, const DDPIXELFORMAT& f, const DDPalette* palette) {
  if (f.dwFlags & DDPF_PALETTEINDEXED8) {
    if (palette == nullptr) return 0xFF000000u | t * 0x010101u;
    const PALETTEENTRY& e = palette->entries[t & 0xFF];
    return 0xFF000000u | static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
  }
  if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x03E0 && f.dwBBitMask == 0x001F) {
    const uint32_t alpha = (f.dwFlags & DDPF_ALPHAPIXELS) && f.dwRGBAlphaBitMask == 0x8000 ? (t & 0x8000 ? 0xFFu : 0u)
                                                                                            : 0xFFu;
    return alpha << 24 | Widen5((t >> 10) & 31) << 16 | Widen5((t >> 5) & 31) << 8 | Widen5(t & 31);
  }
  if (f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 && f.dwBBitMask == 0x001F)
    return 0xFF000000u | Widen5(t >> 11) << 16 | Widen6((t >> 5) & 63) << 8 | Widen5(t & 31);
  uint32_t alpha = 0xFF;
  if ((f.dwFlags & DDPF_ALPHAPIXELS) && f.dwRGBAlphaBitMask != 0) {
    DDPIXELFORMAT a = f;
    a.dwRBitMask = f.dwRGBAlphaBitMask;
    alpha = DDPixelToRgb(t, a) >> 16;
  }
  return alpha << 24 | DDPixelToRgb(t, f);
}

// The samplers' copy of a texture surface, made again whenever the surface
// (or its palette) may have changed. 0 when the surface cannot be sampled.
int PrepareTexture(DDSurface* s, Texture* out) {
  if (s == nullptr) return 0;
  const int32_t w = s->width, h = s->height;
  if (w < 1 || h < 1 || w > 4096 || h > 4096 || (w & (w - 1)) != 0 || (h & (h - 1)) != 0) return 0;
  const DDPIXELFORMAT& f = s->format;
  const bool pal8 = (f.dwFlags & DDPF_PALETTEINDEXED8) != 0;
  const int32_t bpp = s->bytes_per_pixel;
  if (pal8 ? bpp != 1 : ((f.dwFlags & DDPF_RGB) == 0 || (bpp != 2 && bpp != 4))) return 0;
  if (s->memory.size() < static_cast<size_t>(s->pitch) * static_cast<size_t>(h) || s->pitch < w * bpp) return 0;
  const DDPalette* palette = pal8 ? s->palette : nullptr;
  const uint32_t palette_version = palette != nullptr ? palette->version : 0;
  const size_t stride = static_cast<size_t>(w) + 1;
  if (s->raster_version != s->version + 1 || s->raster_palette != palette ||
      s->raster_palette_version != palette_version || s->raster_texels == nullptr ||
      s->raster_texels->size() != stride * (h + 1)) {
    // A copy a queued draw still reads stays as it is; this one is new.
    if (s->raster_texels == nullptr || s->raster_texels.use_count() > 1)
      s->raster_texels = std::make_shared<std::vector<uint32_t>>();
    std::vector<uint32_t>& texels = *s->raster_texels;
    texels.resize(stride * (h + 1));
    uint32_t* out_row = texels.data();
    for (int32_t y = 0; y < h; ++y, out_row += stride) {
      const uint8_t* in = s->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
      for (int32_t x = 0; x < w; ++x) {
        uint32_t t = 0;
        if (bpp == 1) t = in[x];
        else if (bpp == 2) {
          uint16_t v;
          std::memcpy(&v, in + 2 * x, 2);
          t = v;
        } else std::memcpy(&t, in + 4 * x, 4);
        out_row[x] = TexelToArgb(t, f, palette);
      }
      out_row[w] = out_row[0];
    }
    std::memcpy(out_row, texels.data(), stride * sizeof(uint32_t));
    s->raster_version = s->version + 1;
    s->raster_palette = palette;
    s->raster_palette_version = palette_version;
  }
  out->texels = s->raster_texels->data();
  out->width = w;
  out->height = h;
  int32_t log2 = 0;
  while ((1 << log2) < w) ++log2;
  out->width_log2 = log2;
  return 1;
}

// --- states ----------------------------------------------------------------------------

InstructionSet ChosenInstructionSet() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2") != 0;
  if (InstructionSetWanted == ISA_SSE2 || !has_avx2) return ISA_SSE2;
  return ISA_AVX2;
}

bool KnownCompare(uint32_t func) { return func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS; }

void SetLanes(int16_t* lanes, int16_t b, int16_t g, int16_t r, int16_t a) {
  for (int p = 0; p < 2; ++p) {
    lanes[4 * p] = b;
    lanes[4 * p + 1] = g;
    lanes[4 * p + 2] = r;
    lanes[4 * p + 3] = a;
  }
}

// The combine: stage 0's colour and alpha operations as products of two sources.
CombinePath ChooseCombine(const uint32_t* s0, bool textured, State* st) {
  auto arg = [textured](uint32_t a) {
    switch (a & 0x0F) {
      case D3DTA_TEXTURE: return textured ? SOURCE_TEXTURE : SOURCE_WHITE;
      case D3DTA_TFACTOR: return SOURCE_FACTOR;
      default: return SOURCE_DIFFUSE;  // DIFFUSE, and CURRENT, which is the diffuse colour on stage 0
    }
  };
  auto pair = [&](uint32_t op, uint32_t a1, uint32_t a2, Source* x, Source* y) {
    switch (op) {
      case D3DTOP_DISABLE: *x = SOURCE_DIFFUSE, *y = SOURCE_WHITE; break;
      case D3DTOP_SELECTARG1: *x = arg(a1), *y = SOURCE_WHITE; break;
      case D3DTOP_SELECTARG2: *x = arg(a2), *y = SOURCE_WHITE; break;
      default: *x = arg(a1), *y = arg(a2); break;  // MODULATE
    }
    // The product is symmetric: texture first, white last.
    if (*y == SOURCE_TEXTURE || *x == SOURCE_WHITE) std::swap(*x, *y);
  };
  const uint32_t colour_op = s0[D3DTSS_COLOROP];
  pair(colour_op, s0[D3DTSS_COLORARG1], s0[D3DTSS_COLORARG2], &st->colour_x, &st->colour_y);
  // A disabled stage passes the diffuse alpha on, as does a disabled alpha operation.
  pair(colour_op == D3DTOP_DISABLE ? static_cast<uint32_t>(D3DTOP_DISABLE) : s0[D3DTSS_ALPHAOP],
       s0[D3DTSS_ALPHAARG1], s0[D3DTSS_ALPHAARG2], &st->alpha_x, &st->alpha_y);

  const uint32_t tf = st->factor_argb;
  SetLanes(st->factor, static_cast<int16_t>(tf & 0xFF), static_cast<int16_t>((tf >> 8) & 0xFF),
           static_cast<int16_t>((tf >> 16) & 0xFF), static_cast<int16_t>(tf >> 24));
  // The fast combines: colour from the diffuse colour, or texture times
  // diffuse; alpha from the product, or a constant.
  const bool diffuse = st->colour_x == SOURCE_DIFFUSE && st->colour_y == SOURCE_WHITE;
  const bool modulate = st->colour_x == SOURCE_TEXTURE && st->colour_y == SOURCE_DIFFUSE;
  int16_t constant_alpha = -1;
  if (st->alpha_y == SOURCE_WHITE && st->alpha_x == SOURCE_WHITE) constant_alpha = 255;
  if (st->alpha_y == SOURCE_WHITE && st->alpha_x == SOURCE_FACTOR) constant_alpha = static_cast<int16_t>(tf >> 24);
  const bool alpha_follows = st->alpha_y == SOURCE_WHITE &&
                             st->alpha_x == (diffuse ? SOURCE_DIFFUSE : SOURCE_TEXTURE);
  if ((!diffuse && !modulate) || (constant_alpha < 0 && !alpha_follows)) return COMBINE_GENERIC;
  if (constant_alpha < 0) {
    SetLanes(st->keep, -1, -1, -1, -1);
    SetLanes(st->constant, 0, 0, 0, 0);
  } else {
    SetLanes(st->keep, -1, -1, -1, 0);
    SetLanes(st->constant, 0, 0, 0, constant_alpha);
  }
  return COMBINE_FAST;
}

BlendPath ChooseBlend(const uint32_t* rs, State* st) {
  if (!rs[D3DRENDERSTATE_ALPHABLENDENABLE]) return BLEND_OFF;
  uint32_t src = rs[D3DRENDERSTATE_SRCBLEND], dst = rs[D3DRENDERSTATE_DESTBLEND];
  if (src < D3DBLEND_ZERO || src > D3DBLEND_INVDESTCOLOR) src = D3DBLEND_ONE;
  if (dst < D3DBLEND_ZERO || dst > D3DBLEND_INVDESTCOLOR) dst = D3DBLEND_ZERO;
  st->src_blend = src;
  st->dest_blend = dst;
  struct Pair {
    uint32_t src, dst;
    BlendKind kind;
  };
  static constexpr Pair kPairs[] = {
      {D3DBLEND_ONE, D3DBLEND_ONE, BLEND_ADD},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ONE, BLEND_MULTIPLY_ADD},
      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, BLEND_DARKEN},
      {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, BLEND_SCREEN},
      {D3DBLEND_ZERO, D3DBLEND_ONE, BLEND_KEEP},
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, BLEND_TRANSLUCENT},
  };
  if (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO) return BLEND_OFF;
  st->blend = BLEND_FACTORS;
  for (const Pair& p : kPairs)
    if (p.src == src && p.dst == dst) st->blend = p.kind;
  return BLEND_ON;
}

// The scissor: the current viewport's rectangle cut to the surface, the same
// area a clear of that viewport reaches.
int ChooseScissor(const DDDevice* dev, Target* tg) {
  RECT area{};
  if (!DDViewportArea(dev->viewport, dev->target, &area)) return 0;
  tg->x0 = area.left;
  tg->y0 = area.top;
  tg->x1 = area.right;
  tg->y1 = area.bottom;
  return 1;
}

// The draw's state and shaders; 0 when nothing it draws could reach a pixel.
int Prepare(DDDevice* dev, Draw* d) {
  DDSurface* target = dev->target;
  const int32_t bpp = target->bytes_per_pixel;
  // The shaders read whole groups of pixels: the surfaces' spare bytes must be there.
  if ((bpp != 2 && bpp != 4) ||
      target->memory.size() < static_cast<size_t>(target->pitch) * target->height + kRasterSlack)
    return 0;
  State& st = d->state;
  st = State{};
  d->texels.reset();
  Target& tg = st.target;
  tg.colour = target->memory.data();
  tg.colour_pitch = target->pitch;
  if (!ChooseScissor(dev, &tg)) return 0;
  const uint32_t* rs = dev->render_state;
  const uint32_t* s0 = dev->stage_state[0];

  DepthPath depth = DEPTH_OFF;
  DDSurface* z = target->depth;
  if (rs[D3DRENDERSTATE_ZENABLE] != D3DZB_FALSE && z != nullptr && z->width == target->width &&
      z->height == target->height && z->bytes_per_pixel == 4 &&
      z->memory.size() >= static_cast<size_t>(z->pitch) * z->height + kRasterSlack) {
    const uint32_t func = KnownCompare(rs[D3DRENDERSTATE_ZFUNC]) ? rs[D3DRENDERSTATE_ZFUNC] : D3DCMP_ALWAYS;
    if (func == D3DCMP_NEVER) return 0;
    st.z_write = rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    st.z_func = func;
    if (func != D3DCMP_ALWAYS || st.z_write) {
      depth = DEPTH_ON;
      tg.depth = z->memory.data();
      tg.depth_pitch = z->pitch;
    }
  }

  if (rs[D3DRENDERSTATE_ALPHATESTENABLE]) {
    const uint32_t func = rs[D3DRENDERSTATE_ALPHAFUNC];
    if (func == D3DCMP_NEVER) return 0;
    if (KnownCompare(func) && func != D3DCMP_ALWAYS) {
      st.alpha_test = 1;
      st.alpha_func = func;
      st.alpha_ref = static_cast<int32_t>(rs[D3DRENDERSTATE_ALPHAREF] & 0xFF);
    }
  }

  const DDTexture* texture = dev->textures[0];
  // A texture that is itself a target with queued draws is read once they are drawn.
  if (texture != nullptr) RasterFinishSurface(texture->surface);
  bool textured = texture != nullptr && PrepareTexture(texture->surface, &st.texture);
  if (textured) d->texels = texture->surface->raster_texels;
  st.factor_argb = rs[D3DRENDERSTATE_TEXTUREFACTOR];
  const CombinePath combine = ChooseCombine(s0, textured, &st);
  textured = st.colour_x == SOURCE_TEXTURE || st.colour_y == SOURCE_TEXTURE || st.alpha_x == SOURCE_TEXTURE ||
             st.alpha_y == SOURCE_TEXTURE;
  const BlendPath blend = ChooseBlend(rs, &st);
  st.dither = rs[D3DRENDERSTATE_DITHERENABLE] != 0 && bpp == 2 && DitherAllowed;
  st.lane_lists = LaneListsAllowed;
  d->cull = rs[D3DRENDERSTATE_CULLMODE];

  const TexturePath mag = !textured ? TEXTURE_NONE
                          : s0[D3DTSS_MAGFILTER] == D3DTFG_LINEAR ? TEXTURE_LINEAR : TEXTURE_POINT;
  const TexturePath min = !textured ? TEXTURE_NONE
                          : s0[D3DTSS_MINFILTER] == D3DTFN_LINEAR ? TEXTURE_LINEAR : TEXTURE_POINT;
  const InstructionSet isa = ChosenInstructionSet();
  d->magnify = FindShader(isa, bpp, depth, mag, combine, blend);
  d->minify = FindShader(isa, bpp, depth, min, combine, blend);
  d->filters_differ = mag != min;
  return 1;
}

// --- vertices and set-up ------------------------------------------------------------------

// 0 for a vertex that drops its primitive: a position that is not finite, or rhw not above 0.
int LoadVertex(const D3DTLVERTEX& in, Vertex* out) {
  if (!std::isfinite(in.sx) || !std::isfinite(in.sy) || !std::isfinite(in.rhw) || !(in.rhw > 0.0f)) return 0;
  out->x = in.sx;
  out->y = in.sy;
  // Depth is clamped at every pixel; here it only has to stay finite (NaN
  // reads as far). Texture coordinates that are not finite read as 0.
  const __m128 raw = _mm_setr_ps(in.sz, in.rhw, in.tu, in.tv);
  const __m128 keep = _mm_or_ps(_mm_cmpeq_ps(_mm_sub_ps(raw, raw), _mm_setzero_ps()),
                                _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0)));
  const __m128 lo = _mm_setr_ps(-65536.0f, 1e-20f, -1048576.0f, -1048576.0f);
  const __m128 hi = _mm_setr_ps(65536.0f, 1e20f, 1048576.0f, 1048576.0f);
  alignas(16) float f[4];
  _mm_store_ps(f, _mm_and_ps(_mm_min_ps(_mm_max_ps(raw, lo), hi), keep));
  out->a[PLANE_Z] = std::isnan(in.sz) ? 1.0f : f[0];
  out->a[PLANE_W] = f[1];
  out->a[PLANE_UW] = f[2] * f[1];
  out->a[PLANE_VW] = f[3] * f[1];
  const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(in.color)), _mm_setzero_si128());
  _mm_storeu_ps(out->a + PLANE_BLUE, _mm_cvtepi32_ps(_mm_unpacklo_epi16(bytes, _mm_setzero_si128())));
  return 1;
}

// To 1/256 pixel, rounding halves up; |v| is within the guard band.
int64_t Snap(double v) {
  const double s = v * 256.0 + 0.5;
  const int64_t t = static_cast<int64_t>(s);
  return t - (static_cast<double>(t) > s);
}

// ceil(v / 256): the first pixel centre at or after a snapped coordinate.
int64_t CeilPixel(int64_t v) { return -((-v) >> 8); }

// A primitive that reaches the scissor, as the binning leaves it for the tiles.
enum PrimitiveKind : int16_t { PRIM_TRIANGLE, PRIM_LINE, PRIM_CLEAR };

struct Primitive {
  int32_t draw;       // the frame's draw it belongs to (a clear: its clear)
  int16_t kind;
  int16_t minify;     // triangles: 1 for the draw's minifying shader
  int32_t line;       // lines: its ends in the chunk's lines
  int32_t X[3], Y[3]; // triangles: the snapped corners, 1/256 pixel
  int32_t x0, y0, x1, y1;  // the pixels it can reach, inside the scissor
  alignas(16) float a[3][PLANE_COUNT];
};

struct LineEnds {
  Vertex a, b;
};

// The triangle's pixels inside the scissor, or none: 0 when it is culled,
// has no area or misses the scissor. Fills the corners and the reach of `p`.
int CornersOf(const Vertex* const in[3], uint32_t cull, const Target& tg, Primitive* p) {
  int64_t X[3], Y[3];
  for (int k = 0; k < 3; ++k) {
    X[k] = Snap(in[k]->x);
    Y[k] = Snap(in[k]->y);
  }
  const int64_t cross = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (cross == 0) return 0;
  // y points down, so a positive cross product is clockwise on the screen.
  if ((cull == D3DCULL_CW && cross > 0) || (cull == D3DCULL_CCW && cross < 0)) return 0;
  const int64_t top = std::max<int64_t>(CeilPixel(std::min({Y[0], Y[1], Y[2]})), tg.y0);
  const int64_t bottom = std::min<int64_t>(CeilPixel(std::max({Y[0], Y[1], Y[2]})), tg.y1);
  if (top >= bottom) return 0;
  const int64_t left = std::max<int64_t>(CeilPixel(std::min({X[0], X[1], X[2]})), tg.x0);
  const int64_t right = std::min<int64_t>(CeilPixel(std::max({X[0], X[1], X[2]})), tg.x1);
  if (left >= right) return 0;
  for (int k = 0; k < 3; ++k) {
    p->X[k] = static_cast<int32_t>(X[k]);
    p->Y[k] = static_cast<int32_t>(Y[k]);
    std::memcpy(p->a[k], in[k]->a, sizeof p->a[k]);
  }
  p->x0 = static_cast<int32_t>(left);
  p->x1 = static_cast<int32_t>(right);
  p->y0 = static_cast<int32_t>(top);
  p->y1 = static_cast<int32_t>(bottom);
  return 1;
}

// The edges and planes of a binned triangle: the same for every tile it is
// drawn in, since they depend on its corners and the scissor only.
void SetUpTriangle(const Primitive& p, const Target& tg, Setup* t) {
  int a = 0, b = 1, c = 2;
  if (p.Y[b] < p.Y[a]) std::swap(a, b);
  if (p.Y[c] < p.Y[b]) std::swap(b, c);
  if (p.Y[b] < p.Y[a]) std::swap(a, b);
  const int64_t X[3] = {p.X[a], p.X[b], p.X[c]}, Y[3] = {p.Y[a], p.Y[b], p.Y[c]};
  const int64_t y_begin = std::max<int64_t>(CeilPixel(Y[0]), tg.y0);
  t->y_begin = static_cast<int32_t>(y_begin);
  t->y_end = p.y1;
  t->y_mid = static_cast<int32_t>(CeilPixel(Y[1]));
  t->x_begin = p.x0;
  t->x_end = p.x1;
  t->long_edge_left = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]) > 0;
  t->xa = p.X[a];
  t->ya = p.Y[a];
  t->xb = p.X[b];
  t->yb = p.Y[b];
  t->xc = p.X[c];
  t->yc = p.Y[c];

  // The planes through the snapped vertices, from column 0 of the first row,
  // two attributes to a register; the colours in 16.16 with half a step of
  // bias, so the shaders' truncation rounds to nearest.
  const double x0 = static_cast<double>(X[0]) / 256.0, y0 = static_cast<double>(Y[0]) / 256.0;
  const double dx1 = static_cast<double>(X[1]) / 256.0 - x0, dy1 = static_cast<double>(Y[1]) / 256.0 - y0;
  const double dx2 = static_cast<double>(X[2]) / 256.0 - x0, dy2 = static_cast<double>(Y[2]) / 256.0 - y0;
  const double inverse = 1.0 / (dx1 * dy2 - dx2 * dy1);
  const __m128d vdx1 = _mm_set1_pd(dx1 * inverse), vdy1 = _mm_set1_pd(dy1 * inverse);
  const __m128d vdx2 = _mm_set1_pd(dx2 * inverse), vdy2 = _mm_set1_pd(dy2 * inverse);
  const __m128d vx0 = _mm_set1_pd(x0), vrow = _mm_set1_pd(static_cast<double>(y_begin) - y0);
  const __m128d fixed = _mm_set1_pd(65536.0), bias = _mm_set1_pd(32768.0);
  for (int k = 0; k < PLANE_COUNT; k += 2) {
    const bool colour = k >= PLANE_BLUE;
    const __m128d scale = colour ? fixed : _mm_set1_pd(1.0);
    const __m128d v0 = _mm_mul_pd(_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.a[a] + k)))), scale);
    const __m128d v1 = _mm_mul_pd(_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.a[b] + k)))), scale);
    const __m128d v2 = _mm_mul_pd(_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p.a[c] + k)))), scale);
    const __m128d d1 = _mm_sub_pd(v1, v0), d2 = _mm_sub_pd(v2, v0);
    const __m128d gx = _mm_sub_pd(_mm_mul_pd(d1, vdy2), _mm_mul_pd(d2, vdy1));
    const __m128d gy = _mm_sub_pd(_mm_mul_pd(d2, vdx1), _mm_mul_pd(d1, vdx2));
    __m128d at = _mm_add_pd(_mm_sub_pd(v0, _mm_mul_pd(gx, vx0)), _mm_mul_pd(gy, vrow));
    if (colour) at = _mm_add_pd(at, bias);
    _mm_store_pd(t->dx + k, gx);
    _mm_store_pd(t->dy + k, gy);
    _mm_store_pd(t->at + k, at);
  }
}

Vertex Lerp(const Vertex& p, const Vertex& q, double s) {
  Vertex v;
  v.x = p.x + s * (q.x - p.x);
  v.y = p.y + s * (q.y - p.y);
  for (int k = 0; k < PLANE_COUNT; ++k) v.a[k] = static_cast<float>(p.a[k] + s * (static_cast<double>(q.a[k]) - p.a[k]));
  return v;
}

// Where edge p-q meets the line `axis` = bound, worked out from the same end
// whichever way round the edge is walked, so neighbours meet exactly.
Vertex Crossing(const Vertex& p, const Vertex& q, int axis, double bound) {
  const bool flip = p.x > q.x || (p.x == q.x && p.y > q.y);
  const Vertex& a = flip ? q : p;
  const Vertex& b = flip ? p : q;
  const double pa = axis == 0 ? a.x : a.y, pb = axis == 0 ? b.x : b.y;
  Vertex v = Lerp(a, b, (bound - pa) / (pb - pa));
  (axis == 0 ? v.x : v.y) = bound;
  return v;
}

// Cuts a polygon to the guard square; returns the new vertex count.
int ClipToGuard(Vertex* poly, int n) {
  Vertex out[16];
  for (int plane = 0; plane < 4 && n > 0; ++plane) {
    const int axis = plane / 2;
    const double bound = plane % 2 == 0 ? -kGuard : kGuard;
    auto inside = [&](const Vertex& v) {
      const double p = axis == 0 ? v.x : v.y;
      return plane % 2 == 0 ? p >= bound : p <= bound;
    };
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Vertex& cur = poly[i];
      const Vertex& prev = poly[(i + n - 1) % n];
      if (inside(cur) != inside(prev)) out[m++] = Crossing(prev, cur, axis, bound);
      if (inside(cur)) out[m++] = cur;
    }
    std::copy(out, out + m, poly);
    n = m;
  }
  return n;
}

bool BeyondGuard(const Vertex& v) { return std::fabs(v.x) > kGuard || std::fabs(v.y) > kGuard; }

// Minified when the triangle covers more texels than pixels.
int Minifies(const Draw& d, const Vertex* const v[3]) {
  if (!d.filters_differ) return 0;
  double u[3], t[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = static_cast<double>(v[k]->a[PLANE_UW]) / v[k]->a[PLANE_W];
    t[k] = static_cast<double>(v[k]->a[PLANE_VW]) / v[k]->a[PLANE_W];
  }
  const double texels = std::fabs((u[1] - u[0]) * (t[2] - t[0]) - (u[2] - u[0]) * (t[1] - t[0])) *
                        d.state.texture.width * d.state.texture.height;
  const double pixels = std::fabs((v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) - (v[2]->x - v[0]->x) * (v[1]->y - v[0]->y));
  return texels > pixels;
}

// --- lines -------------------------------------------------------------------------------

void ShadeLinePixel(const Draw& d, const Vertex& v, int32_t x, int32_t y, uint32_t* written) {
  Pixel p;
  for (int k = 0; k < 4; ++k) p.attributes[k] = v.a[k];
  for (int c = 0; c < 4; ++c) p.colour[c] = ToFixed(v.a[PLANE_BLUE + c] * 65536.0 + 32768.0);
  d.magnify.pixel(d.state, p, x, y, written);
}

// One pixel per step along the major axis: columns (or rows) from the first
// end's ceiling up to the second end's, the minor coordinate rounded. The
// pixels outside `clip` are worked out and left alone, so that each tile
// draws exactly its share of the line.
void DrawLine(const Draw& d, const Vertex& a, const Vertex& b, const Clip& clip, uint32_t* written) {
  const Target& tg = d.state.target;
  // Cut to the scissor (one pixel wider) first, so the loop is short.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - (tg.x0 - 1), (tg.x1 + 1) - a.x, a.y - (tg.y0 - 1), (tg.y1 + 1) - a.y};
  double t0 = 0.0, t1 = 1.0;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  if (!(t0 < t1)) return;
  Vertex s = Lerp(a, b, t0), e = Lerp(a, b, t1);
  const bool along_x = std::fabs(dx) >= std::fabs(dy);
  if (along_x ? e.x < s.x : e.y < s.y) std::swap(s, e);
  const double from = along_x ? s.x : s.y, to = along_x ? e.x : e.y;
  if (!(to > from)) return;
  int64_t first = static_cast<int64_t>(std::ceil(from)), last = static_cast<int64_t>(std::ceil(to));
  first = std::max<int64_t>(first, along_x ? std::max(tg.x0, clip.x0) : std::max(tg.y0, clip.y0));
  last = std::min<int64_t>(last, along_x ? std::min(tg.x1, clip.x1) : std::min(tg.y1, clip.y1));
  for (int64_t i = first; i < last; ++i) {
    const Vertex v = Lerp(s, e, (static_cast<double>(i) - from) / (to - from));
    const int64_t minor = static_cast<int64_t>(std::floor((along_x ? v.y : v.x) + 0.5));
    const int64_t x = along_x ? i : minor, y = along_x ? minor : i;
    if (x < tg.x0 || x >= tg.x1 || y < tg.y0 || y >= tg.y1) continue;
    if (x < clip.x0 || x >= clip.x1 || y < clip.y0 || y >= clip.y1) continue;
    ShadeLinePixel(d, v, static_cast<int32_t>(x), static_cast<int32_t>(y), written);
  }
}

// The pixels a line can reach, inside the scissor; 0 when none.
int LineReach(const Vertex& a, const Vertex& b, const Target& tg, Primitive* p) {
  const double lo_x = std::floor(std::min(a.x, b.x)), hi_x = std::ceil(std::max(a.x, b.x)) + 1.0;
  const double lo_y = std::floor(std::min(a.y, b.y)), hi_y = std::ceil(std::max(a.y, b.y)) + 1.0;
  p->x0 = static_cast<int32_t>(std::max<double>(lo_x, tg.x0));
  p->x1 = static_cast<int32_t>(std::min<double>(hi_x, tg.x1));
  p->y0 = static_cast<int32_t>(std::max<double>(lo_y, tg.y0));
  p->y1 = static_cast<int32_t>(std::min<double>(hi_y, tg.y1));
  return p->x0 < p->x1 && p->y0 < p->y1;
}

// --- the frame ------------------------------------------------------------------------------

// One DrawPrimitive (its draw and its vertices in the frame's copy) or one
// clear (its values, and its rectangles in the frame's list).
struct Command {
  uint32_t draw;
  int32_t kind;  // PRIM_TRIANGLE (a triangle list), PRIM_LINE (a line list) or PRIM_CLEAR
  uint32_t first_vertex;  // a clear: its first rectangle
  uint32_t primitives;
};

// A viewport clear of the colour, the depth or both, queued like a draw.
struct ClearOp {
  uint8_t* colour;  // null: the colour stays
  int32_t colour_pitch, bytes_per_pixel;
  uint32_t pixel;
  uint8_t* depth;   // null: the depth stays
  int32_t depth_pitch;
  uint32_t depth_bits;
};

// Fills `area` of the clear's surfaces: the first row pixel by pixel, the others copied from it.
void FillClear(const ClearOp& c, const Clip& area) {
  auto fill = [&](uint8_t* base, int32_t pitch, int32_t bpp, uint32_t value) {
    uint8_t* first = base + static_cast<ptrdiff_t>(area.y0) * pitch + static_cast<ptrdiff_t>(area.x0) * bpp;
    const size_t bytes = static_cast<size_t>(area.x1 - area.x0) * static_cast<size_t>(bpp);
    if (bpp == 2) {
      const uint16_t v = static_cast<uint16_t>(value);
      for (int32_t x = 0; x < area.x1 - area.x0; ++x) std::memcpy(first + 2 * x, &v, 2);
    } else {
      for (int32_t x = 0; x < area.x1 - area.x0; ++x) std::memcpy(first + 4 * x, &value, 4);
    }
    for (int32_t y = area.y0 + 1; y < area.y1; ++y)
      std::memcpy(base + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(area.x0) * bpp, first, bytes);
  };
  if (c.colour != nullptr) fill(c.colour, c.colour_pitch, c.bytes_per_pixel, c.pixel);
  if (c.depth != nullptr) fill(c.depth, c.depth_pitch, 4, c.depth_bits);
}

Clip Meet(const Clip& a, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return Clip{std::max(a.x0, x0), std::max(a.y0, y0), std::min(a.x1, x1), std::min(a.y1, y1)};
}

// A piece of the frame's primitives, binned by one thread: what reaches the
// scissor, and for each tile the list of it, in submission order.
struct Chunk {
  uint32_t command, first;  // where it starts: a command and a primitive of it
  uint32_t count;           // primitives it covers
  std::vector<Primitive> primitives;
  std::vector<LineEnds> lines;
  std::vector<uint32_t> reach;       // per primitive: its tiles, packed x0 y0 x1 y1 (8 bits each)
  std::vector<uint32_t> tile_begin;  // per tile, and one more: where its entries start
  std::vector<uint32_t> entries;     // primitive indices, tile by tile
};

}  // namespace

// One device's queue of draws, its tiles and its workers.
struct RasterFrame {
  DDDevice* device = nullptr;
  std::vector<Draw> draws;
  std::vector<Command> commands;
  std::vector<D3DTLVERTEX> vertices;
  std::vector<ClearOp> clears;
  std::vector<Clip> clear_rects;
  std::vector<DDSurface*> marked;  // surfaces with queued writes
  std::vector<Chunk> chunks;
  uint32_t chunk_count = 0;
  int32_t tile_size = kDefaultTileSize, tiles_x = 0, tiles_y = 0;
  std::atomic<uint32_t> next_chunk{0}, chunks_done{0}, next_tile{0};
  std::atomic<uint32_t> written{0};
  std::atomic<int32_t> failed{0};
  int32_t threads = 1;
  WorkerPool pool;
};

namespace {

std::vector<RasterFrame*>& Frames() {
  static std::vector<RasterFrame*> frames;
  return frames;
}

std::atomic<uint64_t> PixelsWritten{0};

// Calls `triangle(primitive)` and `line(primitive, ends)` for each primitive
// of the chunk that reaches the scissor, in order.
template <typename OnTriangle, typename OnLine>
void Generate(const RasterFrame& f, uint32_t command, uint32_t first, uint32_t count, OnTriangle triangle,
              OnLine line) {
  for (uint32_t left = count; left > 0; ++command, first = 0) {
    const Command& cmd = f.commands[command];
    const uint32_t n = std::min(left, cmd.primitives - first);
    left -= n;
    Primitive p{};
    p.draw = static_cast<int32_t>(cmd.draw);
    if (cmd.kind == PRIM_CLEAR) {
      p.kind = PRIM_CLEAR;
      for (uint32_t i = first; i < first + n; ++i) {
        const Clip& r = f.clear_rects[cmd.first_vertex + i];
        p.x0 = r.x0, p.y0 = r.y0, p.x1 = r.x1, p.y1 = r.y1;
        triangle(p);
      }
      continue;
    }
    const Draw& d = f.draws[cmd.draw];
    if (cmd.kind == PRIM_LINE) {
      p.kind = PRIM_LINE;
      for (uint32_t i = first; i < first + n; ++i) {
        const D3DTLVERTEX* v = f.vertices.data() + cmd.first_vertex + 2 * i;
        LineEnds ends;
        if (LoadVertex(v[0], &ends.a) && LoadVertex(v[1], &ends.b) && LineReach(ends.a, ends.b, d.state.target, &p))
          line(p, ends);
      }
      continue;
    }
    p.kind = PRIM_TRIANGLE;
    for (uint32_t i = first; i < first + n; ++i) {
      const D3DTLVERTEX* v = f.vertices.data() + cmd.first_vertex + 3 * i;
      Vertex r[3];
      if (!LoadVertex(v[0], &r[0]) || !LoadVertex(v[1], &r[1]) || !LoadVertex(v[2], &r[2])) continue;
      const Vertex* tri[3] = {&r[0], &r[1], &r[2]};
      if (!BeyondGuard(r[0]) && !BeyondGuard(r[1]) && !BeyondGuard(r[2])) {
        if (CornersOf(tri, d.cull, d.state.target, &p)) {
          p.minify = static_cast<int16_t>(Minifies(d, tri));
          triangle(p);
        }
        continue;
      }
      // Far out: cull on the whole triangle, then draw what is left inside the
      // guard square as a fan (its inner edges are shared, so exact).
      const double cross = (r[1].x - r[0].x) * (r[2].y - r[0].y) - (r[2].x - r[0].x) * (r[1].y - r[0].y);
      if ((d.cull == D3DCULL_CW && cross > 0) || (d.cull == D3DCULL_CCW && cross < 0) || !(cross != 0)) continue;
      Vertex poly[16] = {r[0], r[1], r[2]};
      const int m = ClipToGuard(poly, 3);
      for (int k = 1; k + 1 < m; ++k) {
        const Vertex* fan[3] = {&poly[0], &poly[k], &poly[k + 1]};
        if (CornersOf(fan, D3DCULL_NONE, d.state.target, &p)) {
          p.minify = static_cast<int16_t>(Minifies(d, fan));
          triangle(p);
        }
      }
    }
  }
}

// Set-ups gathered for one shader call, so its constants are loaded once for many triangles.
struct Batch {
  static constexpr int kSize = 32;
  const Draw* draw = nullptr;
  const Shader* shader = nullptr;
  Clip clip{};
  uint32_t* written = nullptr;
  int count = 0;
  Setup setups[kSize];

  void Flush() {
    if (count > 0) shader->triangles(draw->state, setups, count, clip, written);
    count = 0;
  }

  void Add(const Draw& d, const Primitive& p) {
    const Shader* s = p.minify ? &d.minify : &d.magnify;
    if (s != shader || &d != draw) {
      Flush();
      shader = s;
      draw = &d;
    }
    SetUpTriangle(p, d.state.target, &setups[count]);
    if (++count == kSize) Flush();
  }
};

// --- binning -----------------------------------------------------------------------------------

uint32_t PackReach(const RasterFrame& f, const Primitive& p) {
  const int32_t s = f.tile_size;
  return static_cast<uint32_t>(p.x0 / s) | static_cast<uint32_t>(p.y0 / s) << 8 |
         static_cast<uint32_t>((p.x1 - 1) / s) << 16 | static_cast<uint32_t>((p.y1 - 1) / s) << 24;
}

void BinChunk(RasterFrame& f, Chunk& c) {
  // Tests: the chunk's memory runs out (set only while no frame is drawn).
  if (BinningFailuresPlanted == 0) throw std::bad_alloc();
  c.primitives.clear();
  c.lines.clear();
  c.reach.clear();
  const size_t tiles = static_cast<size_t>(f.tiles_x) * static_cast<size_t>(f.tiles_y);
  c.tile_begin.assign(tiles + 1, 0);
  Generate(
      f, c.command, c.first, c.count,
      [&](const Primitive& p) {
        c.primitives.push_back(p);
        c.reach.push_back(PackReach(f, p));
      },
      [&](Primitive p, const LineEnds& ends) {
        p.line = static_cast<int32_t>(c.lines.size());
        c.lines.push_back(ends);
        c.primitives.push_back(p);
        c.reach.push_back(PackReach(f, p));
      });
  // Counting sort by tile: first how many each tile gets, then where.
  uint32_t* begin = c.tile_begin.data();
  const int32_t tx = f.tiles_x;
  for (uint32_t r : c.reach)
    for (uint32_t y = (r >> 8) & 0xFF; y <= r >> 24; ++y)
      for (uint32_t x = r & 0xFF; x <= ((r >> 16) & 0xFF); ++x) ++begin[y * tx + x + 1];
  for (size_t t = 0; t < tiles; ++t) begin[t + 1] += begin[t];
  c.entries.resize(begin[tiles]);
  uint32_t* entries = c.entries.data();
  // `begin` advances as entries are placed; it is moved back afterwards.
  for (uint32_t i = 0; i < c.reach.size(); ++i) {
    const uint32_t r = c.reach[i];
    for (uint32_t y = (r >> 8) & 0xFF; y <= r >> 24; ++y)
      for (uint32_t x = r & 0xFF; x <= ((r >> 16) & 0xFF); ++x) entries[begin[y * tx + x]++] = i;
  }
  for (size_t t = tiles; t > 0; --t) begin[t] = begin[t - 1];
  begin[0] = 0;
}

void DrawTile(RasterFrame& f, int32_t tile, const DDSurface& target, uint32_t* written) {
  const int32_t tx = tile % f.tiles_x, ty = tile / f.tiles_x;
  Batch batch;
  batch.written = written;
  batch.clip = Clip{tx * f.tile_size, ty * f.tile_size, std::min((tx + 1) * f.tile_size, target.width),
                    std::min((ty + 1) * f.tile_size, target.height)};
  for (uint32_t k = 0; k < f.chunk_count; ++k) {
    const Chunk& c = f.chunks[k];
    const uint32_t* e = c.entries.data() + c.tile_begin[static_cast<size_t>(tile)];
    const uint32_t* end = c.entries.data() + c.tile_begin[static_cast<size_t>(tile) + 1];
    for (; e != end; ++e) {
      const Primitive& p = c.primitives[*e];
      if (p.kind == PRIM_CLEAR) {
        batch.Flush();
        FillClear(f.clears[static_cast<size_t>(p.draw)], Meet(batch.clip, p.x0, p.y0, p.x1, p.y1));
        continue;
      }
      const Draw& d = f.draws[static_cast<size_t>(p.draw)];
      if (p.kind == PRIM_LINE) {
        batch.Flush();
        const LineEnds& ends = c.lines[static_cast<size_t>(p.line)];
        DrawLine(d, ends.a, ends.b, batch.clip, written);
      } else {
        batch.Add(d, p);
      }
    }
  }
  batch.Flush();
}

void Work(void* context, int32_t participant) {
  RasterFrame& f = *static_cast<RasterFrame*>(context);
  const uint32_t saved = _mm_getcsr();
  if (participant != 0) _mm_setcsr(kRasterCsr);
  const uint32_t chunks = f.chunk_count;
  for (uint32_t k = f.next_chunk.fetch_add(1, std::memory_order_relaxed); k < chunks;
       k = f.next_chunk.fetch_add(1, std::memory_order_relaxed)) {
    try {
      BinChunk(f, f.chunks[k]);
    } catch (const std::bad_alloc&) {
      f.failed.store(1, std::memory_order_relaxed);
    }
    if (f.chunks_done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) f.chunks_done.notify_all();
  }
  // Every tile needs every chunk: wait until the last is binned.
  for (uint32_t done = f.chunks_done.load(std::memory_order_acquire); done != chunks;
       done = f.chunks_done.load(std::memory_order_acquire))
    f.chunks_done.wait(done, std::memory_order_acquire);
  if (f.failed.load(std::memory_order_relaxed) == 0) {
    const DDSurface& target = *f.device->target;
    const int32_t tiles = f.tiles_x * f.tiles_y;
    uint32_t written = 0;
    for (int32_t t = static_cast<int32_t>(f.next_tile.fetch_add(1, std::memory_order_relaxed)); t < tiles;
         t = static_cast<int32_t>(f.next_tile.fetch_add(1, std::memory_order_relaxed)))
      DrawTile(f, t, target, &written);
    f.written.fetch_add(written, std::memory_order_relaxed);
  }
  if (participant != 0) _mm_setcsr(saved);
}

// The whole frame on the calling thread without binning: how the game thread
// draws alone, and what a failed binning falls back to. Allocates nothing, so
// it cannot fail.
uint32_t DrawDirect(RasterFrame& f) {
  uint32_t written = 0;
  Batch batch;
  batch.written = &written;
  for (uint32_t k = 0; k < f.commands.size(); ++k) {
    const Command& cmd = f.commands[k];
    if (cmd.kind == PRIM_CLEAR) {
      for (uint32_t i = 0; i < cmd.primitives; ++i)
        FillClear(f.clears[cmd.draw], f.clear_rects[cmd.first_vertex + i]);
      continue;
    }
    const Draw& d = f.draws[cmd.draw];
    const Target& tg = d.state.target;
    const Clip whole{tg.x0, tg.y0, tg.x1, tg.y1};
    batch.clip = whole;
    Generate(
        f, k, 0, cmd.primitives, [&](const Primitive& p) { batch.Add(d, p); },
        [&](const Primitive&, const LineEnds& ends) {
          batch.Flush();
          DrawLine(d, ends.a, ends.b, whole, &written);
        });
    batch.Flush();
  }
  return written;
}

// TAVREN_RASTER_THREADS: 1 draws on the game thread, more add workers, above
// 16 is 16; 0, unset or a bad value (reported by the switch reader) is the
// machine's cores, at most 16.
int32_t ThreadSetting() {
  if (ThreadsWanted > 0) return std::min(ThreadsWanted, kMaxThreads);
  uint32_t n = 0;
  if (ReadNumberSwitch("TAVREN_RASTER_THREADS", UINT32_MAX, &n) == SWITCH_SET && n >= 1)
    return static_cast<int32_t>(std::min<uint32_t>(n, kMaxThreads));
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int32_t>(std::clamp<unsigned>(cores, 1u, kMaxThreads));
}

void StartWorkers(RasterFrame* f) {
  f->threads = ThreadSetting();
  if (f->threads <= 1) {
    f->threads = 1;
    return;
  }
  const int32_t started = f->pool.Start(f->threads - 1);
  if (started < f->threads - 1) {
    char line[128];
    std::snprintf(line, sizeof line, "Raster: %d of %d worker threads started; drawing with %d", started,
                  f->threads - 1, started + 1);
    Log(line);
  }
  f->threads = started + 1;
}

}  // namespace

// --- the device's side ---------------------------------------------------------------------

namespace raster {

Shader FindShader(InstructionSet isa, int32_t bytes_per_pixel, DepthPath depth, TexturePath texture,
                  CombinePath combine, BlendPath blend) {
  return isa == ISA_AVX2 ? FindShaderAvx2(bytes_per_pixel, depth, texture, combine, blend)
                         : FindShaderSse2(bytes_per_pixel, depth, texture, combine, blend);
}

}  // namespace raster

void RasterOpenDevice(DDDevice* device) {
  if (device == nullptr || device->raster != nullptr) return;
  auto* f = new RasterFrame();
  f->device = device;
  f->marked.reserve(4);  // a target and its z-buffer: marking never allocates
  device->raster = f;
  Frames().push_back(f);
  StartWorkers(f);
}

void RasterCloseDevice(DDDevice* device) {
  if (device == nullptr || device->raster == nullptr) return;
  RasterFlush(device);
  RasterFrame* f = device->raster;
  f->pool.Stop();
  std::vector<RasterFrame*>& all = Frames();
  all.erase(std::remove(all.begin(), all.end(), f), all.end());
  delete f;
  device->raster = nullptr;
}

namespace {

// Notes that `s` has draws queued on the frame's device, drawing first what
// another device had queued on it.
void Mark(RasterFrame& f, DDSurface* s) {
  if (s == nullptr || s->raster_device == f.device) return;
  if (s->raster_device != nullptr) RasterFlush(s->raster_device);
  s->raster_device = f.device;
  f.marked.push_back(s);
}

}  // namespace

void RasterDraw(DDDevice* device, D3DPRIMITIVETYPE type, const D3DTLVERTEX* vertices, uint32_t count) {
  if (device == nullptr || device->target == nullptr || vertices == nullptr) return;
  if (device->raster == nullptr) RasterOpenDevice(device);
  RasterFrame& f = *device->raster;
  const uint32_t per = type == D3DPT_TRIANGLELIST ? 3 : 2;
  const uint32_t primitives = count / per;
  if (primitives == 0) return;
  if (f.vertices.size() + static_cast<size_t>(primitives) * per > kMaxQueuedVertices) RasterFlush(device);
  // Memory that runs out while the draw is queued leaves nothing of it in
  // the queue; the queue is then drawn (which empties it) and the draw tried once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const size_t vertex_count = f.vertices.size(), draw_count = f.draws.size();
    try {
      Draw d;
      if (!Prepare(device, &d)) return;
      if (QueueingFailuresPlanted > 0 && QueueingFailuresPlanted--) throw std::bad_alloc();
      f.vertices.insert(f.vertices.end(), vertices, vertices + static_cast<size_t>(primitives) * per);
      f.draws.push_back(std::move(d));
      f.commands.push_back(Command{static_cast<uint32_t>(f.draws.size() - 1),
                                   type == D3DPT_TRIANGLELIST ? PRIM_TRIANGLE : PRIM_LINE,
                                   static_cast<uint32_t>(vertex_count), primitives});
      Mark(f, device->target);
      Mark(f, device->target->depth);
      return;
    } catch (const std::bad_alloc&) {
      // The command is the last thing queued: when it fails nothing of it is there.
      f.vertices.resize(vertex_count);
      f.draws.resize(draw_count);
    }
    RasterFlush(device);
  }
  Log("Raster: out of memory queueing a draw; it was left out");
}

void RasterClear(DDDevice* device, const RECT* rects, uint32_t count, int32_t colour, uint32_t pixel, int32_t depth,
                 float z) {
  if (device == nullptr || device->target == nullptr || rects == nullptr || count == 0) return;
  DDSurface* target = device->target;
  DDSurface* zbuffer = depth ? target->depth : nullptr;
  if (!colour && zbuffer == nullptr) return;
  if (device->raster == nullptr) RasterOpenDevice(device);
  RasterFrame& f = *device->raster;
  ClearOp op{};
  if (colour) {
    op.colour = target->memory.data();
    op.colour_pitch = target->pitch;
    op.bytes_per_pixel = target->bytes_per_pixel;
    op.pixel = pixel;
  }
  if (zbuffer != nullptr) {
    op.depth = zbuffer->memory.data();
    op.depth_pitch = zbuffer->pitch;
    std::memcpy(&op.depth_bits, &z, 4);
  }
  const uint32_t first = static_cast<uint32_t>(f.clear_rects.size());
  for (uint32_t i = 0; i < count; ++i) {
    // Inside the surfaces: the caller cuts the rectangles to the viewport's area.
    const RECT& r = rects[i];
    if (r.left < 0 || r.top < 0 || r.right > target->width || r.bottom > target->height || r.left >= r.right ||
        r.top >= r.bottom)
      continue;
    f.clear_rects.push_back(Clip{r.left, r.top, r.right, r.bottom});
  }
  const uint32_t n = static_cast<uint32_t>(f.clear_rects.size()) - first;
  if (n == 0) return;
  f.clears.push_back(op);
  f.commands.push_back(Command{static_cast<uint32_t>(f.clears.size() - 1), PRIM_CLEAR, first, n});
  if (colour) Mark(f, target);
  if (zbuffer != nullptr) Mark(f, zbuffer);
}

namespace {

// Empties the drawn frame's queue; its surfaces have nothing queued any more.
void EndFrame(RasterFrame& f) {
  f.draws.clear();
  f.commands.clear();
  f.vertices.clear();
  f.clears.clear();
  f.clear_rects.clear();
  for (DDSurface* s : f.marked)
    if (s->raster_device == f.device) s->raster_device = nullptr;
  f.marked.clear();
}

}  // namespace

void RasterFlush(DDDevice* device) {
  if (device == nullptr || device->raster == nullptr) return;
  RasterFrame& f = *device->raster;
  if (f.commands.empty()) return;
  const uint32_t saved = _mm_getcsr();
  _mm_setcsr(kRasterCsr);
  if (f.threads <= 1 && TileSizeWanted == 0) {
    // The game thread alone: the frame in one piece, in submission order,
    // without the tile lists' copies and sorting (tests ask for tiles here too).
    const uint32_t written = DrawDirect(f);
    _mm_setcsr(saved);
    PixelsWritten.fetch_add(written, std::memory_order_relaxed);
    EndFrame(f);
    return;
  }
  const DDSurface& target = *device->target;
  f.tile_size = TileSizeWanted > 0 ? TileSizeWanted : kDefaultTileSize;
  // At most 256 tiles a side, as the reach packs them in 8 bits.
  while ((target.width + f.tile_size - 1) / f.tile_size > 256 || (target.height + f.tile_size - 1) / f.tile_size > 256)
    f.tile_size *= 2;
  f.tiles_x = (target.width + f.tile_size - 1) / f.tile_size;
  f.tiles_y = (target.height + f.tile_size - 1) / f.tile_size;
  // Cut the frame into chunks of about kChunkPrimitives primitives.
  f.chunk_count = 0;
  bool ok = true;
  try {
    uint32_t command = 0, first = 0;
    while (command < f.commands.size()) {
      if (f.chunk_count == f.chunks.size()) f.chunks.emplace_back();
      Chunk& c = f.chunks[f.chunk_count++];
      c.command = command;
      c.first = first;
      c.count = 0;
      while (command < f.commands.size() && c.count < kChunkPrimitives) {
        const uint32_t n = std::min(kChunkPrimitives - c.count, f.commands[command].primitives - first);
        c.count += n;
        first += n;
        if (first == f.commands[command].primitives) {
          ++command;
          first = 0;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  uint32_t written = 0;
  if (ok) {
    f.next_chunk.store(0, std::memory_order_relaxed);
    f.chunks_done.store(0, std::memory_order_relaxed);
    f.next_tile.store(0, std::memory_order_relaxed);
    f.written.store(0, std::memory_order_relaxed);
    f.failed.store(0, std::memory_order_relaxed);
    if (f.threads > 1 && f.pool.Helpers() > 0) f.pool.Run(Work, &f);
    else Work(&f, 0);
    ok = f.failed.load(std::memory_order_relaxed) == 0;
    written = f.written.load(std::memory_order_relaxed);
  }
  if (!ok) {
    // Nothing was drawn: binning ends before the first tile starts.
    written = DrawDirect(f);
    if (f.threads > 1) {
      f.pool.Stop();
      f.threads = 1;
      Log("Raster: a worker ran out of memory binning the frame; drawing on the game thread from now on");
    } else {
      Log("Raster: out of memory binning the frame; drew it unbinned");
    }
  }
  _mm_setcsr(saved);
  PixelsWritten.fetch_add(written, std::memory_order_relaxed);
  EndFrame(f);
}

void RasterFinishSurface(DDSurface* surface) {
  if (surface != nullptr && surface->raster_device != nullptr) RasterFlush(surface->raster_device);
}

void RasterFinishAll() {
  for (RasterFrame* f : Frames()) RasterFlush(f->device);
}

uint32_t RasterTakeWrittenPixels() { return static_cast<uint32_t>(PixelsWritten.exchange(0)); }

void RasterSetDither(int32_t enabled) { DitherAllowed = enabled != 0; }
void RasterSetLaneLists(int32_t enabled) { LaneListsAllowed = enabled != 0; }
void RasterSetLogSink(void (*sink)(const char* line)) { LogSink = sink; }

// --- test hooks --------------------------------------------------------------------------------

void RasterTestSetThreads(int32_t threads) { ThreadsWanted = std::max(threads, 0); }
void RasterTestSetTileSize(int32_t pixels) { TileSizeWanted = pixels > 0 ? std::clamp(pixels, 8, 4096) : 0; }
void RasterTestSetInstructionSet(int32_t avx2) { InstructionSetWanted = avx2 < 0 ? -1 : avx2 ? ISA_AVX2 : ISA_SSE2; }
int32_t RasterTestHasAvx2() { return __builtin_cpu_supports("avx2") != 0; }
void RasterTestFailBinning(int32_t on) { BinningFailuresPlanted = on ? 0 : -1; }
void RasterTestFailQueueing(int32_t attempts) { QueueingFailuresPlanted = std::max(attempts, 0); }
int32_t RasterTestThreads(const DDDevice* device) {
  return device != nullptr && device->raster != nullptr ? device->raster->threads : 0;
}
