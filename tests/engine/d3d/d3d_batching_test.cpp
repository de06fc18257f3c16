// Vertex conversion and triangle batching on the Direct3D back end: the vertex
// a Glide vertex becomes, the depth bias, the buckets by page, the order of a
// flush, the guard of a full bucket, lines, and a closed window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "d3d_session.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"

using namespace d3d_test;

namespace {

// A NaN fails every ordered comparison, so a clamp built from plain less-than and greater-than
// tests can let it through, and C++ leaves turning a NaN into an integer undefined. The colour
// rows below use it to pin the result to zero.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs one vertex through the ordinary converter or, with variant set, the depth variant. The
// output starts zeroed, so two results can be compared byte for byte.
D3DTLVERTEX Converted(const GrVertex& v, bool variant = false) {
  D3DTLVERTEX out{};
  if (variant) ConvertGlideVertexDepthVariant(&v, &out);
  else ConvertGlideVertex(&v, &out);
  return out;
}

// The converters take the bias and the scale from shared state, not from arguments. A test that
// checks a depth therefore sets both first, or it would depend on whichever test ran before it.
void SetBias(float bias, float scale) {
  DepthBias = bias;
  SetDepthScale(scale);
}

}  // namespace

// --- conversion ----------------------------------------------------------------------------

struct DepthCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  // oow is 1/w, so a smaller value is farther away.
  float oow, bias, scale;
  // The depths expected from the ordinary converter and from the variant for the same vertex.
  float sz, variant_sz;
};

class DepthConversionTest : public testing::TestWithParam<DepthCase> {};

// The rows fit two formulas. The ordinary depth is 1 - 64 / (w + bias / scale). The variant adds
// the bias to 1/w instead of w: 1 - 64 * scale / (1/w + bias). With a zero bias both reduce to 1 -
// 64/w, whatever the scale. For PositiveBias, w = 100 and bias 100 give 1 - 64/200 = 0.68, while
// the variant gives 1 - 64/100.01 = 0.36006.
TEST_P(DepthConversionTest, BothConvertersGiveTheirDepth) {
  const DepthCase& c = GetParam();
  SetBias(c.bias, c.scale);
  const GrVertex v = Vertex(1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, c.oow);
  EXPECT_FLOAT_EQ(Converted(v).sz, c.sz);
  EXPECT_FLOAT_EQ(Converted(v, true).sz, c.variant_sz);
}

