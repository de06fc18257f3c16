// What colour a drawn pixel gets: perspective texturing, bilinear filtering,
// Gouraud colour, the stage-0 combine, and texture updates.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "raster_testing.h"

using namespace raster_test;

namespace {

// Tests of these two suites run once for each triangle path; the plain Texturing tests run once,
// without choosing a path.
class Shading : public BothPaths {};
class Sampling : public BothPaths {};

// Repeating the top three bits at the bottom maps 0 to 0 and 31 to 255 exactly; 16 becomes 128 | 4
// = 132.
uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }

// A 1-5-5-5 texel as 0x00RRGGBB, the way the samplers widen it.
uint32_t TexelRgb(uint16_t t) {
  return Widen5((t >> 10) & 31) << 16 | Widen5((t >> 5) & 31) << 8 | Widen5(t & 31);
}

// Texel (s, t) of a 256 x 256 page codes its own position: red s, green t (low
// 5 bits each), blue the high bits of s and two of t.
uint16_t CodeTexel(int32_t s, int32_t t) {
  // All eight bits of s survive but only seven of t, so t is known modulo 128. Texel (100, 200)
  // stores red 4, green 8 and blue 3 | 2 << 3 = 19, which reads back as s = 4 + 96 = 100 and t = 8
  // + 64 = 72.
  return static_cast<uint16_t>(0x8000 | (s & 31) << 10 | (t & 31) << 5 | ((s >> 5) & 7) | ((t >> 5) & 3) << 3);
}

// Barycentric weights of pixel centre (x, y) in triangle a, b, c.
void Weights(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c, double x, double y, double* l) {
  // This is twice the signed area. Its sign cancels in the quotients, so either winding works, but
  // the triangle must not be degenerate.
  const double d = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
  l[1] = ((x - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (y - a.sy)) / d;
  l[2] = ((b.sx - a.sx) * (y - a.sy) - (x - a.sx) * (b.sy - a.sy)) / d;
  l[0] = 1.0 - l[1] - l[2];
}

TEST(Texturing, PerspectiveSamplesFollowTheProjectedPlane) {
  // A road receding to the top: the far edge 4 times as deep, tv wrapping three times.
  Canvas c(64, 64);
  c.Texture(256, 256, CodeTexel);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  // The near edge lies half a pixel below the last row, so no pixel centre falls on it. An rhw of
  // 0.25 at the far edge against 1 here makes it four times as deep.
  const D3DTLVERTEX near_left = V(-0.5f, 63.5f, 0xFFFFFFFF, 0.1f, 1.0f, 0.0f, 0.0f);
  const D3DTLVERTEX near_right = V(63.5f, 63.5f, 0xFFFFFFFF, 0.1f, 1.0f, 1.0f, 0.0f);
  const D3DTLVERTEX far_left = V(16.0f, -0.5f, 0xFFFFFFFF, 0.9f, 0.25f, 0.0f, 3.0f);
  const D3DTLVERTEX far_right = V(48.0f, -0.5f, 0xFFFFFFFF, 0.9f, 0.25f, 1.0f, 3.0f);
  const std::vector<D3DTLVERTEX> quad = {near_left, near_right, far_right, near_left, far_right, far_left};
  c.Fill(0x00FF00FF);
  c.Triangles(quad);
  int32_t checked = 0, wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // Both triangles share the diagonal from near_left to far_right. The top-left rule gives a
      // centre on it to just one of them, so at most one k matches.
      int tri = -1;
      for (int k = 0; k < 2; ++k)
        if (Covers(quad[3 * k], quad[3 * k + 1], quad[3 * k + 2], x, y)) tri = k;
      if (tri < 0) {
        EXPECT_EQ(c.Raw(x, y), 0x00FF00FFu) << x << "," << y;
        continue;
      }
      const D3DTLVERTEX* v = &quad[3 * tri];
      double l[3];
      Weights(v[0], v[1], v[2], x, y, l);
      // rhw, tu * rhw and tv * rhw are linear on the screen, while tu and tv are not. Midway
      // between a near and a far vertex q = 0.625 and sv = 0.375, so tv is 0.6 and not the 1.5 of
      // a plain average.
      double q = 0, su = 0, sv = 0;
      for (int k = 0; k < 3; ++k) {
        q += l[k] * v[k].rhw;
        su += l[k] * v[k].tu * v[k].rhw;
        sv += l[k] * v[k].tv * v[k].rhw;
      }
      const double s = su / q * 256.0, t = sv / q * 256.0;
      const uint32_t got = c.Raw(x, y);
      // The 32-bit target holds widened channels, so the top five bits of each one give back the
      // stored texel bits.
      const uint32_t blue5 = (got & 0xFF) >> 3;
      const int32_t gs = static_cast<int32_t>(((got >> 19) & 31) | ((blue5 & 7) << 5));
      const int32_t gt = static_cast<int32_t>(((got >> 11) & 31) | ((blue5 >> 3) << 5));
      // Exact, except where the plane lands within a hair of a texel boundary.
      auto near_boundary = [](double w) { return std::fabs(w - std::round(w)) < 1e-3; };
      // s wraps at the page width. t wraps at 128, because that is all the texel codes: a t of
      // 400.5 is expected to read as 400 & 127 = 16.
      const int32_t ws = static_cast<int32_t>(std::floor(s)) & 255, wt = static_cast<int32_t>(std::floor(t)) & 127;
      // A neighbour is accepted only close to a boundary. The difference is taken modulo the
      // range, so 255 and 0 count as neighbours.
      const bool s_ok = gs == ws || (near_boundary(s) && (((gs - ws) & 255) == 1 || ((ws - gs) & 255) == 1));
      const bool t_ok = gt == wt || (near_boundary(t) && (((gt - wt) & 127) == 1 || ((wt - gt) & 127) == 1));
      ++checked;
      if (!s_ok || !t_ok) {
        // Only the first nine mismatches are printed; the total is checked after the loop.
        if (++wrong < 10) ADD_FAILURE() << x << "," << y << ": texel " << gs << "," << gt << " for " << s << "," << t;
      }
    }
  EXPECT_EQ(wrong, 0);
  // Guards against passing with little or nothing drawn. The quad is 64 pixels wide at the bottom,
  // 32 at the top and 64 high, so it covers about 3072.
  EXPECT_GT(checked, 3000);
}

