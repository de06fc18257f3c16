// The unclipped polygon routines through the recording Glide table: the call
// sequence of every kind on both back ends, the vertices each triangle gets,
// the screen snap of the Glide family, the trivial reject, the state caches,
// the blend override, the point lights and the shine feed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/transforms.h"
#include "poly_fixture.h"
#include "support/glide_recorder.h"

using namespace glide_recorder;

namespace {

// A 100 x 50 quad at depth 256: with focal length 256 a point lands on its
// own x, y plus the centre (320, 240). The fractions show the snap.
const std::vector<std::array<float, 3>> kQuadCorners = {
    {10.3f, 20.6f, 256}, {110.3f, 20.6f, 256}, {110.3f, 70.6f, 256}, {10.3f, 70.6f, 256}};
// The Glide family cuts each coordinate down to a 1/8 pixel rather than rounding it: 10.3 + 320 =
// 330.3 becomes 330.25, and 20.6 + 240 = 260.6 becomes 260.5, where rounding to the nearest eighth
// would give 260.625.
constexpr float kGlideX[4] = {330.25f, 430.25f, 430.25f, 330.25f};
constexpr float kGlideY[4] = {260.5f, 260.5f, 310.5f, 310.5f};
// One over the quad's depth. It is a power of two, so the tests can compare it, and products with
// it, exactly.
constexpr float kOow = 1.0f / 256.0f;
using engine_test::kNormalIntensity;
using engine_test::kPage;
using engine_test::kPlaneIntensity;
using engine_test::kRecordNormals;
using engine_test::kRecordSt;

class PolygonRoutines : public engine_test::PolygonFixture {
 protected:
  // Returns the start of the loaded record, which the tests keep so that they can check how far a
  // routine has moved PolyCursor.
  const uint8_t* Load(uint8_t type, const std::vector<std::array<float, 3>>& corners = kQuadCorners) {
    return LoadPolygon(type, corners);
  }
};

// One row per back end: the flag for UseRecordedScreen, the routine table indexed by the type
// byte, and the name under which its triangles are recorded.
struct Family {
  const char* name;
  int32_t glide;
  PolyRoutine* table;
  const char* draw;
  const char* drawClipped;
};
const Family kFamilies[] = {
    {"Glide", 1, GlidePolyTable, "grDrawTriangle", "guDrawTriangleWithClip"},
    {"Direct3D", 0, D3DPolyTable, "DrawTriangleDepthVariant", "DrawClippedTriangleDepthVariant"},
};

TEST_F(PolygonRoutines, EveryKindSendsItsStateAndItsTrianglesOnBothBackEnds) {
  for (const Family& f : kFamilies)
    for (uint8_t type = 0; type < POLY_TYPE_COUNT; type++) {
      // Types that are not valid have a null table entry, so calling through the table without
      // this test would crash.
      if (!IsValidPolyType(type)) continue;
      SCOPED_TRACE(std::string(f.name) + " type " + std::to_string(type));
      UseRecordedScreen(f.glide, 640, 480);
      // A cache entry that carries the current stamp counts as already transformed. Moving the
      // stamp on makes each kind transform its corners itself instead of taking those of the kind
      // before it.
      VertexCacheStamp++;
      const uint8_t* record = Load(type);
      f.table[type](PolyTypeTranslucent[type]);
      // A routine must leave the cursor on the next record, since a model's polygons lie one after
      // another with sizes that depend on their type.
      EXPECT_EQ(PolyCursor, record + PolyRecordSizes[type]);

      const bool textured = type & POLY_TEXTURED, quad = type & POLY_QUAD;
      // The expected order is combine, texture source if textured, blend, then one draw per
      // triangle. The state has to be in place before the first draw that uses it.
      std::vector<std::string> want = {"grColorCombine"};
      if (textured) want.push_back("grTexSource");
      want.push_back("grAlphaBlendFunction");
      want.push_back(f.draw);
      if (quad) want.push_back(f.draw);
      // This has to be an ASSERT: the indexing below relies on the list having exactly this length
      // and order.
      ASSERT_EQ(CallNames(), want);
      const std::vector<GlideCall>& calls = Recorder().calls;
      // A textured kind multiplies the texture by the iterated vertex colour, while an untextured
      // kind takes the iterated colour alone.
      EXPECT_EQ(calls[0].args, textured ? (Args{GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                                               GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 0})
                                        : (Args{GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO,
                                                               GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_CONSTANT, 0}));
      if (textured) {
        // The address is the page's startAddress. MakePageResident gives page 7, for example,
        // 0x10000 x 7 = 0x70000.
        EXPECT_EQ(calls[1].args, (Args{GR_TMU0, 0x70000, GR_MIPMAPLEVELMASK_BOTH}));
        EXPECT_EQ(calls[1].data, TexturePages[kPage].texInfo);
      }
      // The blend call comes one place later in a textured kind, because grTexSource goes before
      // it.
      const GlideCall& blend = calls[textured ? 2 : 1];
      // The translucent factors add nothing of the source colour and scale what is already on
      // screen by one minus the source alpha, so the polygon darkens its background. The opaque
      // ones overwrite it.
      EXPECT_EQ(blend.args, (type & POLY_TRANSLUCENT)
                                ? (Args{GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO})
                                : (Args{GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO}));

      // A triangle is (0, 1, 2); a quad (0, 2, 1) and then (0, 2, 3).
      const std::vector<std::vector<int>> triangles =
          quad ? std::vector<std::vector<int>>{{0, 2, 1}, {0, 2, 3}} : std::vector<std::vector<int>>{{0, 1, 2}};
      for (size_t t = 0; t < triangles.size(); t++) {
        // Draws are the last calls, so they are counted from the end: a textured quad makes 5
        // calls and its triangles are calls 5 - 2 + 0 = 3 and 4.
        const GlideCall& draw = calls[calls.size() - triangles.size() + t];
        for (int i = 0; i < 3; i++) {
          const int c = triangles[t][static_cast<size_t>(i)];
          SCOPED_TRACE("triangle " + std::to_string(t) + " corner " + std::to_string(c));
          const GrVertex& v = draw.vertices[static_cast<size_t>(i)];
          if (f.glide) {
            // Exact comparison works here because a multiple of 1/8 of this size has an exact
            // float value.
            EXPECT_EQ(v.x, kGlideX[c]);
            EXPECT_EQ(v.y, kGlideY[c]);
          } else {
            // Unsnapped: the exact position, off the 1/8 grid.
            EXPECT_NEAR(v.x, kGlideX[c] + 0.05f, 1e-3f);
            EXPECT_NEAR(v.y, kGlideY[c] + 0.1f, 1e-3f);
            // Eight times 330.3 is 2642.4, which is not whole. A position on the snap grid would
            // give a whole number here.
            EXPECT_NE(v.x * 8.0f, std::trunc(v.x * 8.0f));
          }
          EXPECT_EQ(v.oow, kOow);
          float rgb[3];
          engine_test::RecordCornerColour(type, c, rgb);
          EXPECT_EQ(v.r, rgb[0]);
          EXPECT_EQ(v.g, rgb[1]);
          EXPECT_EQ(v.b, rgb[2]);
          if (textured) {
            // Glide takes texture coordinates already divided by depth, so that it can interpolate
            // them with perspective. The record's s and t therefore arrive multiplied by the same
            // 1/256 as oow.
            EXPECT_EQ(v.tmuvtx[0].sow, kRecordSt[c][0] * kOow);
            EXPECT_EQ(v.tmuvtx[0].tow, kRecordSt[c][1] * kOow);
          }
        }
      }
    }
}

TEST_F(PolygonRoutines, TheTrivialRejectDropsOnlyWhollyLeftOrAboveAndOnlyWhileClipping) {
  // With the centre at (320, 240) these corners land at x = -80 and -10, all left of the screen.
  // Those of the next list land at y = -60 and -10, all above it.
  const std::vector<std::array<float, 3>> left = {{-400, 0, 256}, {-330, 0, 256}, {-330, 10, 256}};
  const std::vector<std::array<float, 3>> above = {{0, -300, 256}, {10, -300, 256}, {10, -250, 256}};
  // These land at x = 720 and 820, beyond the 640 pixel width, and are still expected to be drawn:
  // the early test looks at the left and top edges and leaves the right one to the clipping draw
  // call.
  const std::vector<std::array<float, 3>> right = {{400, 0, 256}, {500, 0, 256}, {500, 10, 256}};
  // The corners at -300 land at x = 20, so the triangle reaches the screen and must not be
  // dropped.
  const std::vector<std::array<float, 3>> straddling = {{-400, 0, 256}, {-300, 0, 256}, {-300, 10, 256}};
  const struct {
    const char* what;
    std::vector<std::array<float, 3>> corners;
    uint8_t clip;
    const char* draw;  // null: dropped
  } cases[] = {
      {"left, clipping", left, 1, nullptr},
      {"above, clipping", above, 1, nullptr},
      {"left, not clipping", left, 0, "grDrawTriangle"},
      {"right of the screen", right, 1, "guDrawTriangleWithClip"},
      {"one corner on screen", straddling, 1, "guDrawTriangleWithClip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseRecordedScreen(1, 640, 480);
    VertexCacheStamp++;
    const uint8_t* record = Load(0, c.corners);
    // The flag decides two things at once: whether the early reject is made, and whether the
    // triangle goes to the clipping or the plain draw call.
    ScreenClipNeeded = c.clip;
    DrawPolyFlatTri(0);
    // A dropped triangle still moves the cursor by its 32 bytes. Otherwise the next polygon would
    // be read from the middle or the start of this one.
    EXPECT_EQ(PolyCursor, record + 32);
    // Both draw calls are counted together, so a dropped row proves that neither was sent and a
    // drawn row that there was exactly one.
    EXPECT_EQ(CallsNamed("grDrawTriangle").size() + CallsNamed("guDrawTriangleWithClip").size(), c.draw ? 1u : 0u);
    if (c.draw) {
      EXPECT_EQ(CallsNamed(c.draw).size(), 1u);
    }
    // The corners stay transformed for the model's other polygons.
    EXPECT_EQ(VertexCache[2].stamp, VertexCacheStamp);
  }
}

TEST_F(PolygonRoutines, StateCallsAreSentOnlyOnAChange) {
  UseRecordedScreen(1, 640, 480);
  Load(5);
  DrawPolyTexQuad(0);
  // The first draw is there to fill the state caches. Clearing the log forgets its calls but
  // leaves the cached state, on which the next expectation depends.
  ClearCalls();
  // The same page again: no grTexSource, no combine, no blend.
  Load(5);
  DrawPolyTexQuad(0);
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"grDrawTriangle", "grDrawTriangle"}));
  ClearCalls();
  // A flat polygon after a textured one: one combine; a second flat one: none.
  Load(0);
  DrawPolyFlatTri(0);
  Load(0);
  DrawPolyFlatTri(0);
  // No blend call appears, since mode 0 is still current, and no texture source, since a flat
  // polygon has no page.
  EXPECT_EQ(CallNames(), (std::vector<std::string>{"grColorCombine", "grDrawTriangle", "grDrawTriangle"}));
  EXPECT_EQ(CurrentColorCombine, COLOR_COMBINE_ITERATED);
}

