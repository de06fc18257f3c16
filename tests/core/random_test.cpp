// The game's random numbers: seeding, the sequence, the hold, the bounded draw
// and the angle quadrant.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/random.h"

namespace {

// Our own reading of the generator, in 64-bit arithmetic with explicit masks.
std::vector<int32_t> ReferenceSequence(uint64_t lcg, uint64_t xs, int count) {
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) {
    xs = xs ^ (xs / 32768);
    xs = (xs ^ (xs * 131072)) % 4294967296ull;
    lcg = (lcg * 69069) % 4294967296ull;
    out.push_back(static_cast<int32_t>((lcg ^ xs) % 2147483648ull));
  }
  return out;
}

TEST(GameRandom, SeedingSetsBitZeroKeepsZeroAndMasksTheSecondSeed) {
  struct Case {
    uint32_t a, b, lcg, xs;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {54321, 217265, 54321, 177},
      {2, 2048, 3, 1},
      {1, 1, 1, 1},
      {0, 6, 0, 7},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FF},
      {0x80000000u, 0x800u, 0x80000001u, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    GameRandomLcg = 0x1234;
    GameRandomXor = 0x5678;
    SeedGameRandom(c.a, c.b);
    EXPECT_EQ(GameRandomLcg, c.lcg);
    EXPECT_EQ(GameRandomXor, c.xs);
  }
}

TEST(GameRandom, ZeroSeedsGiveZeroForEver) {
  SeedGameRandom(0, 0);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(GetGameRandom(), 0) << i;
  EXPECT_EQ(GameRandomLcg, 0u);
  EXPECT_EQ(GameRandomXor, 0u);
}

TEST(GameRandom, GameStartSeedsGiveTheReferenceSequence) {
  SeedGameRandom(54321, 217265);
  std::vector<int32_t> expected = ReferenceSequence(54321, 177, 5000);
  // The opening of the sequence every game start sees.
  const std::vector<int32_t> opening = {1589864588, 725652396, 547341984, 393299488, 1564574316};
  EXPECT_EQ(std::vector<int32_t>(expected.begin(), expected.begin() + 5), opening);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(GetGameRandom(), expected[i]) << "draw " << i;

  // Other seeds follow the same rule.
  SeedGameRandom(7, 2);
  std::vector<int32_t> other = ReferenceSequence(7, 3, 1000);
  for (size_t i = 0; i < other.size(); ++i) ASSERT_EQ(GetGameRandom(), other[i]) << "draw " << i;
}

// What the test's hold gives: held or not, and the tick it writes.
struct Hold {
  int32_t held, tick;
};
Hold g_hold = {0, 0};
int32_t TestHold(int32_t* tick) {
  if (g_hold.held) *tick = g_hold.tick;
  return g_hold.held;
}

TEST(GameRandom, AHoldGivesTheTickAndKeepsTheStates) {
  const Hold cases[] = {
      {1, 1234},
      {1, 77},
      {1, 0},
      {1, -5},  // a wrapped count still gives 0..0x7FFFFFFF
  };
  std::vector<int32_t> expected = ReferenceSequence(54321, 177, 2 * 4);
  SeedGameRandom(54321, 217265);
  GameRandomHold = TestHold;
  size_t next = 0;
  for (const Hold& c : cases) {
    SCOPED_TRACE(testing::Message() << "held at " << c.tick);
    g_hold = Hold{0, 0};
    ASSERT_EQ(GetGameRandom(), expected[next++]);
    uint32_t lcg = GameRandomLcg, xs = GameRandomXor;
    g_hold = c;
    EXPECT_EQ(GetGameRandom(), c.tick & 0x7FFFFFFF);
    EXPECT_EQ(GetGameRandom(), c.tick & 0x7FFFFFFF) << "the same tick gives the same number";
    EXPECT_EQ(GameRandomLcg, lcg);
    EXPECT_EQ(GameRandomXor, xs);
    g_hold = Hold{0, 0};
    // The sequence resumes where it stopped.
    ASSERT_EQ(GetGameRandom(), expected[next++]);
  }
  GameRandomHold = nullptr;
}

TEST(GameRandom, BoundedDrawIsZeroBelowOneAndAlwaysDraws) {
  struct Case {
    int32_t n;
  };
  const Case cases[] = {{0}, {-3}, {INT32_MIN}, {1}, {7}, {1000}, {INT32_MAX}};
  std::vector<int32_t> expected = ReferenceSequence(54321, 177, 7);
  SeedGameRandom(54321, 217265);
  for (size_t i = 0; i < std::size(cases); ++i) {
    int32_t n = cases[i].n;
    SCOPED_TRACE(n);
    EXPECT_EQ(GetGameRandomBelow(n), n > 0 ? expected[i] % n : 0);
  }
  // Every call drew one number, whatever its n.
  EXPECT_EQ(GetGameRandom(), ReferenceSequence(54321, 177, 8).back());
}

TEST(GameRandom, AngleQuadrantBoundaries) {
  struct Case {
    int32_t angle, quadrant;
  };
  const Case cases[] = {{0, 0},    {511, 0},  {512, 1},  {1535, 1}, {1536, 2}, {2559, 2}, {2560, 3},
                        {3583, 3}, {3584, 0}, {4095, 0}, {4096, 0}, {4608, 1}, {-512, 0}, {-513, 3}};
  for (const Case& c : cases) EXPECT_EQ(GetAngleQuadrant(c.angle), c.quadrant) << c.angle;
}

}  // namespace