TEST_P(Sampling, BilinearMixesTheFourNearestTexelsAndWraps) {
  // 4 x 4 texels, all different; texel centres at (i + 0.5) / 4.
  uint16_t texels[4][4];
  // A fixed seed gives the same texels on every run.
  Lcg rng{99};
  for (auto& row : texels)
    for (uint16_t& t : row) t = static_cast<uint16_t>(0x8000 | (rng.Next() & 0x7FFF));
  struct Case {
    float u, v;
    int col0, col1, fx;  // the two columns and the weight of the second, in 1/256
    int row0, row1, fy;
  };
  // The position in texels is u * 4 - 0.5; its floor modulo 4 is the first column and its fraction
  // times 256, cut to a whole number, the weight. For u = 0.3 that is 0.7, so columns 0 and 1 with
  // weight 179. For u = -0.1 it is -0.9, so column 3, then 0, with weight 25.
  const Case cases[] = {
      {0.125f, 0.125f, 0, 1, 0, 0, 1, 0},       // a texel centre: that texel alone
      {0.0f, 0.0f, 3, 0, 128, 3, 0, 128},       // the corner: half of each, wrapped both ways
      {1.0f, 0.375f, 3, 0, 128, 1, 2, 0},       // the right edge wraps to column 0
      {0.3f, 0.7f, 0, 1, 179, 2, 3, 76},
      {0.9f, 0.99f, 3, 0, 25, 3, 0, 117},
      {-0.1f, 2.2f, 3, 0, 25, 0, 1, 76},        // outside 0..1 both ways
  };
  Canvas c(2, 2);
  c.Texture(4, 4, [&](int32_t x, int32_t y) { return texels[y][x]; });
  // Both filters are set, so it does not matter whether a draw counts as magnified or minified.
  c.Stage(D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  c.Stage(D3DTSS_MINFILTER, D3DTFN_LINEAR);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  for (const Case& k : cases) {
    // The same (u, v) at every vertex: every pixel samples exactly there.
    std::vector<D3DTLVERTEX> tri = Cover(0xFFFFFFFF);
    for (D3DTLVERTEX& v : tri) v.tu = k.u, v.tv = k.v;
    c.Triangles(tri);
    uint32_t want = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      auto ch = [&](int row, int col) { return static_cast<int>((TexelRgb(texels[row][col]) >> shift) & 0xFF); };
      // The rows are mixed first, then the columns, and each step drops its fraction, so the
      // expected value includes that rounding. With 255 above 0 and fy = 76, the column gives 255
      // * 180 >> 8 = 179.
      const int left = (ch(k.row0, k.col0) * (256 - k.fy) + ch(k.row1, k.col0) * k.fy) >> 8;
      const int right = (ch(k.row0, k.col1) * (256 - k.fy) + ch(k.row1, k.col1) * k.fy) >> 8;
      want |= static_cast<uint32_t>((left * (256 - k.fx) + right * k.fx) >> 8) << shift;
    }
    EXPECT_EQ(c.Rgb(1, 1), want) << k.u << "," << k.v;
  }
}

