// The 2D rectangle primitives and sprites: the state calls they send through
// the shared caches, their triangles, and ScaleToScreen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/backend3d.h"
#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "shell/draw2d.h"
#include "shell/entry.h"
#include "support/glide_recorder.h"
#include "world/textures.h"

using namespace glide_recorder;

namespace {

// Drives the drawing functions against a recorder in place of the graphics library, then compares
// the recorded calls and vertices with values worked out by hand. A fixture first sets up the
// recorded screen and, for sprites, four resident texture pages; a test then draws and reads the
// record back. The state caches and the screen, view and back-end settings are globals, so a draw
// sees what earlier draws and assignments left. One test depends on that carry-over between its
// steps, while the table-driven ones set the values their rows need before drawing.
constexpr float D3D_DEPTH = 1.0f / 64.0f;

// Only the addresses of these entries matter to the checks: a recorded texture source must point
// at the entry of the page it was sent for.
GrTexInfo PageInfo[4];

// Gives pages 0 to 3 distinct slots and start addresses, so a recorded texture source identifies
// its page; page 2, for instance, starts at 0x20000. A sprite draws only from a resident page, so
// the slots must not equal TEXTURE_SLOT_NONE.
class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    // TheScaledShadedRectangleFollowsTheView expects a depth of 1.0 without choosing a back end,
    // so it relies on this call to put Glide back after a test that ended on Direct3D.
    UseRecordedScreen(1, 640, 480);
    for (int p = 0; p < 4; ++p) {
      TexturePages[p].slot = static_cast<uint8_t>(2 * p);
      TexturePages[p].startAddress = 0x10000u * static_cast<uint32_t>(p);
      TexturePages[p].texInfo = &PageInfo[p];
    }
  }
};

// The colour comes from the vertices alone, with no texture involved.
const Args ITERATED = {GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                                       GR_COMBINE_OTHER_CONSTANT, FXFALSE};
// The texel is multiplied by the interpolated vertex colour, so a sprite drawn with 255, 255, 255
// keeps its texture's colours.
const Args TEXTURED = {GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                       GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, FXFALSE};
// The arguments are the source and destination factors for colour, then the same pair for alpha.
// Here the source replaces what is on the screen.
const Args OPAQUE = {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO};
const Args ADDITIVE = {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO};
// The source colour adds nothing; the screen is scaled by one minus the source alpha.
// DARKEN_COLOUR does the same channel by channel with the source colour.
const Args DARKEN_ALPHA = {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO};
const Args DARKEN_COLOUR = {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO};

