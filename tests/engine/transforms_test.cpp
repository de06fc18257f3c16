// The vertex-cache transforms and the projection: stamps, the fields each one
// writes, the reciprocal-depth lookup, and the 1/8-pixel snap of the Glide path
// against the unsnapped Direct3D path, in the play mode the game runs in.
#include <cmath>
#include <limits>

#include "core/fastmaths.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/transforms.h"
#include "support/maths_testing.h"

namespace {

constexpr float kSentinel = -12345.0f;

class Transforms : public maths_testing::PlayModeTest {
 protected:
  FloatMatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};

  // The view as display start-up leaves it: play mode, then the table.
  void SetUpView(float viewSize, float focalLength, float centreX, float centreY) {
    SetFpuTruncateMode();
    ViewSize = viewSize;
    BuildReciprocalTable();
    FocalLength = focalLength;
    ScreenCentreX = centreX;
    ScreenCentreY = centreY;
    SnapCentreX = centreX + 1048576.0f;
    SnapCentreY = centreY + 1048576.0f;
    CurrentMatrix = &identity;
    CurrentTranslationX = CurrentTranslationY = CurrentTranslationZ = 0.0f;
    VertexCacheStamp = 77;
  }
  static CacheVertex Vertex(float x, float y, float z) {
    return CacheVertex{-1, kSentinel, kSentinel, x, y, z, kSentinel, kSentinel};
  }
  static CacheVertex Run(void (*transform)(CacheVertex*), CacheVertex v) {
    transform(&v);
    return v;
  }
};

TEST_F(Transforms, PlainTransformsMoveThePointAndStampIt) {
  SetUpView(1.0f, 1.0f, 320.0f, 240.0f);
  CacheVertex v = Run(TransformCacheVertex, Vertex(1.5f, -2.0f, 300.0f));
  RestoreFpuMode();
  EXPECT_EQ(v.x, 1.5f);
  EXPECT_EQ(v.y, -2.0f);
  EXPECT_EQ(v.z, 300.0f);
  EXPECT_EQ(v.stamp, 77);
  EXPECT_EQ(v.reciprocalDepth, kSentinel);
  EXPECT_EQ(v.spare, kSentinel);
  EXPECT_EQ(v.cameraX, kSentinel);
}

TEST_F(Transforms, RowVectorAndTransposedForms) {
  FloatMatrix m = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
  SetUpView(1.0f, 1.0f, 320.0f, 240.0f);
  CurrentMatrix = &m;
  CurrentTranslationX = 10;
  CurrentTranslationY = 20;
  CurrentTranslationZ = 30;
  CacheVertex row = Run(TransformCacheVertex, Vertex(1, 2, 3));
  CacheVertex column = Run(TransformCacheVertexTransposed, Vertex(1, 2, 3));
  // Through the vertex cache itself: the last index a model may have.
  VertexCache[VERTEX_CACHE_SIZE - 1] = Vertex(1, 2, 3);
  VertexCacheStamp = 78;
  TransformCacheVertex(&VertexCache[VERTEX_CACHE_SIZE - 1]);
  RestoreFpuMode();
  EXPECT_EQ(row.x, 40);  // (1, 2, 3).M + T = (30, 36, 42) + T
  EXPECT_EQ(row.y, 56);
  EXPECT_EQ(row.z, 72);
  EXPECT_EQ(column.x, 24);  // M.(1, 2, 3) + T = (14, 32, 50) + T
  EXPECT_EQ(column.y, 52);
  EXPECT_EQ(column.z, 80);
  EXPECT_EQ(column.stamp, 77);
  EXPECT_EQ(VertexCache[VERTEX_CACHE_SIZE - 1].x, 40);
  EXPECT_EQ(VertexCache[VERTEX_CACHE_SIZE - 1].stamp, 78);
}

// Screen x of a point 100.3 pixels right of, on, and 100.3 left of a centre
// at 320: the Glide path cuts the sum to 1/8 pixel toward zero.
TEST_F(Transforms, SnapTable) {
  struct Case {
    float offset, glide, direct3d;
  } cases[] = {{100.3f, 420.25f, 420.3f}, {0.0f, 320.0f, 320.0f}, {-100.3f, 219.625f, 219.7f}};
  for (const Case& c : cases) {
    SetUpView(1.0f, 1.0f, 320.0f, 320.0f);  // depth 1: r = 1, k = 1
    CacheVertex glide = Run(TransformProjectCacheVertex, Vertex(c.offset, c.offset, 1.0f));
    CacheVertex direct3d = Run(TransformProjectCacheVertexUnbiased, Vertex(c.offset, c.offset, 1.0f));
    RestoreFpuMode();
    SCOPED_TRACE(testing::Message() << "offset " << c.offset);
    EXPECT_EQ(glide.x, c.glide);
    EXPECT_EQ(glide.y, c.glide);
    EXPECT_NEAR(direct3d.x, c.direct3d, 1e-4f);
    EXPECT_NEAR(direct3d.y, c.direct3d, 1e-4f);
    if (c.offset == 0.0f) {
      EXPECT_EQ(direct3d.x, 320.0f);
    }
  }
}

