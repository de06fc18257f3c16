// The ground queries outside the map: height 0, a flat normal and full grip.
#include <gtest/gtest.h>

#include <cmath>

#include "car/car_testing.h"
#include "car/ground.h"
#include "engine/modelprep.h"
#include "world/models.h"

namespace {

using car_testing::CarTest;

TEST_F(CarTest, OutsideTheMapTheGroundIsFlatAtZeroWithFullGrip) {
  const int32_t points[][3] = {{0, 0, 0}, {-1500, 400, 1500}, {123456, -7, -987654}, {INT32_MIN, 0, INT32_MAX}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p[0] << ", " << p[2]);
    EXPECT_EQ(GetGroundHeightInt(p), 0);
    const float f[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    EXPECT_EQ(GetGroundHeight(f), 0);
    EXPECT_EQ(GetGroundHeightCached(f), 0.0f);
    BumpySurfaceHit = 1;
    WaterPointCount = 5;
    int32_t normal[3] = {-1, -1, -1}, contact[3] = {-1, -1, -1};
    EXPECT_EQ(GetGroundContact(p, normal, contact), GROUND_GRIP_FULL);
    EXPECT_EQ(normal[0], 0);
    EXPECT_EQ(normal[1], 4096);
    EXPECT_EQ(normal[2], 0);
    EXPECT_EQ(contact[0], p[0]);
    EXPECT_EQ(contact[1], 0);
    EXPECT_EQ(contact[2], p[2]);
    EXPECT_EQ(BumpySurfaceHit, 0);
    EXPECT_EQ(WaterPointCount, 5);
  }
  // Float points are truncated; not-a-number reads as a point off the map.
  const float odd[3] = {NAN, 0.0f, 1e30f};
  EXPECT_EQ(GetGroundHeight(odd), 0);
  ResetGroundHeightCache();
  EXPECT_EQ(GetGroundHeightCached(odd), 0.0f);
}

// Water and cobbles are the flags of the level model whose index is the
// surface index; an index past the level's models (a region without a
// surface map reads 1023) or a missing model is plain ground.
TEST(SurfaceKinds, ComeFromTheSurfacesLevelModel) {
  Model water = {}, cobbles = {}, both = {};
  water.shapeFlags = MODEL_WATER;
  water.kindFlags = MODEL_BUMPY >> 1;
  cobbles.kindFlags = MODEL_BUMPY;
  cobbles.shapeFlags = MODEL_WATER >> 1;
  both.shapeFlags = MODEL_WATER;
  both.kindFlags = MODEL_BUMPY;
  Model* table[5] = {&water, &cobbles, nullptr, &both, &water};
  ModelTable = table;
  ModelCount = 4;
  const struct {
    int32_t index, water, bumpy;
  } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {3, 1, 1}, {4, 0, 0}, {1023, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsWaterSurface(c.index), c.water) << c.index;
    EXPECT_EQ(IsBumpySurface(c.index), c.bumpy) << c.index;
  }
  ModelTable = nullptr;
  EXPECT_EQ(IsWaterSurface(0), 0);
  ModelCount = 0;
}

}  // namespace