TEST_F(PolygonRoutines, TheOverrideReplacesOnlyNonZeroBlends) {
  const struct {
    // In order: an override of 2 turns mode 1 into 2, the same override leaves opaque mode 0
    // alone, an override of 0 lets mode 3 through, and an override of 3 turns mode 2 into 3.
    uint8_t override_, argument, mode;
  } cases[] = {{2, 1, 2}, {2, 0, 0}, {0, 3, 3}, {3, 2, 3}};
  // Indexed by the resulting mode: 0 overwrites, 1 darkens by the source alpha, 2 darkens by the
  // source colour and 3 adds the source to the screen.
  const Args factors[4] = {
      {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO},
      {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.override_) + " over " + std::to_string(c.argument));
    UseRecordedScreen(0, 640, 480);
    BlendModeOverride = c.override_;
    Load(0);
    DrawPolyFlatTriD3D(c.argument);
    ASSERT_EQ(CallsNamed("grAlphaBlendFunction").size(), 1u);
    EXPECT_EQ(CallsNamed("grAlphaBlendFunction")[0].args, factors[c.mode]);
    EXPECT_EQ(CurrentBlendMode, c.mode);
  }
  // A mode above 3 sends nothing but is kept, so the next real mode is sent.
  UseRecordedScreen(0, 640, 480);
  // The last row set the override to 3. With that in force, the 4 passed below would be replaced
  // before it reached the blend code.
  BlendModeOverride = 0;
  Load(0);
  DrawPolyFlatTriD3D(4);
  EXPECT_TRUE(CallsNamed("grAlphaBlendFunction").empty());
  EXPECT_EQ(CurrentBlendMode, 4);
}