// The steps form one sequence and their order matters: each expected list holds just the states
// that differ from what the previous steps left in the caches. Moving or removing a step changes
// what later ones must send.
TEST_F(Primitives, StatesAreSentOnlyWhenTheCachesDiffer) {
  TextureArea page1 = MakeArea("", 1, 0, 0, 8, 8), page1b = MakeArea("", 1, 64, 64, 8, 8),
              page2 = MakeArea("", 2, 0, 0, 8, 8);
  struct Step {
    const char* what;
    std::function<void()> draw;
    std::vector<GlideCall> expected;  // vertices not compared here
  };
  const GlideCall tri{"guDrawTriangleWithClip", {}, {}};
  auto combine = [](const Args& a) { return GlideCall{"grColorCombine", a, {}}; };
  auto blend = [](const Args& a) { return GlideCall{"grAlphaBlendFunction", a, {}}; };
  auto source = [](int page) {
    return GlideCall{"grTexSource", {GR_TMU0, 0x10000 * static_cast<double>(page), GR_MIPMAPLEVELMASK_BOTH}, {}, &PageInfo[page]};
  };
  // Sprite blend 5 sends nothing after blend 0, so both use the opaque state. Rectangles resend
  // the combine even back to back, but their blend is cached, as the second additive one shows.
  // The last sprite sends no texture source, because page 2 stayed current through the four
  // rectangles before it.
  const Step steps[] = {
      {"flat rect", [] { DrawFlatRect(0, 0, 10, 10, 0xFF0000); }, {combine(ITERATED), blend(OPAQUE), tri, tri}},
      // The rectangle left the combine cache at -1: the sprite sends its own.
      {"sprite", [&] { DrawSpriteRect(0, 0, 1, 1, &page1, 255, 255, 255, 0); },
       {combine(TEXTURED), source(1), tri, tri}},
      {"same page, blend 5", [&] { DrawSpriteRect(0, 0, 1, 1, &page1b, 255, 255, 255, 5); }, {tri, tri}},
      {"other page, darken", [&] { DrawSpriteRect(0, 0, 1, 1, &page2, 9, 9, 9, 1); },
       {blend(DARKEN_ALPHA), source(2), tri, tri}},
      {"blend 2", [&] { DrawSpriteRect(0, 0, 1, 1, &page2, 9, 9, 9, 2); }, {blend(DARKEN_COLOUR), tri, tri}},
      {"additive rect", [] { DrawAdditiveRect(0, 0, 4, 4, 0x00FF00); },
       {combine(ITERATED), blend(ADDITIVE), tri, tri}},
      {"second additive", [] { DrawAdditiveRect(0, 0, 4, 4, 0x00FF00); }, {combine(ITERATED), tri, tri}},
      {"shaded", [] { DrawShadedRect(0, 0, 4, 4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12); },
       {combine(ITERATED), blend(OPAQUE), tri, tri}},
      {"shaded scaled", [] { DrawShadedRectScaled(0, 0, 4, 4, 1, 2, 3, 4); }, {combine(ITERATED), tri, tri}},
      {"sprite, blend 3", [&] { DrawSpriteRect(0, 0, 1, 1, &page2, 9, 9, 9, 3); },
       {combine(TEXTURED), blend(ADDITIVE), tri, tri}},
  };
  for (const Step& step : steps) {
    // Empties only the record; the caches carry over to the next step.
    ClearCalls();
    step.draw();
    const std::vector<GlideCall>& got = Recorder().calls;
    // The sizes must agree before the loop below indexes both lists, so a mismatch ends the test
    // here.
    ASSERT_EQ(got.size(), step.expected.size()) << step.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, step.expected[i].name) << step.what << " call " << i;
      EXPECT_EQ(got[i].args, step.expected[i].args) << step.what << " call " << i;
      EXPECT_EQ(got[i].data, step.expected[i].data) << step.what << " call " << i;
    }
  }
  // The last step, a sprite with blend 3 from page 2, leaves its states recorded, unlike a
  // rectangle, which would leave the combine at -1.
  EXPECT_EQ(CurrentColorCombine, 4);
  EXPECT_EQ(CurrentBlendMode, 3);
  EXPECT_EQ(CurrentTexturePage, 2);
}

TEST_F(Primitives, ANullAreaOrAPageNotResidentDrawsNothingAndLeavesTheCaches) {
  DrawSpriteRect(10, 10, 1, 1, nullptr, 255, 255, 255, 0);
  TexturePages[3].slot = TEXTURE_SLOT_NONE;
  const TextureArea gone = MakeArea("GONE", 3, 0, 0, 8, 8);
  DrawSpriteRect(10, 10, 1, 1, &gone, 255, 255, 255, 0);
  EXPECT_TRUE(Recorder().calls.empty());
  // Both caches still hold the -1 they had after SetUp, so the rejected sprites returned before
  // touching any state.
  EXPECT_EQ(CurrentColorCombine, -1);
  EXPECT_EQ(CurrentTexturePage, -1);
}

struct Expected {
  float x, y;
  uint8_t r, g, b;
};