// NegativeBiasAndScale is the row that shows where the scale enters. Ordinary: 100 - 29.537281/2 =
// 85.2314, and 1 - 64/85.2314 = 0.2491. Variant: (0.01 - 29.537281)/2 = -14.7636, and 1 +
// 64/14.7636 = 5.335, so a depth outside 0 to 1 is passed on unclamped, as is the negative one of
// NearerThan64GoesNegative.
INSTANTIATE_TEST_SUITE_P(
    Rows, DepthConversionTest,
    testing::Values(DepthCase{"W64IsTheNearPlane", 1.0f / 64.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                    DepthCase{"W128", 1.0f / 128.0f, 0.0f, 1.0f, 0.5f, 0.5f},
                    DepthCase{"NearerThan64GoesNegative", 1.0f / 32.0f, 0.0f, 1.0f, -1.0f, -1.0f},
                    // Without a bias the scale does not matter.
                    DepthCase{"ScaleWithoutBias", 1.0f / 128.0f, 0.0f, 3.0f, 0.5f, 0.5f},
                    DepthCase{"PositiveBias", 1.0f / 100.0f, 100.0f, 1.0f, 0.68f, 0.36006403f},
                    DepthCase{"NegativeBiasAndScale", 1.0f / 100.0f, -29.537281f, 2.0f, 0.24910271f, 5.3349743f},
                    // The sky's bias: the variant is the same depth however far.
                    DepthCase{"SkyNear", 0.5f, 32767.0f, 1.0f, 0.99804693f, 0.99804688f},
                    DepthCase{"SkyFar", 1.0f / 1000.0f, 32767.0f, 1.0f, 0.99810463f, 0.99804682f}),
    [](const testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST(VertexConversion, CopiesPositionAndDepthAndScalesTexels) {
  SetBias(0.0f, 1.0f);
  // Texel (128, 64) of the page at w = 64.
  const D3DTLVERTEX out = Converted(Vertex(12.5f, -3.25f, 1.0f, 2.0f, 3.0f, 128.0f, 64.0f, 1.0f / 64.0f));
  EXPECT_EQ(out.sx, 12.5f);
  EXPECT_EQ(out.sy, -3.25f);
  EXPECT_EQ(out.rhw, 1.0f / 64.0f);
  EXPECT_EQ(out.sz, 0.0f);
  // Texture coordinates are fractions of a page 256 texels wide and high: 128/256 = 0.5 and 64/256
  // = 0.25.
  EXPECT_FLOAT_EQ(out.tu, 0.5f);
  EXPECT_FLOAT_EQ(out.tv, 0.25f);
  EXPECT_EQ(out.specular, 0u);
  // Red, green and blue 1, 2, 3 pack as 0x00RRGGBB, with the alpha byte left zero.
  EXPECT_EQ(out.color, 0x00010203u);
  // Perspective: the same texel at w = 1000.
  const D3DTLVERTEX far = Converted(Vertex(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 128.0f, 64.0f, 1.0f / 1000.0f));
  EXPECT_FLOAT_EQ(far.tu, 0.5f);
  EXPECT_FLOAT_EQ(far.tv, 0.25f);
}

// A vertex with 1/w of zero is infinitely far away, so its depth is exactly 1 with or without a
// bias. A path that computed w as 1/oow would divide by zero here.
TEST(VertexConversion, AZeroOneOverWGivesTheFarPlaneWithoutCrashing) {
  SetBias(0.0f, 1.0f);
  const D3DTLVERTEX out = Converted(Vertex(5.0f, 6.0f, 10.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(out.sz, 1.0f);
  EXPECT_EQ(out.rhw, 0.0f);
  SetBias(32767.0f, 1.0f);
  EXPECT_EQ(Converted(Vertex(5.0f, 6.0f, 10.0f, 10.0f, 10.0f, 0.0f, 0.0f, 0.0f)).sz, 1.0f);
}

// The scale of 0.75 is deliberate: it must drop out when the bias is zero. The comparison covers
// the whole vertex, not just the depth, so position, colour and texture coordinates must match bit
// for bit too.
TEST(VertexConversion, WithoutABiasBothConvertersAgree) {
  SetBias(0.0f, 0.75f);
  for (float oow : {1.0f, 1.0f / 64.0f, 1.0f / 3000.0f, 1.0f / 45000.0f}) {
    const GrVertex v = Vertex(100.0f, 200.0f, 30.0f, 40.0f, 50.0f, 7.0f, 9.0f, oow);
    const D3DTLVERTEX a = Converted(v), b = Converted(v, true);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << oow;
  }
}

// With the sky's bias at 640 pixels wide (oow = 1/w), the sky drawn after the
// world covers world pixels deeper than about 32767 units: depth 30000 stays in
// front of it, depth 36000 does not.
TEST(VertexConversion, TheSkyCoversTheWorldBeyondAbout32767Units) {
  // The world is converted without a bias: 1 - 64/30000 = 0.99787 and 1 - 64/36000 = 0.99822.
  SetBias(0.0f, 1.0f);
  const float world_30000 = Converted(Vertex(0, 0, 0, 0, 0, 0, 0, 1.0f / 30000.0f)).sz;
  const float world_36000 = Converted(Vertex(0, 0, 0, 0, 0, 0, 0, 1.0f / 36000.0f)).sz;
  SetBias(32767.0f, 1.0f);
  // In the variant 1/w is tiny beside 32767, so the sky lands at about 1 - 64/32767 = 0.99805 for
  // all three distances, between the two world depths. Plain depths cross that value at w = 32767.
  for (float w : {50.0f, 3000.0f, 30000.0f}) {
    const float sky = Converted(Vertex(0, 0, 0, 0, 0, 0, 0, 1.0f / w), true).sz;
    EXPECT_LT(world_30000, sky) << w;
    EXPECT_GT(world_36000, sky) << w;
  }
}

struct ColourCase {
  float r, g, b;
  uint32_t colour;
};

class ColourConversionTest : public testing::TestWithParam<ColourCase> {};

// Channels are clamped to 0 to 255 and then truncated, not rounded: 255.9 gives 0xFF, 128.5 gives
// 0x80 and 0.7 gives 0. NaN and negative infinity give 0, positive infinity gives 255.
TEST_P(ColourConversionTest, TruncatesEachClampedChannelWithAlphaZero) {
  const ColourCase& c = GetParam();
  EXPECT_EQ(Converted(Vertex(0, 0, c.r, c.g, c.b)).color, c.colour);
}

INSTANTIATE_TEST_SUITE_P(Channels, ColourConversionTest,
                         testing::Values(ColourCase{255.9f, 128.5f, 0.7f, 0x00FF8000u},
                                         // Effects add to colours: a channel past 255 stops there.
                                         ColourCase{285.0f, 300.0f, 256.0f, 0x00FFFFFFu},
                                         ColourCase{-5.0f, 254.99f, 1.0f, 0x0000FE01u},
                                         ColourCase{kNaN, 7.0f, kNaN, 0x00000700u},
                                         ColourCase{std::numeric_limits<float>::infinity(), 0.0f,
                                                    -std::numeric_limits<float>::infinity(), 0x00FF0000u}));

struct BiasCase {
  int32_t level;
  float bias;
};

class DepthBiasTest : public testing::TestWithParam<BiasCase> {};

TEST_P(DepthBiasTest, ReadsTheLowSixteenBitsSigned) {
  OpenWindow();
  // A leftover value that no row expects, so a call that changed nothing would fail even for level
  // 0.
  DepthBias = 123.0f;
  GlideTable.grDepthBiasLevel(static_cast<FxI16>(GetParam().level));
  EXPECT_FLOAT_EQ(DepthBias, GetParam().bias);
}

// Positive levels are used as they are, negative ones are multiplied by 0.03846: -768 gives
// -29.537281. Only the low half counts, so 0x10000 is level 0, and 0x18000 leaves 0x8000, which
// reads as -32768 and gives -1260.2573.
INSTANTIATE_TEST_SUITE_P(Levels, DepthBiasTest,
                         testing::Values(BiasCase{0, 0.0f}, BiasCase{0x10000, 0.0f}, BiasCase{0x7FFF, 32767.0f},
                                         BiasCase{1, 1.0f}, BiasCase{-768, -29.537281f}, BiasCase{-1, -0.03846f},
                                         BiasCase{0x18000, -1260.2573f}));

// --- buckets and flushes ---------------------------------------------------------------------------

TEST(Batching, PagesAreDrawnInOrderWithTheirTrianglesInOrder) {
  OpenWindow();
  std::vector<uint16_t> texels;
  DownloadSixteenBitPage(0x20000, &texels);  // page 2
  DownloadSixteenBitPage(0x40000, &texels);  // page 4
  RecordDraws();
  // One description serves both pages, because the address passed to grTexSource is what picks the
  // bucket: 0x40000 is page 4, 0x20000 is page 2.
  GrTexInfo info = PageInfo(GR_TEXFMT_ARGB_1555, texels.data());
  GlideTable.grTexSource(0, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &info);
  DrawTriangleAt(1.0f);
  GlideTable.grTexSource(0, 0x20000, GR_MIPMAPLEVELMASK_BOTH, &info);
  DrawTriangleAt(2.0f);
  GlideTable.grTexSource(0, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &info);
  DrawTriangleAt(3.0f);
  EXPECT_EQ(BucketCounts[4], 6);
  EXPECT_EQ(BucketCounts[2], 3);
  // Drawing only fills the buckets; nothing reaches the device until the flush.
  EXPECT_TRUE(Draws().empty());
  FlushTriangleBatches();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].type, D3DPT_TRIANGLELIST);
  // Page 2 comes first although page 4 was used first: the flush goes by page number, not by the
  // order of the calls.
  EXPECT_EQ(Draws()[0].texture, D3DTexturePages[2].texture);
  ASSERT_EQ(Draws()[0].vertices.size(), 3u);
  EXPECT_EQ(Draws()[0].vertices[0].sx, 2.0f);
  EXPECT_EQ(Draws()[1].texture, D3DTexturePages[4].texture);
  ASSERT_EQ(Draws()[1].vertices.size(), 6u);
  EXPECT_EQ(Draws()[1].vertices[0].sx, 1.0f);
  // Vertex 3 starts the second triangle of page 4, so the triangles drawn before and after the
  // switch to page 2 share one draw call.
  EXPECT_EQ(Draws()[1].vertices[3].sx, 3.0f);
  for (int32_t count : BucketCounts) EXPECT_EQ(count, 0);
  // An empty flush draws nothing and sets nothing.
  const uint32_t sets = DDGetStats().stage_state_changes + DDGetStats().set_texture_calls;
  FlushTriangleBatches();
  EXPECT_EQ(Draws().size(), 2u);
  EXPECT_EQ(DDGetStats().stage_state_changes + DDGetStats().set_texture_calls, sets);
}

TEST(Batching, UntexturedTrianglesComeLastWithoutATextureAndTheColourOpIsRestored) {
  OpenWindow();
  std::vector<uint16_t> texels;
  DownloadSixteenBitPage(0x60000, &texels);  // page 6
  RecordDraws();
  // A combine that uses only the iterated colour sends the next triangles to the untextured
  // bucket, whatever page is selected.
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, 0, GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_ITERATED, 0);
  DrawTriangleAt(1.0f);  // untextured, though page 6 was chosen
  ASSERT_EQ(BucketCounts[UNTEXTURED_BUCKET], 3);
  // A page chosen while the combine is untextured takes the next triangles.
  GrTexInfo info = PageInfo(GR_TEXFMT_ARGB_1555, texels.data());
  GlideTable.grTexSource(0, 0x60000, GR_MIPMAPLEVELMASK_BOTH, &info);
  DrawTriangleAt(2.0f);
  ASSERT_EQ(BucketCounts[6], 3);
  FlushTriangleBatches();
  ASSERT_EQ(Draws().size(), 2u);
  // The page's triangles still show only the vertex colour: the combine is untextured.
  EXPECT_EQ(Draws()[0].texture, D3DTexturePages[6].texture);
  EXPECT_EQ(Draws()[0].colour_op, static_cast<uint32_t>(D3DTOP_DISABLE));
  EXPECT_EQ(Draws()[1].vertices[0].sx, 1.0f);
  EXPECT_EQ(Draws()[1].texture, nullptr);
  EXPECT_EQ(Draws()[1].colour_op, static_cast<uint32_t>(D3DTOP_DISABLE));
  EXPECT_EQ(Object(D3DDevice)->stage_state[0][D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_DISABLE));

  // Going to textured, untextured and back to textured checks that the selected page survives the
  // detour, with no new grTexSource call.
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_TEXTURE, 0);
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, 0, GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_ITERATED, 0);
  GlideTable.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                            GR_COMBINE_OTHER_TEXTURE, 0);
  Draws().clear();
  const GrVertex a = Vertex(0, 0), b = Vertex(4, 0), c = Vertex(0, 4);
  GlideTable.grDrawTriangle(&a, &b, &c);  // page 6 again
  ASSERT_EQ(CurrentPage, 6);
  // Set by hand to put a triangle in the untextured bucket while the combine is textured. The
  // flush then has to disable the colour operation for that bucket alone and put back MODULATE
  // afterwards.
  CurrentPage = UNTEXTURED_BUCKET;
  GlideTable.guDrawTriangleWithClip(&a, &b, &c);
  FlushTriangleBatches();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].colour_op, static_cast<uint32_t>(D3DTOP_MODULATE));
  EXPECT_EQ(Draws()[1].colour_op, static_cast<uint32_t>(D3DTOP_DISABLE));
  EXPECT_EQ(Object(D3DDevice)->stage_state[0][D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_MODULATE));
}

