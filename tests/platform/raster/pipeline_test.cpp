// The per-pixel pipeline against a known destination: blend pairs, alpha
// test, depth function and depth writes; the two target formats and the
// dither; the depth clamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "raster_testing.h"

using namespace raster_test;

namespace {

// Draws triangles on small canvases and checks single pixels and depths against values worked out
// in the tests by plain scalar arithmetic. Compare and Factor model the compare functions and
// blend factors, and Quantise565 with kBayer models how a colour lands in a 16-bit target. A
// canvas keeps its render state, colour and depth from one draw to the next, so the order of the
// Set, Fill and ClearDepth calls matters. The dither switch belongs to no canvas, and a test that
// turns it off has to turn it on again. The three fixtures differ in name only and are
// instantiated at the end.
class Pipeline : public BothPaths {};
class Formats : public BothPaths {};
class Depth : public BothPaths {};

// The incoming value goes first and the stored or reference value second; swapping them would turn
// LESS into GREATER. Float depths and byte alphas both convert to double exactly, so EQUAL needs
// no tolerance. ALWAYS takes the default branch.
bool Compare(uint32_t func, double a, double b) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < b;
    case D3DCMP_EQUAL: return a == b;
    case D3DCMP_LESSEQUAL: return a <= b;
    case D3DCMP_GREATER: return a > b;
    case D3DCMP_NOTEQUAL: return a != b;
    case D3DCMP_GREATEREQUAL: return a >= b;
    default: return true;
  }
}

// Gives the factor for one colour channel on a scale where 255 means 1. s and d are that channel's
// source and destination, sa the source alpha. A factor without its own case is computed as
// INVDESTCOLOR, so a new one in a test table needs a case here first.
int Factor(uint32_t f, int s, int d, int sa) {
  switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return 255 - s;
    case D3DBLEND_SRCALPHA: return sa;
    case D3DBLEND_INVSRCALPHA: return 255 - sa;
    case D3DBLEND_DESTALPHA: return 255;  // the targets have no alpha: it reads 1
    case D3DBLEND_INVDESTALPHA: return 0;
    case D3DBLEND_DESTCOLOR: return d;
    default: return 255 - d;  // INVDESTCOLOR
  }
}