// Taking the corners as a reference to an array of three lets callers pass a braced list. A failed
// ASSERT leaves only this helper, so the calling test goes on to its next check.
void ExpectTriangle(const GlideCall& call, const Expected (&corners)[3], float depth, const char* what) {
  ASSERT_EQ(call.name, "guDrawTriangleWithClip") << what;
  ASSERT_EQ(call.vertices.size(), 3u) << what;
  for (int i = 0; i < 3; ++i) {
    const GrVertex& v = call.vertices[i];
    EXPECT_FLOAT_EQ(v.x, corners[i].x) << what << " vertex " << i;
    EXPECT_FLOAT_EQ(v.y, corners[i].y) << what << " vertex " << i;
    EXPECT_EQ(v.r, corners[i].r) << what << " vertex " << i;
    EXPECT_EQ(v.g, corners[i].g) << what << " vertex " << i;
    EXPECT_EQ(v.b, corners[i].b) << what << " vertex " << i;
    // Exact comparison works because 1 and 1/64 are both exactly representable as floats.
    EXPECT_EQ(v.oow, depth) << what << " vertex " << i;
  }
}

// Corners of the rectangle (10, 20) + (30, 40) on a 640 x 480 screen.
TEST_F(Primitives, RectangleTrianglesAndCornerColours) {
  struct Row {
    const char* what;
    int32_t glide;
    std::function<void()> draw;
    Expected first[3], second[3];
  };
  const Expected tlR{10, 20, 0x12, 0x34, 0x56}, trR{40, 20, 0x12, 0x34, 0x56}, brR{40, 60, 0x12, 0x34, 0x56},
      blR{10, 60, 0x12, 0x34, 0x56};
  // Shaded corners: top-left red, top-right yellow, bottom-right green, bottom-left blue.
  const Expected tl{10, 20, 255, 0, 0}, tr{40, 20, 200, 200, 0}, br{40, 60, 0, 200, 0}, bl{10, 60, 0, 0, 255};
  // Vertex order is part of the check. Both kinds start with top-left, bottom-right, bottom-left,
  // but the second triangle runs top-left, top-right, bottom-right for plain rectangles and
  // top-left, bottom-right, top-right for shaded ones.
  const Row rows[] = {
      {"flat, Glide", 1, [] { DrawFlatRect(10, 20, 30, 40, 0x123456); }, {tlR, brR, blR}, {tlR, trR, brR}},
      {"additive, Direct3D", 0, [] { DrawAdditiveRect(10, 20, 30, 40, 0x123456); }, {tlR, brR, blR}, {tlR, trR, brR}},
      // Colours in the order top-left, bottom-right, bottom-left, top-right.
      {"shaded, Glide", 1, [] { DrawShadedRect(10, 20, 30, 40, 255, 0, 0, 0, 200, 0, 0, 0, 255, 200, 200, 0); },
       {tl, br, bl}, {tl, br, tr}},
      // Virtual coordinates; colours top-left, top-right, bottom-right, bottom-left.
      {"shaded scaled, Direct3D", 0,
       [] { DrawShadedRectScaled(10, 20, 30, 40, 0xFF0000, 0xC8C800, 0x00C800, 0x0000FF); }, {tl, br, bl},
       {tl, br, tr}},
  };
  for (const Row& row : rows) {
    BackEndKind = row.glide ? DEVICE3D_GLIDE : DEVICE3D_DIRECT3D;
    ClearCalls();
    row.draw();
    std::vector<GlideCall> tris = CallsNamed("guDrawTriangleWithClip");
    ASSERT_EQ(tris.size(), 2u) << row.what;
    const float depth = row.glide ? 1.0f : D3D_DEPTH;
    ExpectTriangle(tris[0], row.first, depth, row.what);
    ExpectTriangle(tris[1], row.second, depth, row.what);
  }
}

TEST_F(Primitives, TheScaledShadedRectangleFollowsTheView) {
  Screen3DWidth = 800;
  Screen3DHeight = 600;
  ViewSize = 0.5f;
  // At 800 x 600 the virtual 640 x 480 grows by 1.25, then the view of 0.5 halves it to 400 x 300
  // and centres it with margins of 200 and 150, giving (200, 150) to (600, 450). The twelve colour
  // bytes all differ, so a swapped corner or channel shows up.
  DrawShadedRectScaled(0, 0, 640, 480, 0x010203, 0x040506, 0x070809, 0x0A0B0C);
  std::vector<GlideCall> tris = CallsNamed("guDrawTriangleWithClip");
  ASSERT_EQ(tris.size(), 2u);
  ExpectTriangle(tris[0], {{200, 150, 1, 2, 3}, {600, 450, 7, 8, 9}, {200, 450, 10, 11, 12}}, 1.0f, "first");
  ExpectTriangle(tris[1], {{200, 150, 1, 2, 3}, {600, 450, 7, 8, 9}, {600, 150, 4, 5, 6}}, 1.0f, "second");
}