// The first four vertices are split as a fan around vertex 0, giving 0, 1, 2 and 0, 2, 3. Vertices
// 4 and 5 of the longer list are ignored.
TEST(Batching, AVertexListDrawsTheFirstFourAsTwoTriangles) {
  OpenWindow();
  RecordDraws();
  GrVertex list[6];
  // The x position carries the index, so the bucket shows which list entry went where.
  for (int i = 0; i < 6; ++i) list[i] = Vertex(static_cast<float>(i), 0.0f);
  GlideTable.grDrawPolygonVertexList(6, list);
  ASSERT_EQ(BucketCounts[CurrentPage], 6);
  const D3DTLVERTEX* v = VertexBuckets[CurrentPage];
  const float order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].sx, order[i]) << i;
  // Shorter lists never read past their end: three make one triangle, fewer none.
  GlideTable.grDrawPolygonVertexList(3, list);
  EXPECT_EQ(BucketCounts[CurrentPage], 9);
  GlideTable.grDrawPolygonVertexList(2, list);
  // A null list is dropped even when the count is valid, so the bucket stays at 9.
  GlideTable.grDrawPolygonVertexList(4, nullptr);
  EXPECT_EQ(BucketCounts[CurrentPage], 9);
  GlideTable.DrawVertexListDepthVariant(4, list);
  EXPECT_EQ(BucketCounts[CurrentPage], 15);
}