TEST_F(PolygonRoutines, PointLightsAddToLitTexturedCornersWithTheClampAfterEachLight) {
  UseRecordedScreen(1, 640, 480);
  // Corner 0 at (10.3, 20.6, 256); light A 30 away, light B exactly at its radius from corner 0.
  PointLights[0] = {10.3f, 20.6f, 226.0f, 60, 200.0f, 100.0f, 40.0f, 3600.0f, 1.0f / 3600.0f};
  // The fields are position, radius, colour, radius squared and its reciprocal. The falloff is 1 -
  // d2 / r2, and here d2 = 30 x 30 = 900 equals r2, giving 0.
  PointLights[1] = {10.3f, 20.6f, 286.0f, 30, 255.0f, 255.0f, 255.0f, 900.0f, 1.0f / 900.0f};
  // This light is 100.6 - 20.6 = 80 below corner 0, so d2 = 6400 and the falloff is 1 - 0.64 =
  // 0.36.
  PointLights[2] = {10.3f, 100.6f, 256.0f, 100, 250.0f, 0.0f, 0.0f, 10000.0f, 1.0f / 10000.0f};
  // The list holds indices into PointLights, and the count says how many of them a routine reads.
  // The test fills both directly, as no model renderer runs here to choose the lights.
  ModelLightList[0] = 0;
  ModelLightList[1] = 1;
  ModelLightList[2] = 2;
  ModelLightCount = 3;
  Load(20);
  DrawPolyLitTexTri(0);
  const std::vector<GlideCall> draws = CallsNamed("grDrawTriangle");
  ASSERT_EQ(draws.size(), 1u);
  const GrVertex& v0 = draws[0].vertices[0];
  // Base 0.5 x (255, 1, 2); light A at d2 = 900 of 3600 adds 0.75 x (200, 100, 40),
  // clamped at 255 after it; light B at d2 = r2 adds nothing; light C at d2 = 6400 of 10000 adds 0.36 x 250.
  const float red = std::min(255.0f, 127.5f + 0.75f * 200.0f);
  // Light A takes red from 127.5 to 277.5, clamped to 255. Light C then adds 90 to make 345,
  // clamped to 255 again.
  EXPECT_EQ(v0.r, std::min(255.0f, red + 0.36f * 250.0f));
  EXPECT_FLOAT_EQ(v0.g, 0.5f + 0.75f * 100.0f);
  EXPECT_FLOAT_EQ(v0.b, 1.0f + 0.75f * 40.0f);
  // Unlit by the routines of the other lit kinds.
  ClearCalls();
  // The three lights are still listed, so a red of exactly 0.5 x 255 = 127.5 below shows that the
  // lit flat routine does not read them.
  Load(16);
  DrawPolyLitFlatTri(0);
  EXPECT_EQ(CallsNamed("grDrawTriangle")[0].vertices[0].r, 127.5f);
}

