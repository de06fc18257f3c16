// ComputeAtan2: the octants, the axes, the diagonals and the rounding of the
// table index, against the real arc tangent.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "support/maths_testing.h"

namespace {

struct Atan2Case {
  int32_t a, b, angle;
};

TEST(ComputeAtan2, AxesDiagonalsAndOctants) {
  const Atan2Case cases[] = {
      // origin and axes
      {0, 0, 0}, {0, 5, 0}, {5, 0, 1024}, {0, -5, 2048}, {-5, 0, 3072},
      // diagonals: equal magnitudes fall on either side with one value
      {1, 1, 512}, {1, -1, 1536}, {-1, -1, 2560}, {-1, 1, 3584}, {7000, 7000, 512},
      // one case in each octant, index 512 (T = 302)
      {1, 2, 302},             // a >= 0, b > 0, B > A
      {2, 1, 1024 - 302},      // a >= 0, b > 0, B <= A
      {1, -2, 2048 - 302},     // a >= 0, b <= 0, B > A
      {2, -1, 1024 + 302},     // a >= 0, b <= 0, B <= A
      {-1, 2, 4096 - 302},     // a < 0, b > 0, B > A
      {-2, 1, 3072 + 302},     // a < 0, b > 0, B <= A
      {-1, -2, 2048 + 302},    // a < 0, b <= 0, B > A
      {-2, -1, 3072 - 302},    // a < 0, b <= 0, B <= A
      // the index rounds to 0 and 4096 wraps to 0
      {-1, 100000, 0},
      // index (n * 1024 + d / 2) / d rounds to nearest: 1/2048 -> 0.5 + ... -> 1
      {1, 2048, 1}, {1, 2049, 0},
      // magnitudes of the whole i32 range still give an angle
      {INT32_MIN, 0, 3072}, {INT32_MIN, INT32_MIN, 2560}, {INT32_MAX, 1, 1024}, {0, INT32_MIN, 2048},
      {INT32_MAX, INT32_MIN, 1536},
  };
  for (const Atan2Case& c : cases) EXPECT_EQ(ComputeAtan2(c.a, c.b), c.angle) << "(" << c.a << ", " << c.b << ")";
}

TEST(ComputeAtan2, StaysWithinTwoOfTheRealAngleAndNeverReaches4096) {
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> component(-(1 << 20) + 1, (1 << 20) - 1);
  for (int i = 0; i < 200000; i++) {
    int32_t a = component(random), b = component(random);
    if (i % 4 == 0) a /= 4096;  // plenty of steep and shallow directions too
    if (i % 4 == 1) b /= 4096;
    if (a == 0 && b == 0) continue;
    int32_t got = ComputeAtan2(a, b);
    ASSERT_GE(got, 0);
    ASSERT_LT(got, 4096);
    double real = std::atan2(static_cast<double>(a), static_cast<double>(b)) * 2048.0 / std::numbers::pi;
    double distance = std::fmod(got - real + 8192.0 + 2048.0, 4096.0) - 2048.0;
    ASSERT_LE(std::fabs(distance), 2.0) << "(" << a << ", " << b << ") gave " << got << ", real " << real;
  }
}

}  // namespace