TEST(Batching, AFullBucketIsDrawnFirstWithEveryOtherInOrder) {
  OpenWindow();
  std::vector<uint16_t> texels;
  DownloadSixteenBitPage(0x20000, &texels);  // page 2
  GrTexInfo info = PageInfo(GR_TEXFMT_ARGB_1555, texels.data());
  RecordDraws();
  // Without a grTexSource call this lands on page 2, the page just downloaded. It shows later that
  // a full bucket flushes the others as well.
  DrawTriangleAt(-1.0f);  // one waiting on page 2
  GlideTable.grTexSource(0, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &info);
  for (int i = 0; i < 1400; ++i) {
    DrawTriangleAt(static_cast<float>(i));
    // Checked after each triangle, so the test stops at once if the guard ever lets the count pass
    // the bucket's size.
    ASSERT_LE(BucketCounts[4], BUCKET_VERTICES);
  }
  FlushTriangleBatches();
  // 1365 triangles fit a bucket: the 1366th flushed everything first.
  ASSERT_EQ(Draws().size(), 3u);
  // The forced flush makes two draws, page 2 and then the full page 4 with 1365 * 3 = 4095
  // vertices. The last flush makes the third, with the 1400 - 1365 = 35 triangles left over.
  EXPECT_EQ(Draws()[0].vertices.size(), 3u);
  EXPECT_EQ(Draws()[0].vertices[0].sx, -1.0f);
  EXPECT_EQ(Draws()[1].vertices.size(), 1365u * 3);
  EXPECT_EQ(Draws()[2].vertices.size(), 35u * 3);
  // The x positions count up across both draws of page 4, so a lost, repeated or reordered
  // triangle shows as a mismatch. Misses are counted to give one failure instead of hundreds.
  int32_t next = 0, wrong = 0;
  for (size_t d = 1; d < 3; ++d)
    for (size_t i = 0; i < Draws()[d].vertices.size(); i += 3)
      if (Draws()[d].vertices[i].sx != static_cast<float>(next++)) ++wrong;
  EXPECT_EQ(next, 1400);
  EXPECT_EQ(wrong, 0);
}

