// The ground queries outside the map: height 0, a flat normal and full grip.
#include <gtest/gtest.h>

#include <cmath>

#include "car/car_testing.h"
#include "car/ground.h"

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

}  // namespace
