// Which pixels the rasterizer touches: the fill rule, meshes that share edges,
// the scissor against wild vertices, culling, and lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/display/ddraw_testing.h"
#include "raster_testing.h"

using namespace raster_test;

namespace {

class Coverage : public BothPaths {};
class Scissor : public BothPaths {};

constexpr uint32_t kHit = 0x00000001;  // added once per hit: the blue channel counts

// Draws `tris` with every hit adding one, so each pixel shows how often it was drawn.
void CountHits(Canvas& c, const std::vector<D3DTLVERTEX>& tris) {
  c.Fill(0);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  c.Set(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  c.Set(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  c.Set(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  c.Triangles(tris);
}

// Every pixel's count against the independent reading of the rule.
void ExpectCountsMatchTheRule(const Canvas& c, const std::vector<D3DTLVERTEX>& tris) {
  int32_t wrong = 0;
  for (int32_t y = 0; y < c.height; ++y)
    for (int32_t x = 0; x < c.width; ++x) {
      uint32_t expected = 0;
      for (size_t i = 0; i + 2 < tris.size(); i += 3) expected += Covers(tris[i], tris[i + 1], tris[i + 2], x, y);
      if (c.Raw(x, y) != expected) {
        if (++wrong < 10) ADD_FAILURE() << "pixel " << x << "," << y << ": " << c.Raw(x, y) << " hits, expected " << expected;
      }
    }
  EXPECT_EQ(wrong, 0);
}

TEST_P(Coverage, TheFillRuleTakesTopAndLeftEdgesOnly) {
  struct Case {
    const char* name;
    std::vector<D3DTLVERTEX> tris;
    std::vector<std::pair<int, int>> pixels;
  };
  const std::vector<Case> cases = {
      // A 2 x 2 square on pixel centres: its top and left edges are in, its bottom and right out.
      {"square", {V(1, 1, kHit), V(3, 1, kHit), V(3, 3, kHit), V(1, 1, kHit), V(3, 3, kHit), V(1, 3, kHit)},
       {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
      // A flat-bottomed triangle: its apex lies on a right edge too, so is not drawn.
      {"apex", {V(2, 0, kHit), V(4, 2, kHit), V(0, 2, kHit)}, {{1, 1}, {2, 1}}},
      // Left-pointing: the apex on the left is drawn, the vertical right edge is not.
      {"left apex", {V(0, 2, kHit), V(4, 0, kHit), V(4, 4, kHit)},
       {{2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
      // A sliver between pixel centres covers nothing.
      {"sliver", {V(0.1f, 0.2f, kHit), V(5.9f, 0.4f, kHit), V(0.1f, 0.6f, kHit)}, {}},
      // Half-pixel corners: every centre strictly inside.
      {"half pixels", {V(0.5f, 0.5f, kHit), V(2.5f, 0.5f, kHit), V(0.5f, 2.5f, kHit)}, {{1, 1}}},
  };
  Canvas c(6, 6);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CountHits(c, k.tris);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        bool want = false;
        for (const auto& p : k.pixels) want = want || (p.first == x && p.second == y);
        EXPECT_EQ(c.Raw(x, y), want ? 1u : 0u) << x << "," << y;
      }
    ExpectCountsMatchTheRule(c, k.tris);
  }
}

TEST_P(Coverage, AMeshThatSharesEdgesHitsEveryPixelOnce) {
  // A grid over the whole canvas, its inner vertices jittered to sub-pixel
  // positions (rows of nearly horizontal edges), and the outline on pixel borders.
  constexpr int kCells = 6;
  constexpr float kSize = 40.0f;
  Canvas c(40, 40);
  Lcg rng{7};
  float gx[kCells + 1][kCells + 1], gy[kCells + 1][kCells + 1];
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      gx[j][i] = -0.5f + kSize * static_cast<float>(i) / kCells;
      gy[j][i] = -0.5f + kSize * static_cast<float>(j) / kCells;
      if (i > 0 && i < kCells) gx[j][i] += rng.Uniform(-2.0f, 2.0f);
      if (j > 0 && j < kCells) gy[j][i] += rng.Uniform(-0.7f, 0.7f);
    }
  std::vector<D3DTLVERTEX> mesh;
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      const D3DTLVERTEX a = V(gx[j][i], gy[j][i], kHit), b = V(gx[j][i + 1], gy[j][i + 1], kHit);
      const D3DTLVERTEX d = V(gx[j + 1][i], gy[j + 1][i], kHit), e = V(gx[j + 1][i + 1], gy[j + 1][i + 1], kHit);
      // Alternate the diagonal and the winding.
      if ((i + j) % 2 == 0) mesh.insert(mesh.end(), {a, b, e, a, e, d});
      else mesh.insert(mesh.end(), {b, a, d, b, d, e});
    }
  // A fan around an off-centre point, over the grid again.
  const float cx = 19.3f, cy = 20.6f;
  for (int k = 0; k < 48; ++k) {
    const double t0 = k * 2 * M_PI / 48, t1 = (k + 1) * 2 * M_PI / 48;
    mesh.push_back(V(cx, cy, kHit));
    mesh.push_back(V(cx + 15.0f * static_cast<float>(std::cos(t0)), cy + 15.0f * static_cast<float>(std::sin(t0)), kHit));
    mesh.push_back(V(cx + 15.0f * static_cast<float>(std::cos(t1)), cy + 15.0f * static_cast<float>(std::sin(t1)), kHit));
  }
  DDResetStats();
  CountHits(c, mesh);
  uint32_t total = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const double r = std::hypot(x - cx, y - cy);
      total += c.Raw(x, y);
      if (r < 14.0) {
        EXPECT_EQ(c.Raw(x, y), 2u) << x << "," << y;
      }
      if (r > 15.0) {
        EXPECT_EQ(c.Raw(x, y), 1u) << x << "," << y;
      }
    }
  ExpectCountsMatchTheRule(c, mesh);
  EXPECT_EQ(DDGetStats().pixels, total);
}

TEST_P(Coverage, RandomTrianglesFollowTheRuleExactly) {
  // Vertices on a 1/4-pixel grid land on pixel centres and edges often.
  Canvas c(24, 20);
  Lcg rng{12345};
  std::vector<D3DTLVERTEX> tris;
  for (int i = 0; i < 150; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float x = static_cast<float>(static_cast<int>(rng.Next() % 120) - 12) / 4.0f;
      const float y = static_cast<float>(static_cast<int>(rng.Next() % 100) - 10) / 4.0f;
      tris.push_back(V(x, y, kHit));
    }
  }
  CountHits(c, tris);
  ExpectCountsMatchTheRule(c, tris);
}

TEST_P(Coverage, SmallAndCutDownTrianglesFollowTheRuleExactly) {
  // Small triangles are covered by edge functions in 32 bits while they span
  // at most 64 pixels; past that, or when only a corner of a long sliver
  // reaches the canvas, by the row walk. Both sides of that line, with
  // vertices anywhere on the 1/256 grid, on a canvas small enough that every
  // triangle is a small one there.
  struct Case {
    const char* name;
    float reach;  // how far the corners stray from a point inside the canvas
  };
  for (const Case& k : {Case{"small", 6.0f}, Case{"just inside the reach", 31.9f}, Case{"slivers", 400.0f}}) {
    SCOPED_TRACE(k.name);
    Canvas c(12, 12);
    Lcg rng{777};
    std::vector<D3DTLVERTEX> tris;
    for (int i = 0; i < 24; ++i) {  // fewer than 32 hits on any pixel
      const float cx = static_cast<float>(rng.Next() % 12), cy = static_cast<float>(rng.Next() % 12);
      auto corner = [&](float spread) {
        const float dx = static_cast<float>(static_cast<int>(rng.Next() % 512) - 256) / 256.0f * spread;
        const float dy = static_cast<float>(static_cast<int>(rng.Next() % 512) - 256) / 256.0f * spread;
        return V(std::round((cx + dx) * 256.0f) / 256.0f, std::round((cy + dy) * 256.0f) / 256.0f, kHit);
      };
      // A sliver: one corner near the point, two far off in nearly one direction.
      const D3DTLVERTEX a = corner(1.0f), b = corner(k.reach), d = corner(k.reach);
      tris.insert(tris.end(), {a, b, d});
    }
    CountHits(c, tris);
    ExpectCountsMatchTheRule(c, tris);
  }
}

TEST_P(Coverage, CullModesDropOneWinding) {
  Canvas c(8, 8);
  const D3DTLVERTEX a = V(0, 0, kHit), b = V(8, 0, kHit), d = V(0, 8, kHit);  // clockwise on the screen
  struct Case {
    uint32_t mode;
    bool clockwise_drawn, counter_drawn;
  };
  for (const Case& k : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CW, false, true}, Case{D3DCULL_CCW, true, false}}) {
    c.Set(D3DRENDERSTATE_CULLMODE, k.mode);
    CountHits(c, {a, b, d});
    EXPECT_EQ(c.Raw(1, 1), k.clockwise_drawn ? 1u : 0u) << k.mode;
    CountHits(c, {a, d, b});
    EXPECT_EQ(c.Raw(1, 1), k.counter_drawn ? 1u : 0u) << k.mode;
  }
}

// --- the scissor ----------------------------------------------------------------------------

constexpr uint32_t kSentinel = 0x00123456;
constexpr int32_t kSx = 10, kSy = 12, kSw = 20, kSh = 16;

bool InScissor(int x, int y) { return x >= kSx && x < kSx + kSw && y >= kSy && y < kSy + kSh; }

TEST_P(Scissor, WildVerticesFillTheScissorOrNothing) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::max();
  enum Expect { NOTHING, ALL, ROW_20 };
  struct Case {
    const char* name;
    std::vector<D3DTLVERTEX> tri;
    Expect drawn;
  };
  const std::vector<Case> cases = {
      {"1e5 pixels", {V(-1e5f, -1e5f), V(1e5f, -1e5f), V(0, 1e5f)}, ALL},
      {"1e7 pixels", {V(-1e7f, -1e7f), V(1e7f, 0), V(-1e7f, 1e7f)}, ALL},
      {"largest floats", {V(-huge, -huge), V(huge, 5), V(20, huge)}, ALL},
      {"thin and long", {V(-1e6f, 19.2f), V(1e6f, 19.2f), V(-1e6f, 21.2f)}, ROW_20},
      {"outside", {V(-1e5f, -1e5f), V(-1e5f + 1, -1e5f), V(-1e5f, -1e5f + 1)}, NOTHING},
      {"NaN x", {V(nan, 0), V(1e5f, 0), V(0, 1e5f)}, NOTHING},
      {"infinite y", {V(0, 0), V(1e5f, -inf), V(0, 1e5f)}, NOTHING},
      {"rhw 0", {V(-1e5f, -1e5f, 0xFFFFFFFF, 0.5f, 0.0f), V(1e5f, 0), V(0, 1e5f)}, NOTHING},
      {"rhw -1", {V(-1e5f, -1e5f), V(1e5f, 0, 0xFFFFFFFF, 0.5f, -1.0f), V(0, 1e5f)}, NOTHING},
      {"rhw NaN", {V(-1e5f, -1e5f), V(1e5f, 0), V(0, 1e5f, 0xFFFFFFFF, 0.5f, nan)}, NOTHING},
      {"rhw infinite", {V(-1e5f, -1e5f), V(1e5f, 0), V(0, 1e5f, 0xFFFFFFFF, 0.5f, inf)}, NOTHING},
      {"wild sz, tu, tv", {V(-1e5f, -1e5f, 0xFFFFFFFF, nan, 1.0f, inf, nan), V(1e5f, 0, 0xFFFFFFFF, -inf, 1e-30f, 3e38f, -inf),
                           V(0, 1e5f, 0xFFFFFFFF, 1e30f, 1e30f, nan, 1e30f)}, ALL},
  };
  Canvas c(64, 48);
  c.Texture(256, 256, [](int32_t x, int32_t y) { return static_cast<uint16_t>(0x8000 | (x * 7 + y)); });
  c.Stage(D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  c.Stage(D3DTSS_MINFILTER, D3DTFN_LINEAR);
  c.Set(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
  c.Scissor(kSx, kSy, kSw, kSh);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.Fill(kSentinel);
    c.Triangles(k.tri);
    int32_t wrong = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const bool drawn = InScissor(x, y) && (k.drawn == ALL || (k.drawn == ROW_20 && y == 20));
        wrong += (c.Raw(x, y) != kSentinel) != drawn;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_P(Scissor, TheViewportIsCutToTheSurface) {
  struct Case {
    uint32_t x, y, w, h;
    int32_t x0, y0, x1, y1;  // what gets drawn
  };
  const Case cases[] = {
      {0, 0, 9000, 9000, 0, 0, 16, 12},               // larger than the surface
      {10, 8, 100, 100, 10, 8, 16, 12},               // past the far corner
      {0xFFFFFFF0u, 0, 0x20, 12, 0, 0, 0, 0},          // an inverted window, as unsigned
      {0, 0xFFFFFFFCu, 16, 0x0A, 0, 0, 0, 0},          // the same going down
      {20, 0, 5, 5, 0, 0, 0, 0},                       // beside the surface
      {3, 3, 0, 5, 0, 0, 0, 0},                        // empty
  };
  Canvas c(16, 12);
  for (const Case& k : cases) {
    // A clear of the viewport reaches the same pixels as a draw through it.
    for (const bool clear : {false, true}) {
      c.Fill(kSentinel);
      c.Scissor(k.x, k.y, k.w, k.h);
      if (clear) {
        D3DRECT all{0, 0, 16, 12};
        ASSERT_EQ(c.viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
      } else {
        c.Triangles(Cover(0xFFFFFFFF));
      }
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
          const bool in = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
          EXPECT_EQ(c.Raw(x, y), in ? 0x00FFFFFFu : kSentinel)
              << (clear ? "clear " : "draw ") << k.x << "," << k.y << " at " << x << "," << y;
        }
    }
  }
}

// --- lines ------------------------------------------------------------------------------------

TEST(Lines, OnePixelPerStepAlongTheMajorAxis) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    std::vector<std::pair<int, int>> pixels;
  };
  const std::vector<Case> cases = {
      {"across", 1, 1, 6, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"back across", 6, 1, 1, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
      {"down", 2, 1, 2, 5, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {"diagonal", 0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"shallow", 0.5f, 0.5f, 4.5f, 2.5f, {{1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"steep", 1, 0, 3, 5, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {3, 4}}},
      {"a point", 3, 3, 3, 3, {}},
      {"far out", -1e6f, 6, 1e6f, 6, {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 1, 6, 1, {}},
  };
  Canvas c(8, 8);
  c.Set(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.Fill(0);
    c.Lines({V(k.x0, k.y0), V(k.x1, k.y1)});
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool want = false;
        for (const auto& p : k.pixels) want = want || (p.first == x && p.second == y);
        EXPECT_EQ(c.Raw(x, y), want ? 0x00FFFFFFu : 0u) << x << "," << y;
      }
  }
}

TEST(Lines, ColourAndDepthFollowTheLineAndTheScissorHolds) {
  Canvas c(16, 8);
  c.Stage(D3DTSS_COLOROP, D3DTOP_DISABLE);
  c.Fill(0);
  c.Scissor(2, 0, 10, 8);
  c.Lines({V(0, 3, 0x00000000, 0.0f), V(16, 3, 0x00A0A0A0, 0.8f)});
  for (int x = 0; x < 16; ++x) {
    const bool in = x >= 2 && x < 12;
    const uint32_t v = static_cast<uint32_t>(x) * 10;
    EXPECT_EQ(c.Rgb(x, 3), in ? v << 16 | v << 8 | v : 0u) << x;
    EXPECT_FLOAT_EQ(c.Depth(x, 3), in ? 0.05f * static_cast<float>(x) : 1.0f) << x;
  }
}

RASTER_BOTH_PATHS(Coverage);
RASTER_BOTH_PATHS(Scissor);

}  // namespace