TEST_F(PolygonRoutines, TheShineModesDrawAndQueueAsTheyAsk) {
  const struct {
    // Mode 0 draws, mode 1 draws and queues a shine copy, and mode 2 queues without drawing. Quads
    // (type 23) count twice, once per triangle. Type 20 has no corner normals to look up, so it
    // draws as usual even in mode 2.
    uint8_t type, mode, clip;
    size_t draws, queued;
  } cases[] = {
      {22, 0, 0, 1, 0}, {22, 1, 0, 1, 1}, {22, 2, 0, 0, 1}, {23, 1, 1, 2, 2}, {23, 2, 0, 0, 2}, {20, 2, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " mode " + std::to_string(c.mode));
    UseRecordedScreen(1, 640, 480);
    ResetShineTriangles();
    for (int n = 0; n < 4; n++) {
      // Each normal gets its own pair, such as 21 and 22 for normal 2, so coordinates taken from
      // the wrong normal show up.
      ShineTexCoords[n][0] = static_cast<uint8_t>(10 * n + 1);
      ShineTexCoords[n][1] = static_cast<uint8_t>(10 * n + 2);
    }
    ShineIntensity = 77.0f;
    ShinePassMode = c.mode;
    ScreenClipNeeded = c.clip;
    VertexCacheStamp++;
    Load(c.type);
    GlidePolyTable[c.type](0);
    EXPECT_EQ(CallsNamed(c.clip ? "guDrawTriangleWithClip" : "grDrawTriangle").size(), c.draws);
    ASSERT_EQ(static_cast<size_t>(ShineTriangleCount), c.queued);
    for (size_t t = 0; t < c.queued; t++) {
      const ShineTriangle& s = ShineTriangles[t];
      EXPECT_EQ(s.clip, c.clip);
      // Odd types are quads, whose first triangle is (0, 2, 1). The second row is read for quads
      // alone, because t stays below the queued count.
      const int order[2][3] = {{0, (c.type & 1) ? 2 : 1, (c.type & 1) ? 1 : 2}, {0, 2, 3}};
      for (int i = 0; i < 3; i++) {
        const int corner = order[t][i];
        // Shine coordinates are stored per normal of the model, not per corner, so the record's
        // normal index has to be looked up first.
        const int normal = kRecordNormals[corner];
        EXPECT_EQ(s.vertices[i].r, 77.0f);
        EXPECT_EQ(s.vertices[i].b, 77.0f);
        // The queued copy has the same snapped position as the polygon itself, even in mode 2,
        // where the polygon is not drawn. The two must match for the shine to lie exactly over the
        // body.
        EXPECT_EQ(s.vertices[i].x, kGlideX[corner]);
        EXPECT_EQ(s.vertices[i].tmuvtx[0].sow, (10.0f * normal + 1) * kOow);
        EXPECT_EQ(s.vertices[i].tmuvtx[0].tow, (10.0f * normal + 2) * kOow);
      }
    }
  }
  // The last row leaves mode 2, in which kinds 22 and 23 are queued instead of drawn. A later test
  // in this process would then miss its triangles.
  ShinePassMode = 0;
}