TEST_F(Primitives, SpriteVerticesInsetHalfATexelAndScaleOnDirect3D) {
  const TextureArea area = MakeArea("", 3, 16, 32, 10, 20);
  struct Row {
    const char* what;
    int32_t glide;
    float scaleX, scaleY;
    float x[4], y[4];  // top-left, top-right, bottom-right, bottom-left
  };
  // The area is 10 x 20 texels, so a scale of 2 x 1.5 reaches x = 100 + 20 and y = 50 + 30. The
  // mirrored row ends at 100 - 10 and 50 - 40.
  const Row rows[] = {
      {"Glide, scale 2 x 1.5", 1, 2.0f, 1.5f, {100, 120, 120, 100}, {50, 50, 80, 80}},
      {"Direct3D, scale 1", 0, 1.0f, 1.0f, {100, 110, 110, 100}, {50, 50, 70, 70}},
      // A negative scale mirrors the sprite about (x, y).
      {"Glide, mirrored", 1, -1.0f, -2.0f, {100, 90, 90, 100}, {50, 50, 10, 10}},
  };
  // Half a texel inside the area on each side: s runs from 16 + 0.5 to 16 + 10 - 0.5, and t from
  // 32 + 0.5 to 32 + 20 - 0.5. Scaling and mirroring leave these values alone.
  const float s[4] = {16.5f, 25.5f, 25.5f, 16.5f}, t[4] = {32.5f, 32.5f, 51.5f, 51.5f};
  for (const Row& row : rows) {
    BackEndKind = row.glide ? DEVICE3D_GLIDE : DEVICE3D_DIRECT3D;
    ClearCalls();
    DrawSpriteRect(100, 50, row.scaleX, row.scaleY, &area, 10, 20, 30, 0);
    std::vector<GlideCall> tris = CallsNamed("guDrawTriangleWithClip");
    ASSERT_EQ(tris.size(), 2u) << row.what;
    // Texture coordinates are stored already multiplied by oow, so on Direct3D both shrink
    // together: 16.5 becomes 16.5 / 64.
    const float k = row.glide ? 1.0f : D3D_DEPTH;
    // Triangles (top-left, top-right, bottom-right) and (bottom-right, bottom-left, top-left).
    const int order[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int tri = 0; tri < 2; ++tri) {
      for (int i = 0; i < 3; ++i) {
        // One corner number indexes the positions and the texture coordinates alike, so the four
        // arrays must keep the same corner order.
        const int c = order[tri][i];
        const GrVertex& v = tris[tri].vertices[i];
        EXPECT_FLOAT_EQ(v.x, row.x[c]) << row.what << " corner " << c;
        EXPECT_FLOAT_EQ(v.y, row.y[c]) << row.what << " corner " << c;
        EXPECT_FLOAT_EQ(v.tmuvtx[0].sow, s[c] * k) << row.what << " corner " << c;
        EXPECT_FLOAT_EQ(v.tmuvtx[0].tow, t[c] * k) << row.what << " corner " << c;
        EXPECT_EQ(v.oow, k) << row.what;
        EXPECT_EQ(v.r, 10);
        EXPECT_EQ(v.g, 20);
        EXPECT_EQ(v.b, 30);
      }
    }
  }
}