TEST_P(Pipeline, BlendAlphaTestDepthFunctionAndDepthWritesOverAKnownDestination) {
  // With ONE, ONE these bytes test the cap on both sides: red 192 + 128 = 320 and green 160 + 96 =
  // 256 both end at 255, while blue 48 + 64 = 112 stays as it is.
  const uint32_t source = 0x60C0A030, dest = 0x00806040;
  const float dest_z = 0.5f;
  struct Pair {
    uint32_t src, dst;
    bool enabled;
  };
  const Pair pairs[] = {
      {D3DBLEND_ONE, D3DBLEND_ZERO, false},          {D3DBLEND_ONE, D3DBLEND_ZERO, true},
      {D3DBLEND_ONE, D3DBLEND_ONE, true},            {D3DBLEND_DESTCOLOR, D3DBLEND_ONE, true},
      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, true},   {D3DBLEND_ONE, D3DBLEND_INVSRCCOLOR, true},
      {D3DBLEND_ZERO, D3DBLEND_ONE, true},           {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, true},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCCOLOR, true}, {D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, true},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, true},       {D3DBLEND_ZERO, D3DBLEND_ZERO, true},
  };
  struct AlphaTest {
    bool enabled;
    uint32_t func;
    bool passes;  // for the source alpha 0x60 against 0x60
  };
  // The reference equals the source alpha, so the two enabled rows differ just in how they treat
  // equality: GREATEREQUAL lets the pixel through and LESS rejects it.
  const AlphaTest alpha_tests[] = {{false, D3DCMP_ALWAYS, true},
                                   {true, D3DCMP_GREATEREQUAL, true},
                                   {true, D3DCMP_LESS, false}};
  // One canvas serves all the cases, so the loop sets each state it varies and refills colour and
  // depth before every draw; otherwise a result would depend on the case before.
  Canvas c(2, 2);
  // With the texture stage disabled the vertex colour reaches the alpha test and the blend
  // unchanged.
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  c.Set(D3DRENDERSTATE_ALPHAREF, 0x60);
  int32_t cases = 0;
  for (const Pair& pair : pairs)
    for (const AlphaTest& at : alpha_tests)
      for (uint32_t func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func)
        for (float z : {0.25f, 0.5f, 0.75f})
          for (uint32_t write : {0u, 1u}) {
            c.Set(D3DRENDERSTATE_ALPHABLENDENABLE, pair.enabled);
            c.Set(D3DRENDERSTATE_SRCBLEND, pair.src);
            c.Set(D3DRENDERSTATE_DESTBLEND, pair.dst);
            c.Set(D3DRENDERSTATE_ALPHATESTENABLE, at.enabled);
            c.Set(D3DRENDERSTATE_ALPHAFUNC, at.func);
            c.Set(D3DRENDERSTATE_ZFUNC, func);
            c.Set(D3DRENDERSTATE_ZWRITEENABLE, write);
            c.Fill(dest);
            c.ClearDepth(dest_z);
            c.Triangles(Cover(source, z));
            // A pixel has to pass both tests. One that the alpha test rejects keeps its old depth
            // too, even with depth writes on.
            const bool pass = at.passes && Compare(func, z, dest_z);
            uint32_t want = dest;
            if (pass) {
              want = 0;
              for (int shift = 0; shift < 24; shift += 8) {
                const int s = (source >> shift) & 0xFF, d = (dest >> shift) & 0xFF, sa = source >> 24;
                // Each product is rounded by itself before the sum, and the cap comes last;
                // rounding the sum once could differ by one.
                const int v = pair.enabled ? std::min(255, Mul(s, Factor(pair.src, s, d, sa)) + Mul(d, Factor(pair.dst, s, d, sa))) : s;
                want |= static_cast<uint32_t>(v) << shift;
              }
            }
            SCOPED_TRACE(testing::Message() << "blend " << pair.src << "," << pair.dst << (pair.enabled ? "" : " off")
                                            << " alpha " << at.func << (at.enabled ? "" : " off") << " zfunc " << func
                                            << " z " << z << " write " << write);
            EXPECT_EQ(c.Rgb(1, 1), want);
            // Exact equality works because 0.25, 0.5 and 0.75 have exact float values.
            EXPECT_EQ(c.Depth(1, 1), pass && write ? z : dest_z);
            ++cases;
          }
  // Guards against a loop that silently runs short: 1728 cases. Adding a pair or an alpha test
  // means changing this product.
  EXPECT_EQ(cases, 12 * 3 * 8 * 3 * 2);
}

TEST_P(Pipeline, EveryAlphaFunctionOnTheByteScale) {
  Canvas c(2, 2);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  // With depth testing off, the alpha test alone decides whether white replaces the black fill.
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  c.Set(D3DRENDERSTATE_ALPHATESTENABLE, 1);
  // Unmasked, 0x182 would be 386, above every byte alpha, and GREATEREQUAL would reject even 255.
  // The alphas below sit just under, on and just over 130, and at both ends of the range.
  c.Set(D3DRENDERSTATE_ALPHAREF, 0x182);  // only the low 8 bits count: 130
  for (uint32_t func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func)
    for (uint32_t alpha : {129u, 130u, 131u, 0u, 255u}) {
      c.Set(D3DRENDERSTATE_ALPHAFUNC, func);
      c.Fill(0);
      c.Triangles(Cover(alpha << 24 | 0x00FFFFFF));
      EXPECT_EQ(c.Rgb(0, 0) != 0, Compare(func, alpha, 130)) << "func " << func << " alpha " << alpha;
    }
}

// --- target formats and the dither ---------------------------------------------------------------

// An 8-bit colour cut to 5-6-5, after the dither's offset for a Bayer value
// (-4..3 for red and blue, -2..1 for green), or plainly truncated.
uint32_t Quantise565(uint32_t rgb, int bayer, bool dither = true) {
  // The sum is signed and clamped before the shift, so 0 - 4 stays 0 instead of wrapping, and 255
  // + 3 stays 255.
  auto cut = [&](uint32_t v, int offset, int shift) {
    return static_cast<uint32_t>(std::clamp(static_cast<int>(v) + (dither ? offset : 0), 0, 255)) >> shift;
  };
  // The offsets span one step of the channel: 8 values for red and blue, 4 for green. Red 0x87 is
  // 135: Bayer 0 gives 131 >> 3 = 16, Bayer 15 gives 138 >> 3 = 17.
  return cut((rgb >> 16) & 0xFF, (bayer >> 1) - 4, 3) << 11 | cut((rgb >> 8) & 0xFF, (bayer >> 2) - 2, 2) << 5 |
         cut(rgb & 0xFF, (bayer >> 1) - 4, 3);
}

