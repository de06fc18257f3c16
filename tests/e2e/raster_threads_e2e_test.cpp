// The whole game draws the same picture whatever number of threads the
// rasterizer uses: the headless demo run with TAVREN_RASTER_THREADS 1 and 7
// logs the same screenshot checksums.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/testing.h"

namespace {

using testing_support::ReadFileBytes;

// The checksums the game logged for its screenshots, in order.
std::vector<std::string> ShotChecksums(const std::string& log) {
  std::vector<std::string> sums;
  for (size_t at = log.find("SaveScreenshot: "); at != std::string::npos; at = log.find("SaveScreenshot: ", at + 1)) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t pixels = line.find("pixels ");
    if (pixels != std::string::npos) sums.push_back(line.substr(pixels + 7));
  }
  return sums;
}

std::vector<std::string> RunWithThreads(int threads) {
  const std::string folder = testing_support::MakeSubFolder("demo" + std::to_string(threads));
  testing_support::ProcessResult kit = testing_support::RunProgram(testing_support::DatakitBinary(), {"demo", folder},
                                                                   testing_support::GameFolder(), {});
  EXPECT_EQ(kit.exit_status, 0) << kit.err;
  // Screenshots at several points of the run, each key held for two polls.
  const std::string script = "10 key down F12\n12 key up F12\n40 key down F12\n42 key up F12\n"
                             "90 key down F12\n92 key up F12\n";
  EXPECT_TRUE(testing_support::WriteFileBytes(folder + "/f12.txt", std::vector<uint8_t>(script.begin(), script.end())));
  testing_support::ProcessResult run = testing_support::RunProgram(
      testing_support::GameBinary(), {}, folder,
      {"TAVREN_HEADLESS=1", "TAVREN_INPUT=f12.txt", "TAVREN_CLOSE_AFTER_MS=5000",
       "TAVREN_RASTER_THREADS=" + std::to_string(threads)});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::vector<uint8_t> log = ReadFileBytes(folder + "/debug.log");
  return ShotChecksums(std::string(log.begin(), log.end()));
}

TEST(RasterThreadsRun, OneAndSevenThreadsWriteScreenshotsWithTheSameChecksums) {
  const std::vector<std::string> one = RunWithThreads(1), seven = RunWithThreads(7);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(seven, one);
}

}  // namespace
