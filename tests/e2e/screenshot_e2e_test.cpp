// The F12 screenshot in a whole-program run: the headless game opens its 3D
// screen in the demo folder, plays, and a scripted F12 writes PIC_0001.BMP,
// whose pixels are the front buffer the game read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/testing.h"

namespace {

using testing_support::ReadFileBytes;

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<size_t>(i));
  return v;
}

// What the game logged for each screenshot: name, size and the checksum of the pixels it read.
struct LoggedShot {
  std::string name;
  int width = 0, height = 0;
  uint32_t checksum = 0;
};

std::vector<LoggedShot> LoggedScreenshots(const std::string& log) {
  std::vector<LoggedShot> shots;
  for (size_t at = log.find("SaveScreenshot: "); at != std::string::npos; at = log.find("SaveScreenshot: ", at + 1)) {
    char name[32] = {};
    LoggedShot s;
    if (std::sscanf(log.c_str() + at, "SaveScreenshot: %31[^,], %d x %d, pixels %x", name, &s.width, &s.height,
                    &s.checksum) == 4) {
      s.name = name;
      shots.push_back(s);
    }
  }
  return shots;
}

// A valid bottom-up 24-bit BMP of the logged size whose pixels (padding left
// out) have the logged checksum.
void ExpectShotMatchesTheLog(const std::string& folder, const LoggedShot& shot) {
  std::vector<uint8_t> f = ReadFileBytes(folder + "/" + shot.name);
  const uint32_t w = static_cast<uint32_t>(shot.width), h = static_cast<uint32_t>(shot.height);
  const uint32_t row = (w * 3 + 3) & ~3u;
  ASSERT_EQ(f.size(), 54 + row * h) << shot.name;
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(Le(f, 2, 4), f.size());
  EXPECT_EQ(Le(f, 10, 4), 54u);
  EXPECT_EQ(Le(f, 14, 4), 40u);
  EXPECT_EQ(Le(f, 18, 4), w);
  EXPECT_EQ(Le(f, 22, 4), h);
  EXPECT_EQ(Le(f, 26, 2), 1u);
  EXPECT_EQ(Le(f, 28, 2), 24u);
  EXPECT_EQ(Le(f, 30, 4), 0u);
  EXPECT_EQ(Le(f, 34, 4), row * h);
  uint32_t hash = 2166136261u;  // FNV-1a, as the game sums what it read
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t i = 0; i < w * 3; ++i) hash = (hash ^ f[54 + y * row + i]) * 16777619u;
  EXPECT_EQ(hash, shot.checksum) << shot.name << ": the file holds other pixels than the front buffer read";
}

// Writes the demo folder `name`, runs the headless game in it with the input
// `script` until the virtual clock reaches `close_after_ms`, and returns the
// screenshots its log names. The run must end well, without a leak.
std::vector<LoggedShot> RunDemoWithScript(const char* name, const std::string& script, const char* close_after_ms,
                                          std::string* folder_out, std::string* err_out = nullptr) {
  const std::string folder = testing_support::MakeSubFolder(name);
  *folder_out = folder;
  testing_support::ProcessResult kit = testing_support::RunProgram(testing_support::DatakitBinary(), {"demo", folder},
                                                                   testing_support::GameFolder(), {});
  EXPECT_EQ(kit.exit_status, 0) << kit.err;
  EXPECT_TRUE(testing_support::WriteFileBytes(folder + "/f12.txt", std::vector<uint8_t>(script.begin(), script.end())));
  testing_support::ProcessResult run = testing_support::RunProgram(
      testing_support::GameBinary(), {}, folder,
      {"TAVREN_HEADLESS=1", "TAVREN_INPUT=f12.txt", std::string("TAVREN_CLOSE_AFTER_MS=") + close_after_ms});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err.find("MEMORY FAULT"), std::string::npos) << run.err;
  if (err_out != nullptr) *err_out = run.err;
  std::vector<uint8_t> log_bytes = ReadFileBytes(folder + "/debug.log");
  return LoggedScreenshots(std::string(log_bytes.begin(), log_bytes.end()));
}

TEST(ScreenshotRun, F12InTheDemoWritesTheFrontBufferAsABmp) {
  std::string folder;
  // Two presses, well after the third tick, each held for two polls.
  const std::vector<LoggedShot> shots =
      RunDemoWithScript("demo", "10 key down F12\n12 key up F12\n40 key down F12\n41 key up F12\n", "5000", &folder);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].name, "PIC_0001.BMP");
  EXPECT_EQ(shots[1].name, "PIC_0002.BMP");
  for (const LoggedShot& shot : shots) {
    // The 3D screen the demo's settings open.
    EXPECT_EQ(shot.width, 640);
    EXPECT_EQ(shot.height, 480);
    ExpectShotMatchesTheLog(folder, shot);
  }
  EXPECT_FALSE(testing_support::FileExists(folder + "/PIC_0003.BMP"));
}

// The demo city from the start: F12 from the second tick on (the game keys
// are read from then) writes a picture of the city as the first frames show
// it from the chase camera: sky in the top band, the kit's building colours
// beside the road.
TEST(ScreenshotRun, TheDemoCityShowsSkyAboveItsBuildingsAndTheRoad) {
  std::string folder, err;
  const std::vector<LoggedShot> shots = RunDemoWithScript("city", "3 key down F12\n5 key up F12\n", "2000", &folder, &err);
  EXPECT_EQ(err.find("ERROR IN _LEVEL_ DATA"), std::string::npos) << err;
  ASSERT_EQ(shots.size(), 1u);
  ExpectShotMatchesTheLog(folder, shots[0]);
  const std::vector<uint8_t> f = ReadFileBytes(folder + "/" + shots[0].name);
  const uint32_t w = static_cast<uint32_t>(shots[0].width), h = static_cast<uint32_t>(shots[0].height);
  const uint32_t row = (w * 3 + 3) & ~3u;
  // The file's rows run bottom up, blue, green, red.
  auto pixel = [&](uint32_t x, uint32_t y, int c) { return f[54 + (h - 1 - y) * row + x * 3 + (2 - c)]; };
  int brick = 0, road = 0, sky = 0;
  // The chase camera behind the car looks down the road: the sky shows above
  // the blocks in the top band.
  for (uint32_t y = 0; y < h / 12; ++y)
    for (uint32_t x = 0; x < w; ++x)
      sky += pixel(x, y, 2) > pixel(x, y, 0) + 40 && pixel(x, y, 2) > pixel(x, y, 1);
  EXPECT_GT(sky, static_cast<int>(w * (h / 12) / 4)) << "no sky in the top band";
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const int r = pixel(x, y, 0), g = pixel(x, y, 1), b = pixel(x, y, 2);
      brick += r > 90 && r > 2 * g && r > 2 * b;
      road += y > h * 2 / 3 && r > 20 && r < 90 && std::abs(r - b) < 16 && std::abs(r - g) < 16;
    }
  EXPECT_GT(brick, 2000) << "no building of the kit's brick colour";
  EXPECT_GT(road, 5000) << "no road below the horizon";
}

}  // namespace