TEST(ScaleToScreen, MapsTheVirtualScreenIntoTheView) {
  struct Row {
    int32_t w, h;
    float view, x, y, sx, sy;
  };
  // A point is scaled by screen size over 640 x 480 and by the view, then moved by half the space
  // the view leaves free. With a view of 0.5 on 640 x 480, x = 640 gives 320 + 160 = 480, while
  // the centre (320, 240) stays put.
  const Row rows[] = {
      {640, 480, 1.0f, 640, 480, 640, 480},  {1024, 768, 1.0f, 640, 480, 1024, 768},
      {1024, 768, 1.0f, 320, 120, 512, 192}, {800, 600, 0.5f, 0, 0, 200, 150},
      {640, 480, 0.5f, 640, 480, 480, 360},  {640, 480, 0.5f, 320, 240, 320, 240},
  };
  for (const Row& r : rows) {
    Screen3DWidth = r.w;
    Screen3DHeight = r.h;
    ViewSize = r.view;
    float x = r.x, y = r.y;
    // The point is converted in place, so the row's own values stay available for the failure
    // message.
    ScaleToScreen(&x, &y);
    EXPECT_FLOAT_EQ(x, r.sx) << r.w << "x" << r.h << " view " << r.view << " (" << r.x << ", " << r.y << ")";
    EXPECT_FLOAT_EQ(y, r.sy) << r.w << "x" << r.h << " view " << r.view << " (" << r.x << ", " << r.y << ")";
  }
}

// --- lines -----------------------------------------------------------------------------

class Lines : public ::testing::Test {
 protected:
  void SetUp() override { glide_recorder::RecordGlideBackEnd(); }
};

TEST_F(Lines, ScaleTheVirtualScreenAndLeaveTheCachesToBeSentAgain) {
  struct Case {
    int32_t glide;
    float view_size;
    float x0, y0, x1, y1;
    float oow;
  };
  const Case cases[] = {
      {1, 1.0f, 0, 0, 800, 600, 1.0f},
      {0, 1.0f, 0, 0, 800, 600, 1.0f / 64.0f},
      {1, 0.5f, 200, 150, 600, 450, 1.0f},
  };
  Screen3DWidth = 800;
  Screen3DHeight = 600;
  for (const Case& c : cases) {
    BackEndKind = c.glide ? DEVICE3D_GLIDE : DEVICE3D_DIRECT3D;
    ViewSize = c.view_size;
    // Neither value matches the states a line needs, so both must be sent in every case.
    CurrentColorCombine = -1;
    CurrentBlendMode = 0xFF;
    Draw2DLine(0.0f, 0.0f, 640.0f, 480.0f, 0x123456);
    // The whole list is compared in each case, which works only because taking the calls also
    // empties the record.
    EXPECT_EQ(glide_recorder::TakeCalls(), (std::vector<std::string>{glide_recorder::Call("grColorCombine", {1, 0, 0, 2, 0}), glide_recorder::Call("grAlphaBlendFunction", {4, 0, 4, 0}),
                                  glide_recorder::Call("grDrawLine", {c.x0, c.y0, c.x1, c.y1})}));
    // The line's two ends are kept apart from the list of calls, so they can still be read after
    // it was taken. The colour 0x123456 splits into 18, 52 and 86.
    for (const GrVertex& v : glide_recorder::Recorder().line) {
      EXPECT_EQ(v.r, 18.0f);
      EXPECT_EQ(v.g, 52.0f);
      EXPECT_EQ(v.b, 86.0f);
      EXPECT_EQ(v.oow, c.oow);
      EXPECT_EQ(v.z, 0.0f);
      EXPECT_EQ(v.tmuvtx[0].sow, 0.0f);
    }
    // The line sent its states without noting them in the caches, so the next primitive sends its
    // own again.
    EXPECT_EQ(CurrentColorCombine, -1);
    EXPECT_EQ(CurrentBlendMode, 0xFF);
  }
  // States already in place are not sent again.
  CurrentColorCombine = 0;
  CurrentBlendMode = 0;
  Draw2DLine(0.0f, 0.0f, 1.0f, 1.0f, 0);
  std::vector<std::string> calls = glide_recorder::TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests the call's name
  // and ignores its coordinates, which depend on the view left by the last case.
  EXPECT_EQ(calls[0].rfind("grDrawLine", 0), 0u);
}

}  // namespace