// Indexed row first, [y & 3][x & 3]; each value from 0 to 15 appears once.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

TEST_P(Formats, SixteenBitTargetsTruncateOrDitherAndThirtyTwoBitTargetsAreExact) {
  const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x123456, 0x87CEEB, 0xF8FCF8, 0x070307, 0x4381FE};
  for (uint32_t colour : colours) {
    SCOPED_TRACE(colour);
    Canvas c16(8, 8, 16), c32(8, 8, 32);
    for (Canvas* c : {&c16, &c32}) {
      c->Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
      c->Set(D3DRENDERSTATE_DITHERENABLE, 1);
      // Two draws, the second starting mid-row: the pattern belongs to the surface.
      c->Scissor(3, 0, 5, 8);
      c->Triangles(Cover(colour));
      // The scissor takes left, top, width and height, so the two draws cover columns 3 to 7 and
      // then 0 to 2. A pattern counted from the draw's left edge would give column 3 the offsets
      // of column 0.
      c->Scissor(0, 0, 3, 8);
      c->Triangles(Cover(colour));
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(c16.Raw(x, y), Quantise565(colour, kBayer[y & 3][x & 3])) << x << "," << y;
        EXPECT_EQ(c32.Raw(x, y), colour) << x << "," << y;
      }
    // Switched off for exact tests: plain truncation.
    DDTestSetDither(0);
    // The scissor is still three columns wide; without widening it, the other five would keep
    // their dithered pixels.
    c16.Scissor(0, 0, 8, 8);
    c16.Triangles(Cover(colour));
    // Back on before the next colour, whose first check expects the dither.
    DDTestSetDither(1);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) EXPECT_EQ(c16.Raw(x, y), Quantise565(colour, 0, false)) << x << "," << y;
  }
}

TEST_P(Formats, ASixteenBitDestinationIsReadBackExactly) {
  Canvas c(4, 4, 16);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  c.Set(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  // Repeats the top bits in the low ones, so full scale becomes 255 and cutting gives the value
  // back: 16 widens to 132, and 132 >> 3 is 16.
  auto widen = [](uint32_t v, int bits) { return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); };
  for (uint32_t raw : {0x0000u, 0xFFFFu, 0x1234u, 0x8421u, 0xF81Fu, 0x07E0u, 0x5AA5u}) {
    const uint32_t r = widen(raw >> 11, 5), g = widen((raw >> 5) & 63, 6), b = widen(raw & 31, 5);
    // Adding black, or keeping the destination, leaves it as it was.
    c.Fill(raw);
    c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    c.Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    c.Triangles(Cover(0x00000000));
    EXPECT_EQ(c.Raw(2, 2), raw);
    c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
    c.Triangles(Cover(0x00FFFFFF));
    EXPECT_EQ(c.Raw(2, 2), raw);
    // Doubling it through DESTCOLOR, ONE with white: 8-bit sums, then cut.
    c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
    // The destination factor is still ONE, and the two draws before left the pixel at raw. For
    // 0x8421, blue 1 widens to 8, doubles to 16 and is cut to 2; red 16 widens to 132 and its
    // double is capped at 255.
    c.Triangles(Cover(0x00FFFFFF));
    EXPECT_EQ(c.Raw(2, 2),
              Quantise565(std::min(255u, 2 * r) << 16 | std::min(255u, 2 * g) << 8 | std::min(255u, 2 * b), 0, false))
        << raw;
  }
}