TEST(Texturing, PointSamplingTakesTheTexelUnderThePixelCentre) {
  // A page drawn 1:1 over a 256 x 256 target: each pixel shows its own texel.
  Canvas c(256, 256, 16);
  c.Texture(256, 256, CodeTexel);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  // Reaching half a pixel past the outer centres puts pixel x at u = (x + 0.5) / 256, the middle
  // of texel x. Small errors in interpolation then cannot cross into a neighbour.
  const float lo = -0.5f, hi = 255.5f;
  const D3DTLVERTEX a = V(lo, lo, 0xFFFFFFFF, 0, 1, 0, 0), b = V(hi, lo, 0xFFFFFFFF, 0, 1, 1, 0);
  const D3DTLVERTEX d = V(hi, hi, 0xFFFFFFFF, 0, 1, 1, 1), e = V(lo, hi, 0xFFFFFFFF, 0, 1, 0, 1);
  c.Triangles({a, b, d, a, d, e});
  int32_t wrong = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const uint16_t t = CodeTexel(x, y);
      // Red and blue keep their five bits. Green is widened to eight bits and cut to six, so 16
      // becomes 132 and then 33.
      const uint32_t want = static_cast<uint32_t>(((t >> 10) & 31) << 11 | Widen5((t >> 5) & 31) >> 2 << 5 | (t & 31));
      wrong += c.Raw(x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_P(Sampling, ATextureWrittenAgainIsSampledAfresh) {
  Canvas c(4, 4);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  IDirect3DTexture2* t = c.Texture(8, 8, [](int32_t, int32_t) { return static_cast<uint16_t>(0xFC00); });
  // This draw matters as much as the later ones: the old texels must have been sampled once before
  // they are replaced.
  c.Triangles(Cover(0xFFFFFFFF));
  EXPECT_EQ(c.Rgb(0, 0), 0xFF0000u);
  DDSURFACEDESC2 lock{};
  lock.dwSize = sizeof lock;
  // The surface is reached through the texture object, because Texture has already released its
  // own surface pointer.
  ASSERT_EQ(Object(t)->surface->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint16_t green = 0x83E0;
      std::memcpy(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch + x * 2, &green, 2);
    }
  ASSERT_EQ(Object(t)->surface->Unlock(nullptr), DD_OK);
  c.Triangles(Cover(0xFFFFFFFF));
  EXPECT_EQ(c.Rgb(0, 0), 0x00FF00u);
  // A colour fill changes the texels without Lock and Unlock, so it is tried as a second way of
  // writing. The fill value is a raw 1-5-5-5 texel, here full blue with the alpha bit.
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x801F;
  ASSERT_EQ(Object(t)->surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  c.Triangles(Cover(0xFFFFFFFF));
  EXPECT_EQ(c.Rgb(0, 0), 0x0000FFu);
}

TEST(Texturing, APalettisedTextureShowsItsPaletteAsItIsNow) {
  // The adapter with the 8-bit palettised format is installed before the Canvas, whose constructor
  // creates the DirectDraw object and the device.
  DDTestDevice device = DDStandardDevice();
  device.texture_formats.push_back(PixelFormatPal8());
  DDTestAdapter adapter = DDStandardAdapter();
  adapter.devices = {device};
  DDTestSetAdapters({adapter});
  Canvas c(4, 4);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  desc.dwWidth = desc.dwHeight = 8;
  desc.ddpfPixelFormat = PixelFormatPal8();
  IDirectDrawSurface4* surface = nullptr;
  ASSERT_EQ(c.dd4->CreateSurface(&desc, &surface, nullptr), DD_OK);
  DDSURFACEDESC2 lock{};
  lock.dwSize = sizeof lock;
  ASSERT_EQ(surface->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
  // One byte per texel: every texel holds index 7, so the whole texture shows a single palette
  // entry.
  for (int y = 0; y < 8; ++y) std::memset(static_cast<uint8_t*>(lock.lpSurface) + y * lock.lPitch, 7, 8);
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  PALETTEENTRY entries[256] = {};
  entries[7] = PALETTEENTRY{0x12, 0x34, 0x56, 2};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(c.dd4->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr), DD_OK);
  ASSERT_EQ(surface->SetPalette(palette), DD_OK);
  IDirect3DTexture2* texture = nullptr;
  ASSERT_EQ(surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
  surface->Release();
  // Adding it to the canvas's list hands over the reference, which the canvas destructor releases.
  c.textures.push_back(texture);
  c.Bind(texture);
  c.Triangles(Cover(0xFFFFFFFF));
  EXPECT_EQ(c.Rgb(1, 1), 0x123456u);
  // New entries, no new texels: the next draw shows them.
  const PALETTEENTRY green{0, 0xFF, 0, 2};
  ASSERT_EQ(palette->SetEntries(0, 7, 1, &green), DD_OK);
  c.Triangles(Cover(0xFFFFFFFF));
  EXPECT_EQ(c.Rgb(1, 1), 0x00FF00u);
  // The test holds its own reference until here because it needs the palette for SetEntries after
  // attaching it.
  palette->Release();
}

TEST_P(Shading, GouraudIsLinearOnTheScreenAndExactAtTheVertices) {
  Canvas c(20, 20);
  // With the stage disabled the diffuse colour reaches the target alone, so no texture is needed.
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  const uint32_t a = 0x00C80028, b = 0x00006450, d = 0x003CDC00;  // (200,0,40) (0,100,80) (60,220,0)
  c.Fill(0);
  // Whole-number vertices fall on pixel centres. The sides along x = 0 and y = 0 are a left and a
  // top edge, so the pixels on them are drawn and their colours can be checked exactly.
  c.Triangles({V(0, 0, a), V(16, 0, b), V(0, 16, d)});
  EXPECT_EQ(c.Rgb(0, 0), a);
  EXPECT_EQ(c.Rgb(8, 0), 0x0064323Cu);  // (a + b) / 2
  EXPECT_EQ(c.Rgb(0, 8), 0x00826E14u);  // (a + d) / 2
  // Red is 200 / 2 + 0 / 4 + 60 / 4 = 115, or 0x73.
  EXPECT_EQ(c.Rgb(4, 4), 0x00735028u);  // a / 2 + b / 4 + d / 4
  // A left-pointing triangle draws its apex with the apex colour, for each corner colour.
  for (uint32_t apex : {a, b, d}) {
    // Both edges that meet at the apex are left edges, so its pixel is drawn. Each triangle has
    // the same depth as what lies beneath and passes by equality.
    c.Triangles({V(2, 10, apex), V(12, 5, b), V(12, 15, d)});
    EXPECT_EQ(c.Rgb(2, 10), apex);
  }
}

TEST_P(Shading, TheStageZeroCombine) {
  // Diffuse (r 0xC0, g 0x80, b 0x40, alpha 0x30); texel (r 31, g 16, b 8) with its alpha bit.
  const uint32_t diffuse = 0x30C08040;
  const uint16_t texel = 0x8000 | 31 << 10 | 16 << 5 | 8;
  // The widened values are 132 for green and 66 for blue. Modulating then gives 192, 66 and 17
  // with the diffuse colour.
  const int tr = 255, tg = static_cast<int>(Widen5(16)), tb = static_cast<int>(Widen5(8));
  auto rgb = [](int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); };
  struct Case {
    const char* name;
    uint32_t op, arg1, arg2;
    bool bound;
    uint32_t want;
  };
  const Case cases[] = {
      {"disable", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, rgb(0xC0, 0x80, 0x40)},
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, true,
       rgb(Mul(tr, 0xC0), Mul(tg, 0x80), Mul(tb, 0x40))},
      {"no texture reads white", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, false, rgb(0xC0, 0x80, 0x40)},
      {"diffuse squared", D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_DIFFUSE, true,
       rgb(Mul(0xC0, 0xC0), Mul(0x80, 0x80), Mul(0x40, 0x40))},
      {"texture alone", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, rgb(tr, tg, tb)},
      {"factor", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, true, rgb(0x11, 0x22, 0x33)},
  };
  Canvas c(2, 2);
  // With a single texel, every texture coordinate reads the same value.
  IDirect3DTexture2* t = c.Texture(1, 1, [&](int32_t, int32_t) { return texel; });
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  // This one constant serves all three parts below: its colour for the factor case, its alpha 0x5E
  // for the alpha test and the blend.
  c.Set(D3DRENDERSTATE_TEXTUREFACTOR, 0x5E112233);
  for (const Case& k : cases) {
    c.Bind(k.bound ? t : nullptr);
    c.Stage(D3DTSS_COLOROP, k.op);
    c.Stage(D3DTSS_COLORARG1, k.arg1);
    c.Stage(D3DTSS_COLORARG2, k.arg2);
    c.Fill(0);
    c.Triangles(Cover(diffuse));
    EXPECT_EQ(c.Rgb(0, 0), k.want) << k.name;
  }

  // Alpha: DISABLE passes the diffuse alpha (0x30) on; the texture's alpha
  // comes from its top bit; TFACTOR gives the translucent blend its constant.
  struct AlphaCase {
    const char* name;
    uint32_t colour_op, alpha_op, alpha_arg;
    uint16_t texel;
    uint32_t ref;  // drawn when alpha > ref
    bool drawn;
  };
  // References on either side of a value pin it down: the factor's 0x5E passes above 0x5D and
  // fails against 0x5E. In the first two rows the alpha operation names the texture, yet the
  // diffuse alpha counts, because a disabled colour operation ends the stage.
  const AlphaCase alphas[] = {
      {"diffuse alpha passes", D3DTOP_DISABLE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, texel, 0x2F, true},
      {"diffuse alpha fails", D3DTOP_DISABLE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, texel, 0x30, false},
      {"texel alpha set", D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, texel, 0xFE, true},
      {"texel alpha clear", D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0x7FFF, 0x00, false},
      {"factor alpha", D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0x7FFF, 0x5D, true},
      {"factor alpha fails", D3DTOP_MODULATE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, texel, 0x5E, false},
  };
  c.Set(D3DRENDERSTATE_ALPHATESTENABLE, 1);
  c.Set(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
  c.Stage(D3DTSS_COLORARG1, D3DTA_TEXTURE);
  c.Stage(D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  for (const AlphaCase& k : alphas) {
    c.Bind(c.Texture(1, 1, [&](int32_t, int32_t) { return k.texel; }));
    c.Stage(D3DTSS_COLOROP, k.colour_op);
    c.Stage(D3DTSS_ALPHAOP, k.alpha_op);
    c.Stage(D3DTSS_ALPHAARG1, k.alpha_arg);
    c.Set(D3DRENDERSTATE_ALPHAREF, k.ref);
    c.Fill(0x00010203);
    c.Triangles(Cover(diffuse));
    // Only whether the pixel changed is checked. The fill colour differs from every colour these
    // cases can draw.
    EXPECT_EQ(c.Raw(0, 0) != 0x00010203u, k.drawn) << k.name;
  }

  // The translucent blend with the constant alpha of the factor, 0x5E of 255.
  c.Set(D3DRENDERSTATE_ALPHATESTENABLE, 0);
  c.Set(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  c.Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  c.Bind(t);
  c.Stage(D3DTSS_COLOROP, D3DTOP_MODULATE);
  c.Fill(0x00204060);
  // The diffuse alpha is zero, so a blend that took it instead of the factor's would leave the
  // background unchanged.
  c.Triangles(Cover(0x00FFFFFF));
  // Source and destination are rounded separately before the sum: red is Mul(255, 94) + Mul(32,
  // 161) = 94 + 20 = 114.
  auto mix = [](int s, int d) { return Mul(s, 0x5E) + Mul(d, 255 - 0x5E); };
  EXPECT_EQ(c.Rgb(0, 0), rgb(mix(tr, 0x20), mix(tg, 0x40), mix(tb, 0x60)));
}

TEST_P(Shading, TheCallersRoundingModeChangesNothing) {
  // Each call draws on a new canvas, so two results differ only through the rounding mode.
  auto draw = [](int mode) {
    Canvas c(48, 40, 16);
    c.Set(D3DRENDERSTATE_DITHERENABLE, 1);
    c.Texture(256, 256, CodeTexel);
    c.Stage(D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    c.Stage(D3DTSS_MINFILTER, D3DTFN_LINEAR);
    const std::vector<D3DTLVERTEX> tris = {V(1.3f, 2.7f, 0x00FF8040, 0.2f, 1.0f, 0.1f, 0.2f),
                                           V(46.1f, 5.2f, 0x0040FF80, 0.7f, 0.3f, 2.3f, 0.1f),
                                           V(9.9f, 38.6f, 0x008040FF, 0.4f, 0.6f, 0.7f, 3.1f)};
    // The mode is changed only around the draw call, leaving setup and the reading of results in
    // the usual mode.
    std::fesetround(mode);
    c.Triangles(tris);
    std::fesetround(FE_TONEAREST);
    // The memory is read directly here, without Raw, so the wait for drawing has to be explicit.
    DDTestFinishDrawing();
    return std::vector<uint8_t>(Object(c.target)->memory.begin(), Object(c.target)->memory.end());
  };
  EXPECT_EQ(draw(FE_TOWARDZERO), draw(FE_TONEAREST));
  EXPECT_EQ(draw(FE_UPWARD), draw(FE_TONEAREST));
}

// A parameterised suite has no tests to run until it is instantiated.
RASTER_BOTH_PATHS(Shading);
RASTER_BOTH_PATHS(Sampling);

}  // namespace