TEST_F(PolygonRoutines, APageThatIsNotResidentDrawsNothing) {
  UseRecordedScreen(1, 640, 480);
  TexturePages[kPage].slot = TEXTURE_SLOT_NONE;
  const uint8_t* record = Load(7);
  DrawPolyTexGouraudQuad(0);
  // The whole 104-byte record is stepped over although nothing is drawn, so the rest of the list
  // stays readable.
  EXPECT_EQ(PolyCursor, record + 104);
  EXPECT_TRUE(CallsNamed("grDrawTriangle").empty());
  EXPECT_TRUE(CallsNamed("grTexSource").empty());
}

TEST_F(PolygonRoutines, ACachedCornerIsNotTransformedAgain) {
  UseRecordedScreen(1, 640, 480);
  Load(0);
  // Corner 1 already holds this model's screen position.
  VertexCache[1].stamp = VertexCacheStamp;
  // The made-up values differ from what a transform would give (430.25, 260.5 and 1/256), so
  // finding them in the drawn vertex proves that the entry was used as it stood.
  VertexCache[1].x = 111.0f;
  VertexCache[1].y = 222.0f;
  VertexCache[1].reciprocalDepth = 0.5f;
  DrawPolyFlatTri(0);
  const GrVertex v1 = CallsNamed("grDrawTriangle").at(0).vertices[1];
  EXPECT_EQ(v1.x, 111.0f);
  EXPECT_EQ(v1.y, 222.0f);
  EXPECT_EQ(v1.oow, 0.5f);
}