TEST(Batching, ALineIsDrawnAtOnceBeforeWaitingTriangles) {
  OpenWindow();
  RecordDraws();
  DrawTriangleAt(1.0f);
  const GrVertex a = Vertex(10.0f, 20.0f, 1, 2, 3), b = Vertex(30.0f, 40.0f, 4, 5, 6);
  GlideTable.grDrawLine(&a, &b);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].type, D3DPT_LINELIST);
  ASSERT_EQ(Draws()[0].vertices.size(), 2u);
  EXPECT_EQ(Draws()[0].vertices[0].sx, 10.0f);
  EXPECT_EQ(Draws()[0].vertices[1].color, 0x00040506u);
  // The line goes past the buckets: the triangle drawn earlier is still waiting, and reaches the
  // device after it.
  EXPECT_EQ(BucketCounts[CurrentPage], 3);
  FlushTriangleBatches();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[1].type, D3DPT_TRIANGLELIST);
  // The variant converts with its own depth.
  SetBias(32767.0f, 1.0f);
  GlideTable.DrawLineDepthVariant(&a, &b);
  ASSERT_EQ(Draws().size(), 3u);
  // Both ends have 1/w = 1/64, and the variant adds the bias to that. The ordinary converter would
  // add it to w = 64 and give 1 - 64/32831, a slightly larger depth.
  EXPECT_FLOAT_EQ(Draws()[2].vertices[0].sz, 1.0f - 64.0f / (1.0f / 64.0f + 32767.0f));
}