TEST_P(Formats, DitheredBlendsLeaveWhatTheyDoNotChange) {
  // Dithered, a destination reads back at the middle of its 5-6-5 step, and a
  // blend that adds nothing gives every pixel back as it was, however often.
  Canvas c(8, 8, 16);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  c.Set(D3DRENDERSTATE_DITHERENABLE, 1);
  c.Triangles(Cover(0x00876543));  // a dithered picture
  // The surface memory is read directly below, so queued drawing has to be finished first, here
  // and before each comparison.
  DDTestFinishDrawing();
  const SurfaceBytes picture = Object(c.target)->memory;
  c.Set(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  struct Pass {
    uint32_t src, dst, colour;
  };
  // Why mid-step works: red 8 reads back as 68, the dither moves it to 64..71, and the cut gives 8
  // again. Widened to 66 it could fall to 62, which cuts to 7, and repeated passes would darken
  // the picture.
  for (const Pass& p : {Pass{D3DBLEND_ONE, D3DBLEND_ONE, 0x00000000}, Pass{D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0x00000000},
                        Pass{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x00FFFFFF}, Pass{D3DBLEND_ZERO, D3DBLEND_ONE, 0x00123456}})
    for (int i = 0; i < 5; ++i) {
      c.Set(D3DRENDERSTATE_SRCBLEND, p.src);
      c.Set(D3DRENDERSTATE_DESTBLEND, p.dst);
      c.Triangles(Cover(p.colour));
      DDTestFinishDrawing();
      EXPECT_EQ(Object(c.target)->memory, picture) << p.src << "," << p.dst << " pass " << i;
    }
  // Mid-step: white reads back as 252 (254 in green), so grey times it is a shade darker.
  c.Fill(0xFFFF);
  c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_DESTCOLOR);
  c.Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
  c.Triangles(Cover(0x00808080));
  // The midpoints are 31 * 8 + 4 = 252 and 63 * 4 + 2 = 254, so green needs its own product.
  const uint32_t rb = static_cast<uint32_t>(Mul(128, 252)), g = static_cast<uint32_t>(Mul(128, 254));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(c.Raw(x, y), Quantise565(rb << 16 | g << 8 | rb, kBayer[y & 3][x & 3])) << x << "," << y;
}

// --- depth ----------------------------------------------------------------------------------------------

TEST_P(Depth, EveryPixelsDepthIsClampedToTheUnitRangeAndNothingIsClipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float z, cleared;
    bool drawn;
    float after;
  };
  // The clamp comes before the depth test: 1.2 passes over 1.0 because it is compared as 1.0, and
  // -0.3 over 0.0 passes as equal. NaN counts as the far end, 1.0.
  const Case cases[] = {
      {-0.3f, 1.0f, true, 0.0f}, {-0.3f, 0.0f, true, 0.0f}, {1.2f, 1.0f, true, 1.0f}, {1.2f, 0.0f, false, 0.0f},
      {nan, 1.0f, true, 1.0f},   {inf, 0.5f, false, 0.5f},  {-inf, 0.5f, true, 0.0f},
  };
  Canvas c(4, 4);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  for (const Case& k : cases) {
    c.Fill(0);
    c.ClearDepth(k.cleared);
    c.Triangles(Cover(0x00FFFFFF, k.z));
    EXPECT_EQ(c.Rgb(2, 2) != 0, k.drawn) << k.z << " over " << k.cleared;
    EXPECT_EQ(c.Depth(2, 2), k.after) << k.z << " over " << k.cleared;
  }
  // Across one triangle the depth runs from -1 to 2: clamped pixel by pixel.
  c.ClearDepth(1.0f);
  // Depth rises by 3 over 16 pixels, 0.1875 a pixel, and does not change with y.
  const std::vector<D3DTLVERTEX> tri = {V(0, 0, 0xFFFFFFFF, -1.0f), V(16, 0, 0xFFFFFFFF, 2.0f), V(0, 16, 0xFFFFFFFF, -1.0f)};
  c.Triangles(tri);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(c.Depth(x, y), std::clamp(-1.0f + 0.1875f * static_cast<float>(x), 0.0f, 1.0f));
  // The first four columns all clamp to 0, so a wider canvas is needed to see the ramp: column 5
  // is still 0, column 6 is 0.125, column 10 is 0.875 and column 11 reaches 1.
  Canvas wide(24, 4);
  wide.Triangles(tri);
  for (int x = 0; x < 16; ++x) EXPECT_FLOAT_EQ(wide.Depth(x, 0), std::clamp(-1.0f + 0.1875f * static_cast<float>(x), 0.0f, 1.0f)) << x;
}

// A parameterised suite runs only when instantiated, so a new fixture needs its own line here.
RASTER_BOTH_PATHS(Pipeline);
RASTER_BOTH_PATHS(Formats);
RASTER_BOTH_PATHS(Depth);

}  // namespace
