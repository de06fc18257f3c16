// Integer arithmetic: the 4.12 transform with its rounding and its 32-bit wrap,
// the integer square root, the block copy, and the float-to-integer helpers.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/fastmaths.h"
#include "support/maths_testing.h"

namespace {

// The transform takes its input from shared state, so matrix, translation and vector are all set
// on each call and nothing carries over from an earlier case. The -1 values expose a component
// that was not written.
IntVector Transform(const FixedMatrix& m, const IntVector& t, const ShortVector& v) {
  SetFixedMatrix(&m);
  SetFixedTranslation(&t);
  SetFixedVector(&v);
  IntVector out = {-1, -1, -1};
  TransformFixedVector(&out);
  return out;
}

TEST(FixedPoint, IdentityRotationAndTranslation) {
  // In 4.12 format 4096 stands for 1.0.
  const FixedMatrix identity = {{4096, 0, 0, 0, 4096, 0, 0, 0, 4096}};
  IntVector out = Transform(identity, {0, 0, 0}, {-32768, 1234, 32767});
  EXPECT_EQ(out.x, -32768);
  EXPECT_EQ(out.y, 1234);
  EXPECT_EQ(out.z, 32767);
  out = Transform(identity, {1000000, -5, 0}, {1, 2, 3});
  EXPECT_EQ(out.x, 1000001);
  EXPECT_EQ(out.y, -3);
  EXPECT_EQ(out.z, 3);
  // A quarter turn about y: (x, y, z) -> (z, y, -x).
  const FixedMatrix quarter = {{0, 0, 4096, 0, 4096, 0, -4096, 0, 0}};
  // The rotation gives (300, 200, -100), and the translation is then added unscaled: 310, 220,
  // -70.
  out = Transform(quarter, {10, 20, 30}, {100, 200, 300});
  EXPECT_EQ(out.x, 310);
  EXPECT_EQ(out.y, 220);
  EXPECT_EQ(out.z, -70);
}

// Half a unit, 2048, is added before the shift by 12. So -2048 becomes 0 and gives 0, while -2049
// becomes -1 and the arithmetic shift gives -1.
TEST(FixedPoint, RoundsToNearestWithHalvesUpward) {
  // Row 0 picks the input x at 1/4096: the rotated value is x / 4096.
  const FixedMatrix one = {{1, 0, 0, 0, 0, 0, 0, 0, 0}};
  struct Case {
    int16_t x;
    int32_t rounded;
  } cases[] = {{-2048, 0}, {-2049, -1}, {2048, 1}, {2047, 0}, {-6144, -1}, {-6145, -2}, {6144, 2}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(Transform(one, {0, 0, 0}, {c.x, 0, 0}).x, c.rounded) << c.x;
}

TEST(FixedPoint, ProductsWrapInThirtyTwoBits) {
  const FixedMatrix big = {{32767, 32767, 32767, -32768, -32768, -32768, 32767, -32768, 0}};
  ShortVector v = {32767, 32767, 32767};
  IntVector out = Transform(big, {0, 0, 0}, v);
  // The sum is taken in 64 bits and cut to 32 before the shift. For x, 3221028867 + 2048 wraps to
  // -1073936381, which shifts to -262192. In z the two products nearly cancel to -32767, so
  // nothing wraps and the result is -8.
  auto wrapped = [](int64_t sum) { return static_cast<int32_t>(static_cast<uint32_t>(sum + 2048)) >> 12; };
  EXPECT_EQ(out.x, wrapped(3LL * 32767 * 32767));
  EXPECT_EQ(out.y, wrapped(-3LL * 32768 * 32767));
  EXPECT_EQ(out.z, wrapped(32767LL * 32767 - 32768LL * 32767));
  EXPECT_LT(out.x, 0);  // 3.2e9 wrapped past 2^31
}

// Everything below 4 gives 1, including 0 and negative numbers; from 4 on the result is the root
// rounded down.
TEST(IntSqrt, SmallValuesAndEdges) {
  struct Case {
    int32_t n, root;
  } cases[] = {{INT32_MIN, 1}, {-5, 1},          {0, 1},           {1, 1},           {2, 1},           {3, 1},
               {4, 2},         {8, 2},           {9, 3},           {15, 3},          {16, 4},          {17, 4},
               {24, 4},        {25, 5},          {2 * 4096 * 4096, 5792}, {1073741823, 32767}, {1073741824, 32768},
               {1073807361, 32769}, {2147395599, 46339}, {2147395600, 46340}, {INT32_MAX, 46340}};
  for (const Case& c : cases) EXPECT_EQ(ComputeIntSqrt(c.n), c.root) << c.n;
}

TEST(IntSqrt, ExhaustiveTo2Pow24AndEverySquareAbove) {
  // Starts at 4 because the answer 1 for 0 is not a rounded-down root and would fail the check.
  for (int32_t n = 4; n <= (1 << 24); n++) {
    int32_t r = ComputeIntSqrt(n);
    ASSERT_TRUE(static_cast<int64_t>(r) * r <= n && static_cast<int64_t>(r + 1) * (r + 1) > n) << n << " gave " << r;
  }
  // Around every square up to the top of the range, 2^30 and above included.
  for (int64_t k = 4096; k <= 46340; k++) {
    // 46340 is the largest root whose square fits in 32 signed bits. One below a square is the
    // hardest case, since a root that is slightly too large shows there first.
    int32_t square = static_cast<int32_t>(k * k);
    ASSERT_EQ(ComputeIntSqrt(square), k);
    ASSERT_EQ(ComputeIntSqrt(square - 1), k - 1);
  }
  std::mt19937 random(77);
  std::uniform_int_distribution<int32_t> any(1 << 24, INT32_MAX);
  for (int i = 0; i < 100000; i++) {
    int32_t n = any(random);
    // A double holds each 32-bit integer exactly, so its truncated root serves as the reference.
    ASSERT_EQ(ComputeIntSqrt(n), static_cast<int32_t>(std::sqrt(static_cast<double>(n)))) << n;
  }
}

// Lengths 0 to 9 cover blocks with and without a remainder after whole words of 4 or 8 bytes.
// Starting at offset 1 leaves filler on both sides to show a stray write.
TEST(CopyMemoryBlock, EveryLengthAndBothOverlaps) {
  for (uint32_t len = 0; len <= 9; len++) {
    uint8_t src[16], dst[16];
    for (int i = 0; i < 16; i++) {
      src[i] = static_cast<uint8_t>(i + 1);
      dst[i] = 0xEE;
    }
    CopyMemoryBlock(dst + 1, src + 1, len);
    for (uint32_t i = 0; i < 16; i++)
      EXPECT_EQ(dst[i], i >= 1 && i < 1 + len ? src[i] : 0xEE) << "len " << len << " byte " << i;
  }
  // A shift of 3 on a 23-byte block overlaps in both directions, so a copy that runs the wrong way
  // would read bytes it has already overwritten.
  for (int direction : {-3, 3}) {
    std::vector<uint8_t> buffer(64), expected(64);
    for (int i = 0; i < 64; i++) buffer[i] = static_cast<uint8_t>(i);
    expected = buffer;
    std::memmove(&expected[20 + direction], &expected[20], 23);
    CopyMemoryBlock(&buffer[20 + direction], &buffer[20], 23);
    EXPECT_EQ(buffer, expected) << "dst " << direction << " from src";
  }
}

// 2147483520 is the largest float below 2^31. Values outside the range, infinity and NaN all give
// INT32_MIN.
TEST(FloatToInt, TruncatesTowardZeroAndDefinesTheRest) {
  struct Case {
    float f;
    int32_t i;
  } cases[] = {{2.9f, 2},
               {-2.9f, -2},
               {-0.5f, 0},
               {0.99999994f, 0},
               {-2147483648.0f, INT32_MIN},
               {2147483520.0f, 2147483520},
               {2147483648.0f, INT32_MIN},
               {-2147483904.0f, INT32_MIN},
               {std::numeric_limits<float>::infinity(), INT32_MIN},
               {std::numeric_limits<float>::quiet_NaN(), INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(TruncateFloatToInt(c.f), c.i) << c.f;
}

// The order matters: 1e30 truncated first would become INT32_MIN and clamp to 0 instead of the
// last index, 56249. NaN has to end at 0.
TEST(FloatToInt, ReciprocalIndexIsClampedOnTheFloat) {
  struct Case {
    float depth;
    int32_t index;
  } cases[] = {{0.0f, 0},
               {10.9f, 10},
               {56249.0f, 56249},
               {56249.9f, 56249},
               {56250.0f, 56249},
               {1e30f, 56249},
               {std::numeric_limits<float>::infinity(), 56249},
               {-0.5f, 0},
               {-1e30f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(ReciprocalTableIndex(c.depth), c.index) << c.depth;
}

}  // namespace
