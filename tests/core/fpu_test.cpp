// The floating-point play mode: set, check, reload (also before any set) and
// restore, and what it does to the game's own arithmetic.
#include <cfenv>
#include <cmath>

#include "core/fastmaths.h"
#include "engine/screen3d.h"
#include "support/maths_testing.h"

namespace {

using FpuMode = maths_testing::PlayModeTest;

TEST_F(FpuMode, SetCheckRestore) {
  SetFpuTruncateMode();
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  EXPECT_EQ(SavedFpuRoundingMode, FE_TONEAREST);
  FpuModeLost = 1;
  EXPECT_EQ(CheckFpuTruncateMode(), 1);
  EXPECT_EQ(FpuModeLost, 0);
  RestoreFpuMode();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(CheckFpuTruncateMode(), 0);
  EXPECT_EQ(FpuModeLost, 1);
}

TEST_F(FpuMode, ReloadBeforeAnySetAndAfterTheModeWasLost) {
  FpuModeLost = 1;
  ReloadFpuTruncateMode();
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  EXPECT_EQ(FpuModeLost, 0);
  // Something else changed the mode between two ticks: the check sees it and
  // the next tick's reload brings play mode back.
  std::fesetround(FE_UPWARD);
  EXPECT_EQ(CheckFpuTruncateMode(), 0);
  EXPECT_EQ(FpuModeLost, 1);
  ReloadFpuTruncateMode();
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  EXPECT_EQ(FpuModeLost, 0);
  // With no set before, the saved mode is round to nearest.
  RestoreFpuMode();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST_F(FpuMode, RestoreGoesBackToTheModeOfBeforePlayEvenAfterTwoSets) {
  std::fesetround(FE_UPWARD);
  SetFpuTruncateMode();
  SetFpuTruncateMode();  // the display opened again without closing
  EXPECT_EQ(std::fegetround(), FE_TOWARDZERO);
  RestoreFpuMode();
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  std::fesetround(FE_TONEAREST);
  SetFpuTruncateMode();
  RestoreFpuMode();
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST_F(FpuMode, GameArithmeticRoundsTowardZeroInPlayMode) {
  // 1/3 rounds up to nearest and down toward zero: the table built in play
  // mode holds the smaller float.
  const float nearest = 1.0f / 3.0f, truncated = std::nextafter(nearest, 0.0f);
  ViewSize = 1.0f;
  BuildReciprocalTable();
  EXPECT_EQ(ReciprocalTable[3], nearest);
  SetFpuTruncateMode();
  BuildReciprocalTable();
  float inPlay = ReciprocalTable[3];
  int32_t truncations[] = {TruncateFloatToInt(2.9f), TruncateFloatToInt(-2.9f), TruncateFloatToInt(-0.5f)};
  RestoreFpuMode();
  EXPECT_EQ(inPlay, truncated);
  EXPECT_EQ(truncations[0], 2);
  EXPECT_EQ(truncations[1], -2);
  EXPECT_EQ(truncations[2], 0);
}

}  // namespace