TEST_F(PolygonRoutines, DrawPolyTexQuadDrawsTheCallersOwnRecordFromCacheEntries) {
  UseRecordedScreen(0, 640, 480);
  PolyTexQuadRecord quad{};
  quad.head.type = 5;
  quad.head.page = kPage;
  for (int c = 0; c < 4; c++) {
    // The record names cache entries 0 to 3, which the loop fills itself, so the routine needs no
    // model vertices.
    quad.head.vertex[c] = c;
    quad.st[c][0] = 16.0f * static_cast<float>(c);
    quad.st[c][1] = 8.0f;
    CacheVertex& v = VertexCache[c];
    v.x = static_cast<float>(kQuadCorners[static_cast<size_t>(c)][0]);
    v.y = static_cast<float>(kQuadCorners[static_cast<size_t>(c)][1]);
    v.z = 256.0f;
    // Projection reads the x, y and z set just above. The stamp comes after it and marks the entry
    // as finished, which keeps the routine from transforming it again.
    ProjectCacheVertex(&v);
    v.stamp = VertexCacheStamp;
  }
  quad.rgb[0] = quad.rgb[1] = quad.rgb[2] = 128.0f;
  PolyCursor = reinterpret_cast<const uint8_t*>(&quad);
  DrawPolyTexQuad(2);
  EXPECT_EQ(PolyCursor, reinterpret_cast<const uint8_t*>(&quad) + sizeof quad);
  // The Glide routine by name: grDrawTriangle even on the Direct3D back end.
  const std::vector<GlideCall> draws = CallsNamed("grDrawTriangle");
  ASSERT_EQ(draws.size(), 2u);
  // Vertex 2 of the second triangle (0, 2, 3) is corner 3, with s = 16 x 3 = 48. Its x is snapped,
  // as the Glide routine does on either back end.
  EXPECT_EQ(draws[1].vertices[2].x, kGlideX[3]);
  EXPECT_EQ(draws[1].vertices[2].tmuvtx[0].sow, 48.0f * kOow);
  EXPECT_EQ(draws[0].vertices[0].g, 128.0f);
}

TEST_F(PolygonRoutines, SkipPolyRecordStepsOverARecordByItsSize) {
  UseRecordedScreen(1, 640, 480);
  const uint8_t* record = Load(19);
  SkipPolyRecord(1);
  // A type 19 record is 52 bytes long. Skipping reads the size from the type and sends nothing to
  // the card.
  EXPECT_EQ(PolyCursor, record + 52);
  EXPECT_TRUE(Recorder().calls.empty());
}

TEST(PolygonTables, EachTypeHasItsKindsRoutine) {
  const PolyRoutine glide[16] = {DrawPolyFlatTri,        DrawPolyFlatQuad,        DrawPolyGouraudTri,
                                 DrawPolyGouraudQuad,    DrawPolyTexTri,          DrawPolyTexQuad,
                                 DrawPolyTexGouraudTri,  DrawPolyTexGouraudQuad,  DrawPolyLitFlatTri,
                                 DrawPolyLitFlatQuad,    DrawPolyLitGouraudTri,   DrawPolyLitGouraudQuad,
                                 DrawPolyLitTexTri,      DrawPolyLitTexQuad,      DrawPolyLitTexGouraudTri,
                                 DrawPolyLitTexGouraudQuad};
  const PolyRoutine d3d[16] = {DrawPolyFlatTriD3D,        DrawPolyFlatQuadD3D,        DrawPolyGouraudTriD3D,
                               DrawPolyGouraudQuadD3D,    DrawPolyTexTriD3D,          DrawPolyTexQuadD3D,
                               DrawPolyTexGouraudTriD3D,  DrawPolyTexGouraudQuadD3D,  DrawPolyLitFlatTriD3D,
                               DrawPolyLitFlatQuadD3D,    DrawPolyLitGouraudTriD3D,   DrawPolyLitGouraudQuadD3D,
                               DrawPolyLitTexTriD3D,      DrawPolyLitTexQuadD3D,      DrawPolyLitTexGouraudTriD3D,
                               DrawPolyLitTexGouraudQuadD3D};
  for (int t = 0; t < POLY_TYPE_COUNT; t++) {
    SCOPED_TRACE(t);
    // Maps types 0-7 to rows 0-7 and types 16-23 to rows 8-15. Type 21, for example, gives 5 | 8 =
    // 13, the lit textured quad. Types with bit 3 set belong to no kind and must be null.
    const int row = (t & 7) | (t & 16 ? 8 : 0);
    const bool valid = (t & 8) == 0;
    EXPECT_EQ(GlidePolyTable[t], valid ? glide[row] : nullptr);
    EXPECT_EQ(D3DPolyTable[t], valid ? d3d[row] : nullptr);
  }
  // One call switches the unclipped, near and far tables together, so the three pointers cannot
  // end up on different back ends.
  SelectPolyRoutineTables(1);
  EXPECT_EQ(PolyRoutines, GlidePolyTable);
  EXPECT_EQ(PolyRoutinesFarClip, GlidePolyTableFarClip);
  SelectPolyRoutineTables(0);
  EXPECT_EQ(PolyRoutinesNearClip, D3DPolyTableNearClip);
}

}  // namespace