TEST_F(Transforms, SnapOutsidePlayModeWouldRoundToNearest) {
  // The same left offset without the play mode: the sum rounds up to .75,
  // which is why the mode must be in force while the game draws.
  SetUpView(1.0f, 1.0f, 320.0f, 320.0f);
  RestoreFpuMode();
  CacheVertex glide = Run(TransformProjectCacheVertex, Vertex(-100.3f, 100.3f, 1.0f));
  EXPECT_EQ(glide.x, 219.75f);
  EXPECT_EQ(glide.y, 420.25f);
}

TEST_F(Transforms, ProjectionFollowsFocalLengthViewSizeAndDepth) {
  // screen = centre + camera . FocalLength . ViewSize . (width / 640) / depth
  struct Case {
    float tableScale, centre, cameraX, depth, glide, direct3d;
  } cases[] = {
      {1.0f, 320.0f, 100.0f, 1000.0f, 435.125f, 435.2f},  // 320 + 100 * 1152 / 1000
      {2.0f, 640.0f, 100.0f, 1000.0f, 870.375f, 870.4f},  // a 1280-wide screen
      {1.0f, 320.0f, -50.0f, 400.0f, 176.0f, 176.0f},     // 320 - 50 * 1152 / 400, cut from just above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cameraX << " at depth " << c.depth);
    SetUpView(c.tableScale, 1152.0f, c.centre, 240.0f);
    CacheVertex glide = Run(TransformProjectCacheVertex, Vertex(c.cameraX, 0.0f, c.depth));
    CacheVertex direct3d = Run(TransformProjectCacheVertexUnbiased, Vertex(c.cameraX, 0.0f, c.depth));
    RestoreFpuMode();
    EXPECT_EQ(glide.x, c.glide);
    EXPECT_EQ(glide.y, 240.0f);
    EXPECT_NEAR(direct3d.x, c.direct3d, 1e-4f);
    EXPECT_EQ(glide.reciprocalDepth, ReciprocalTable[static_cast<int>(c.depth)]);
  }
}

TEST_F(Transforms, DepthPicksTheTableEntryAndBadDepthsStayInside) {
  struct Case {
    float depth;
    int entry;
  } cases[] = {{10.9f, 10}, {0.0f, 0}, {56249.5f, 56249}, {1e9f, 56249}, {-3.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    SetUpView(1.0f, 1152.0f, 320.0f, 240.0f);
    CacheVertex v = Run(TransformProjectCacheVertex, Vertex(37.0f, -5.0f, c.depth));
    RestoreFpuMode();
    SCOPED_TRACE(testing::Message() << "depth " << c.depth);
    EXPECT_EQ(v.reciprocalDepth, ReciprocalTable[c.entry]);
    if (c.entry == 0 && !std::isnan(c.depth)) {
      // r = 0: the point lands on the view centre exactly.
      EXPECT_EQ(v.x, 320.0f);
      EXPECT_EQ(v.y, 240.0f);
    }
  }
}

TEST_F(Transforms, WhichFieldsEachProjectionWrites) {
  SetUpView(1.0f, 1152.0f, 320.0f, 240.0f);
  CurrentTranslationZ = 500.0f;
  CacheVertex glide = Run(TransformProjectCacheVertex, Vertex(8.0f, -4.0f, 0.0f));
  CacheVertex direct3d = Run(TransformProjectCacheVertexUnbiased, Vertex(8.0f, -4.0f, 0.0f));
  CacheVertex transposed = Run(TransformProjectCacheVertexTransposed, Vertex(8.0f, -4.0f, 0.0f));
  // The camera-space route: transform, then project the camera-space point.
  CacheVertex twoSteps = Run(TransformCacheVertex, Vertex(8.0f, -4.0f, 0.0f));
  twoSteps.stamp = -1;
  ProjectCacheVertex(&twoSteps);
  RestoreFpuMode();
  for (const CacheVertex* v : {&glide, &direct3d, &transposed}) {
    EXPECT_EQ(v->stamp, 77);
    EXPECT_EQ(v->z, 500.0f);
    EXPECT_EQ(v->reciprocalDepth, ReciprocalTable[500]);
    EXPECT_EQ(v->spare, kSentinel);
  }
  EXPECT_EQ(glide.cameraX, 8.0f);
  EXPECT_EQ(glide.cameraY, -4.0f);
  EXPECT_EQ(direct3d.cameraX, 8.0f);
  EXPECT_EQ(transposed.cameraX, kSentinel);  // the transposed variant keeps no camera x, y
  EXPECT_EQ(transposed.cameraY, kSentinel);
  EXPECT_EQ(transposed.x, glide.x);  // the identity is its own transpose
  // ProjectCacheVertex gives the same bits and leaves the stamp alone.
  EXPECT_EQ(twoSteps.stamp, -1);
  EXPECT_EQ(twoSteps.x, glide.x);
  EXPECT_EQ(twoSteps.y, glide.y);
  EXPECT_EQ(twoSteps.reciprocalDepth, glide.reciprocalDepth);
  EXPECT_EQ(twoSteps.cameraX, 8.0f);
  EXPECT_NE(glide.x, direct3d.x);  // 320 + 18.432: the snap cut it to 338.375
  EXPECT_EQ(glide.x, 338.375f);
}

}  // namespace
