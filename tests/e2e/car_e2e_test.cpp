// Whole-program runs in the demo folder: the player's car, driven by the
// scripted keyboard, ends the game where the accelerator took it, as the
// start-position dump STARTPOS.X shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "support/testing.h"

namespace {

using testing_support::DatakitBinary;
using testing_support::GameBinary;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;

struct EndPosition {
  bool written = false;
  int32_t position[3] = {};
  int32_t heading = 0;
};

// Runs the game headless in a fresh demo folder with the input script and reads
// the car record it dumps at game end.
EndPosition RunAndReadStartPosition(const std::string& script) {
  const std::string folder = testing_support::MakeSubFolder("run");
  testing_support::ProcessResult made = RunProgram(DatakitBinary(), {"demo", folder}, testing_support::GameFolder(), {});
  EXPECT_EQ(made.exit_status, 0) << made.err;
  EXPECT_TRUE(testing_support::WriteFileBytes(folder + "/input.txt", std::vector<uint8_t>(script.begin(), script.end())));
  testing_support::ProcessResult run =
      RunProgram(GameBinary(), {}, folder, {"TAVREN_HEADLESS=1", "TAVREN_INPUT=input.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EndPosition end;
  const std::vector<uint8_t> record = ReadFileBytes(folder + "/STARTPOS.X");
  if (record.size() != 328) return end;
  end.written = true;
  for (int i = 0; i < 3; i++) end.position[i] = static_cast<int32_t>(GetLittleEndian32(record.data() + 24 + 4 * i));
  end.heading = static_cast<int32_t>(GetLittleEndian32(record.data() + 256));
  return end;
}

// The car starts at the origin facing +x (heading 1024) and stands on its
// wheels, the ground outside the map at height 0.
TEST(CarRun, TheAcceleratorDrivesTheCarAlongItsHeading) {
  const EndPosition parked = RunAndReadStartPosition("120 close\n");
  ASSERT_TRUE(parked.written);
  EXPECT_EQ(parked.position[0], 0);
  EXPECT_EQ(parked.position[2], 0);
  EXPECT_GT(parked.position[1], 50);  // seated, not sunk into the ground

  const EndPosition driven = RunAndReadStartPosition(
      "5 key down APOSTROPHE    # accelerate\n"
      "105 key up APOSTROPHE\n"
      "120 close\n");
  ASSERT_TRUE(driven.written);
  EXPECT_GT(driven.position[0], 3000);
  EXPECT_LT(std::abs(driven.position[2]), 100);
  EXPECT_NEAR(driven.position[1], parked.position[1], 10);
  EXPECT_NEAR(driven.heading, 1024, 16);
}

}  // namespace
