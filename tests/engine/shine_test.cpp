// The shine-triangle queue: one set-up for the whole queue, the triangles in
// the order queued with the draw call their clip flag asks for, and the limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "car/carmodels.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "engine/texcache.h"
#include "render_fixture.h"
#include "shell/entry.h"
#include "support/glide_recorder.h"
#include "world/textures.h"

using namespace glide_recorder;

namespace {

// The queue, the shine area and the page table are globals, so each test starts with an empty
// queue and page 12 resident. The info is static because a page record holds it by pointer.
class ShineQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    area_ = MakeArea("CARSHINE", 12, 0, 0, 64, 64);
    CarShineArea = &area_;
    static GrTexInfo info{};
    engine_test::MakePageResident(12, &info);
    ResetShineTriangles();
  }
  void TearDown() override {
    // The area is a member of the fixture, so the global pointer must not outlive the test.
    CarShineArea = nullptr;
    TexturePages[12] = TexturePage{};
  }
  // A triangle whose first x tells it apart.
  void Queue(float tag, int32_t clip) {
    // These vertices are gone when Queue returns, yet later checks read their tags from the draw,
    // so the queue has to hold copies. The halves and quarters are exact in a float.
    GrVertex v[3] = {};
    v[0].x = tag;
    v[1].x = tag + 0.5f;
    v[2].x = tag + 0.75f;
    AddShineTriangle(&v[0], &v[1], &v[2], clip);
  }
  TextureArea area_{};
};

TEST_F(ShineQueue, AnEmptyQueueSendsNothing) {
  UseRecordedScreen(1, 640, 480);
  DrawShineTriangles();
  EXPECT_TRUE(Recorder().calls.empty());
}

TEST_F(ShineQueue, OneSetUpThenTheTrianglesInOrderWithTheirOwnDrawCall) {
  const struct {
    int32_t glide;
    const char* plain;
    const char* clipped;
  } families[] = {{1, "grDrawTriangle", "guDrawTriangleWithClip"},
                  {0, "DrawTriangleDepthVariant", "DrawClippedTriangleDepthVariant"}};
  for (const auto& f : families) {
    SCOPED_TRACE(f.plain);
    UseRecordedScreen(f.glide, 640, 480);
    // Drawing does not empty the queue, so without this the second family would draw six
    // triangles.
    ResetShineTriangles();
    Queue(10, 0);
    Queue(20, 1);
    Queue(30, 0);
    DrawShineTriangles();
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"grColorCombine", "grTexSource", "grAlphaBlendFunction", f.plain,
                                                     f.clipped, f.plain}));
    EXPECT_EQ(CallsNamed("grAlphaBlendFunction")[0].args,
              (Args{GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO}));
    // 0xC0000 is 12 x 65536, the address for page 12.
    EXPECT_EQ(CallsNamed("grTexSource")[0].args[1], 0xC0000);
    const std::vector<GlideCall>& calls = Recorder().calls;
    // The first three calls are the set-up, so the triangles begin at index 3.
    EXPECT_EQ(calls[3].vertices[0].x, 10.0f);
    EXPECT_EQ(calls[4].vertices[1].x, 20.5f);
    EXPECT_EQ(calls[5].vertices[2].x, 30.75f);
    EXPECT_EQ(CurrentBlendMode, 3);
    EXPECT_EQ(CurrentColorCombine, COLOR_COMBINE_TEXTURE);
    // A second draw without a reset draws the same again, with no state call.
    ClearCalls();
    DrawShineTriangles();
    EXPECT_EQ(CallNames(), (std::vector<std::string>{f.plain, f.clipped, f.plain}));
    EXPECT_EQ(ShineTriangleCount, 3);
    EXPECT_EQ(ShineTriangleWrite, ShineTriangles + 3);
  }
}

TEST_F(ShineQueue, TheQueueKeepsItsFirst2048Triangles) {
  UseRecordedScreen(1, 640, 480);
  // The tag is the index, so a last drawn tag of 2047 shows that the 52 triangles past the limit
  // were dropped and none of the earlier ones overwritten.
  for (int i = 0; i < 2100; i++) Queue(static_cast<float>(i), i & 1);
  EXPECT_EQ(ShineTriangleCount, 2048);
  DrawShineTriangles();
  EXPECT_EQ(CallsNamed("grDrawTriangle").size() + CallsNamed("guDrawTriangleWithClip").size(), 2048u);
  EXPECT_EQ(Recorder().calls.back().vertices[0].x, 2047.0f);
}

TEST_F(ShineQueue, WithoutAUsableAreaOrItsPageNothingIsDrawn) {
  TextureArea narrow = MakeArea("CARSHINE", 12, 0, 0, 64, 1);
  for (TextureArea* area : {static_cast<TextureArea*>(nullptr), &narrow}) {
    UseRecordedScreen(1, 640, 480);
    CarShineArea = area;
    Queue(1, 0);
    DrawShineTriangles();
    EXPECT_TRUE(Recorder().calls.empty());
  }
  // The two triangles queued in the loop are still waiting and the area is good again, so only the
  // missing page can stop them. Here just the draw is ruled out, not the state calls.
  CarShineArea = &area_;
  TexturePages[12].slot = TEXTURE_SLOT_NONE;
  UseRecordedScreen(1, 640, 480);
  DrawShineTriangles();
  EXPECT_TRUE(CallsNamed("grDrawTriangle").empty());
}

}  // namespace