TEST(Batching, TheDepthVariantTrianglesUseTheVariantDepth) {
  OpenWindow();
  SetBias(32767.0f, 1.0f);
  const GrVertex a = Vertex(0, 0, 1, 1, 1, 0, 0, 0.5f), b = Vertex(4, 0), c = Vertex(0, 4);
  GlideTable.DrawTriangleDepthVariant(&a, &b, &c);
  GlideTable.DrawClippedTriangleDepthVariant(&a, &b, &c);
  GlideTable.grDrawTriangle(&a, &b, &c);
  // All three calls fill the same bucket with three vertices each, so the vertex with 1/w = 0.5
  // sits at 0, 3 and 6.
  const D3DTLVERTEX* v = VertexBuckets[CurrentPage];
  ASSERT_EQ(BucketCounts[CurrentPage], 9);
  EXPECT_FLOAT_EQ(v[0].sz, 0.99804688f);
  EXPECT_FLOAT_EQ(v[3].sz, 0.99804688f);
  EXPECT_FLOAT_EQ(v[6].sz, 0.99804693f);
}

TEST(Batching, AClosedWindowDropsAllDraws) {
  OpenWindow();
  RecordDraws();
  DrawTriangleAt(1.0f);
  GlideTable.grSstWinClose();
  // What was batched went with the device.
  for (int32_t count : BucketCounts) EXPECT_EQ(count, 0);
  // The table's drawing entries can still be called after the close; with no device they must
  // leave the buckets empty.
  DrawTriangleAt(2.0f);
  GrVertex list[4] = {Vertex(0, 0), Vertex(1, 0), Vertex(1, 1), Vertex(0, 1)};
  GlideTable.grDrawPolygonVertexList(4, list);
  GlideTable.DrawTriangleDepthVariant(&list[0], &list[1], &list[2]);
  GlideTable.grDrawLine(&list[0], &list[1]);
  for (int32_t count : BucketCounts) EXPECT_EQ(count, 0);
  // Flushing with a device present again shows that neither the triangle batched before the close
  // nor the later ones come back.
  ReopenWindow();
  FlushTriangleBatches();
  EXPECT_TRUE(Draws().empty());
}

TEST(Batching, TrianglesDrawnDuringALockWaitForTheNextFlush) {
  OpenWindow();
  DrawTriangleAt(1.0f);
  GrLfbInfo_t info{};
  info.size = sizeof info;
  // The lock flushes before it ends the scene, so nothing waits while it is held.
  ASSERT_EQ(GlideTable.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, 0, 0, FXFALSE, &info), FXTRUE);
  for (int32_t count : BucketCounts) EXPECT_EQ(count, 0);
  // Drawing while the buffer is locked is accepted, but the triangle only waits in its bucket.
  DrawTriangleAt(2.0f);
  ASSERT_EQ(GlideTable.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER), FXTRUE);
  // Read after the unlock, so the one extra triangle below must come from the flush in
  // grBufferSwap. Had the unlock drawn it, the count would not rise.
  const uint32_t triangles = DDGetStats().triangles;
  GlideTable.grBufferSwap(0);
  EXPECT_EQ(DDGetStats().triangles, triangles + 1);
}
