// The ground-plane point tests, the polygon test, the segment intersection and
// the Liang-Barsky clip, on edges, corners and the cases just outside.
#include "support/maths_testing.h"

namespace {

struct PointCase {
  int32_t x, z, inside;
};

TEST(GroundTests, QuadCountsEdgesAndCornersAsInside) {
  const int32_t square[8] = {0, 0, 0, 10, 10, 10, 10, 0};  // the winding the level stores
  const int32_t reversed[8] = {10, 0, 10, 10, 0, 10, 0, 0};
  const PointCase cases[] = {
      {5, 5, 1},  {0, 5, 1},  {5, 10, 1},  {10, 5, 1}, {5, 0, 1},  {0, 0, 1},   {10, 10, 1}, {0, 10, 1},
      {10, 0, 1}, {-1, 5, 0}, {11, 5, 0},  {5, -1, 0}, {5, 11, 0}, {11, 11, 0}, {-1, -1, 0},
  };
  for (const PointCase& c : cases) EXPECT_EQ(IsPointInQuad(c.x, c.z, square), c.inside) << c.x << "," << c.z;
  // The winding is fixed: the other one has nothing inside.
  EXPECT_EQ(IsPointInQuad(5, 5, reversed), 0);
  EXPECT_EQ(IsPointInQuad(0, 5, reversed), 0);
}

TEST(GroundTests, TriangleCountsItsHypotenuseAsInside) {
  const int32_t corners[6] = {0, 0, 0, 10, 10, 0};
  const PointCase cases[] = {{2, 2, 1}, {5, 5, 1}, {0, 0, 1}, {0, 10, 1}, {10, 0, 1},
                             {6, 5, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 11, 0}};
  for (const PointCase& c : cases) EXPECT_EQ(IsPointInTriangle(c.x, c.z, corners), c.inside) << c.x << "," << c.z;
}

TEST(GroundTests, EdgeProductsWrapInThirtyTwoBits) {
  // 30000 * 100000 = 3e9 wraps negative, as the game's own arithmetic does:
  // the point reads as outside a quad far larger than any ground polygon.
  const int32_t huge[8] = {0, 0, 0, 100000, 100000, 100000, 100000, 0};
  EXPECT_EQ(IsPointInQuad(10000, 10000, huge), 1);
  EXPECT_EQ(IsPointInQuad(30000, 50000, huge), 0);
}

TEST(PolygonTest, BothWindingsEdgesAndOutside) {
  const FloatVector ccw[4] = {{0, 0, 0, 0}, {10, 0, 0, 0}, {10, 10, 0, 0}, {0, 10, 0, 0}};
  const FloatVector cw[4] = {ccw[3], ccw[2], ccw[1], ccw[0]};
  struct Case {
    float x, y;
    int32_t inside;
  } cases[] = {{5, 5, 1}, {0, 5, 1}, {10, 10, 1}, {5, 0, 1}, {10.5f, 5, 0}, {5, -0.5f, 0}, {-3, 12, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsPointInPolygon(4, ccw, c.x, c.y), c.inside) << c.x << "," << c.y;
    EXPECT_EQ(IsPointInPolygon(4, cw, c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  EXPECT_EQ(IsPointInPolygon(2, ccw, 5, 0), 0);  // no polygon: never reads a third point
}

TEST(Segments, IntersectionRoundsCrossingsAndSortsTheRest) {
  struct Case {
    int32_t p1[2], p2[2], q1[2], q2[2];
    int32_t result, x, y;
  } cases[] = {
      {{0, 0}, {10, 10}, {0, 10}, {10, 0}, 1, 5, 5},
      {{0, 0}, {4, 1}, {0, 1}, {4, 0}, 1, 2, 1},      // (2, 0.5): halves away from zero
      {{0, 0}, {-4, -1}, {0, -1}, {-4, 0}, 1, -2, -1},  // (-2, -0.5)
      {{0, 0}, {10, 2}, {0, 3}, {10, 0}, 1, 6, 1},    // (6, 1.2)
      {{0, 0}, {10, 0}, {5, 0}, {5, 10}, 1, 5, 0},    // touching at an end
      {{0, 0}, {10, 10}, {5, 5}, {20, 20}, 2, -7, -7},  // collinear, overlapping
      {{0, 0}, {1, 1}, {5, 5}, {6, 6}, 2, -7, -7},    // collinear, apart
      {{0, 0}, {10, 0}, {0, 1}, {10, 1}, 0, -7, -7},  // parallel lines
      {{0, 0}, {1, 1}, {10, 0}, {9, 1}, 0, -7, -7},   // the lines cross outside both
      {{0, 0}, {10, 10}, {0, 4}, {2, 4}, 0, -7, -7},  // outside one of them
  };
  for (const auto& c : cases) {
    int32_t x = -7, y = -7;
    EXPECT_EQ(IntersectSegments(c.p1, c.p2, c.q1, c.q2, &x, &y), c.result) << c.p2[0] << "," << c.q1[1];
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(Segments, ClipToRectangleMovesOnlyTheEndsOutside) {
  const int32_t rect[4] = {0, 0, 100, 100};
  struct Case {
    int32_t p[2], q[2];
    int32_t result, start[2], end[2];  // -1: not written
  } cases[] = {
      {{10, 10}, {90, 90}, 0, {-1, -1}, {-1, -1}},        // inside: nothing written
      {{50, 50}, {150, 50}, 1, {-1, -1}, {100, 50}},      // leaves through the right edge
      {{-50, 50}, {50, 50}, 1, {0, 50}, {-1, -1}},        // enters through the left edge
      {{-50, 20}, {150, 20}, 1, {0, 20}, {100, 20}},      // through both
      {{50, -100}, {50, 300}, 1, {50, 0}, {50, 100}},     // top and bottom
      {{0, 0}, {100, 100}, 0, {-1, -1}, {-1, -1}},        // corner to corner, on the border
      {{200, 200}, {300, 300}, 0, {-1, -1}, {-1, -1}},    // wholly outside
      {{150, 0}, {150, 50}, 0, {-1, -1}, {-1, -1}},       // parallel to an edge, outside
      {{50, 50}, {50, 50}, 0, {-1, -1}, {-1, -1}},        // no length
  };
  for (const auto& c : cases) {
    int32_t start[2] = {-1, -1}, end[2] = {-1, -1};
    EXPECT_EQ(ClipSegmentToRect(rect, c.p, c.q, start, end), c.result) << c.p[0] << "," << c.p[1];
    EXPECT_EQ(start[0], c.start[0]);
    EXPECT_EQ(start[1], c.start[1]);
    EXPECT_EQ(end[0], c.end[0]);
    EXPECT_EQ(end[1], c.end[1]);
  }
}

TEST(Segments, ClipEdgeStep) {
  struct Case {
    int32_t den, num, result;
    float enter, leave;
  } cases[] = {
      {0, 1, 0, 0.25f, 0.75f},      // parallel and outside
      {0, 0, 1, 0.25f, 0.75f},      // parallel, on the edge
      {4, 2, 1, 0.5f, 0.75f},       // entering later
      {4, 0, 1, 0.25f, 0.75f},      // entering earlier: kept
      {4, 4, 0, 0.25f, 0.75f},      // entering after leaving
      {-4, -2, 1, 0.25f, 0.5f},     // leaving earlier
      {-4, -0, 0, 0.25f, 0.75f},    // leaving before entering
  };
  for (const auto& c : cases) {
    float enter = 0.25f, leave = 0.75f;
    EXPECT_EQ(ClipSegmentEdge(c.den, c.num, &enter, &leave), c.result) << c.den << "," << c.num;
    if (c.result) {
      EXPECT_EQ(enter, c.enter);
      EXPECT_EQ(leave, c.leave);
    }
  }
}

}  // namespace
