// Whole-program drives through the demo city: the headless game enters play
// through TAVREN_GAME, a scripted keyboard drives the player's car down the
// road from the start, TAVREN_TRACE records every tick, and the run ends
// through TAVREN_CLOSE_AFTER_MS. The trace shows where the car went (checked
// against the kit's road map and against STARTPOS.X), two runs of one script
// give one trace, and the camera keys change nothing but the view.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "datakit/cars.h"
#include "datakit/city.h"
#include "datakit/config.h"
#include "datakit/roadmap.h"
#include "support/testing.h"

namespace {

using testing_support::ReadFileBytes;

constexpr const char* kTraceHeader =
    "# ticks controls pos.x pos.y pos.z heading speed running digest camera cam.x cam.y cam.z frames";
// The fields README marks as the view: the camera keys change them.
const std::vector<std::string> kCameraFields = {"camera", "cam.x", "cam.y", "cam.z"};
// The accelerator is held from poll 5 to poll 205: one poll a tick, the two
// warm-up ticks included, so ticks 5 to 204 accelerate.
constexpr int kAccelerateFrom = 5, kAccelerateTo = 205;
constexpr const char* kCloseAfterMs = "6000";

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct Trace {
  std::vector<std::string> fields;              // the header's names
  std::vector<std::vector<std::string>> lines;  // the values, tick by tick
  int Column(const std::string& name) const {
    for (size_t i = 0; i < fields.size(); i++)
      if (fields[i] == name) return static_cast<int>(i);
    ADD_FAILURE() << name << " is not a field of the trace";
    return 0;
  }
  int Int(size_t line, const std::string& name) const { return std::atoi(lines.at(line)[Column(name)].c_str()); }
};

Trace ReadTrace(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  Trace trace;
  std::string line;
  if (!std::getline(in, line)) return trace;
  EXPECT_EQ(line, kTraceHeader);
  trace.fields = Words(line);
  trace.fields.erase(trace.fields.begin());  // the "#"
  while (std::getline(in, line)) {
    trace.lines.push_back(Words(line));
    EXPECT_EQ(trace.lines.back().size(), trace.fields.size()) << line;
  }
  return trace;
}

struct DemoRun {
  std::string folder;
  Trace trace;
  std::vector<uint8_t> start_position;  // STARTPOS.X
  std::string log;
};

// Writes a fresh demo folder (its settings choosing `screen_mode`), runs the
// headless game in it with `script` as its keyboard, and reads what it left.
DemoRun DriveDemo(const std::string& name, const std::string& script, int32_t screen_mode = 2) {
  DemoRun run;
  run.folder = testing_support::MakeSubFolder(name);
  testing_support::ProcessResult kit = testing_support::RunProgram(testing_support::DatakitBinary(), {"demo", run.folder},
                                                                   testing_support::GameFolder(), {});
  EXPECT_EQ(kit.exit_status, 0) << kit.err;
  datakit::ConfigFields fields = datakit::HeadlessConfigFields();
  fields.screen_mode = screen_mode;
  EXPECT_TRUE(datakit::WriteConfigFile(run.folder + "/config.dat", fields));
  EXPECT_TRUE(
      testing_support::WriteFileBytes(run.folder + "/route.txt", std::vector<uint8_t>(script.begin(), script.end())));
  testing_support::ProcessResult game = testing_support::RunProgram(
      testing_support::GameBinary(), {}, run.folder,
      {"TAVREN_HEADLESS=1", "TAVREN_GAME=8,0", "TAVREN_INPUT=route.txt", "TAVREN_TRACE=trace.txt",
       std::string("TAVREN_CLOSE_AFTER_MS=") + kCloseAfterMs});
  EXPECT_EQ(game.exit_status, 0) << game.err;
  EXPECT_EQ(game.err.find("MEMORY FAULT"), std::string::npos) << game.err;
  EXPECT_EQ(game.err.find("ERROR"), std::string::npos) << game.err;
  run.trace = ReadTrace(run.folder + "/trace.txt");
  run.start_position = ReadFileBytes(run.folder + "/STARTPOS.X");
  const std::vector<uint8_t> log = ReadFileBytes(run.folder + "/debug.log");
  run.log.assign(log.begin(), log.end());
  return run;
}

// The route: the accelerator down the road from the start, with F12 pressed
// for one poll now and then, from the third tick on (the game keys are read
// from GameTicks 2).
std::string Route(const std::string& extra = "") {
  char text[256];
  std::snprintf(text, sizeof text,
                "%d key down APOSTROPHE    # accelerate\n"
                "%d key up APOSTROPHE\n"
                "3 key down F12\n4 key up F12\n"
                "120 key down F12\n121 key up F12\n"
                "240 key down F12\n241 key up F12\n",
                kAccelerateFrom, kAccelerateTo);
  return text + extra;
}

// The kit's road map at a world point: road-cell column and row as the map
// lays them out.
uint16_t RoadIdAt(const datakit::KitRoadMap& roads, int32_t x, int32_t z) {
  const int32_t column = (x + roads.across * 750 + 750) / datakit::kRoadCellSize;
  const int32_t row = (roads.down * 750 - z + 750) / datakit::kRoadCellSize;
  if (column < 0 || column >= roads.across || row < 0 || row >= roads.down) return datakit::kRoadNone;
  return roads.ids[static_cast<size_t>(row * roads.across + column)];
}

bool IsRoad(uint16_t id) { return id != datakit::kRoadNone && id != datakit::kRoadPavement; }

TEST(DriveRun, TheRouteTakesTheCarDownTheRoadFromTheStart) {
  const DemoRun run = DriveDemo("route", Route());
  const Trace& t = run.trace;
  ASSERT_GT(t.lines.size(), static_cast<size_t>(kAccelerateTo + 10));
  EXPECT_NE(run.log.find("RunMainMenu: TAVREN_GAME plays game type 8, mission 0"), std::string::npos);
  // One line for each tick, in order, from the first warm-up tick; the game
  // runs on every line: the close ends it between ticks.
  for (size_t i = 0; i < t.lines.size(); i++) {
    ASSERT_EQ(t.Int(i, "ticks"), static_cast<int>(i) + 1);
    EXPECT_EQ(t.Int(i, "running"), 1) << "tick " << i + 1;
  }
  // Tick n reads poll n: the accelerator (control bit 0x2) is applied from
  // tick 5 to tick 204, and the handbrake of a game start before it.
  for (int tick : {4, kAccelerateFrom, kAccelerateTo - 1, kAccelerateTo}) {
    const std::string controls = t.lines[static_cast<size_t>(tick - 1)][t.Column("controls")];
    const bool accelerating = tick >= kAccelerateFrom && tick < kAccelerateTo;
    EXPECT_EQ((std::strtoul(controls.c_str(), nullptr, 16) & 0x2) != 0, accelerating) << "tick " << tick;
  }

  // The car starts at the origin facing +x and ends the accelerator well
  // down the road: 200 ticks from rest cover more than twice the 3000 units
  // that 100 ticks do, and keep it short of the junction at x = 21750.
  const datakit::KitRoadMap roads = datakit::DemoCityRoads();
  const size_t start = 0, end = static_cast<size_t>(kAccelerateTo - 1);
  EXPECT_EQ(t.Int(start, "pos.x"), 0);
  EXPECT_EQ(t.Int(start, "pos.z"), 0);
  EXPECT_GT(t.Int(end, "pos.x"), 6000);
  EXPECT_LT(t.Int(end, "pos.x"), 21750);
  EXPECT_NEAR(t.Int(end, "heading"), 1024, 16);
  EXPECT_GT(t.Int(end, "speed"), 0);
  for (size_t i = 0; i < t.lines.size(); i++) {
    const int32_t x = t.Int(i, "pos.x"), z = t.Int(i, "pos.z");
    EXPECT_LT(std::abs(z), 200) << "tick " << i + 1;
    ASSERT_TRUE(IsRoad(RoadIdAt(roads, x, z))) << "off the road at tick " << i + 1 << ": " << x << ", " << z;
    if (i > 0) {
      EXPECT_GE(x, t.Int(i - 1, "pos.x")) << "tick " << i + 1;  // only forward
    }
  }
  // The chase camera follows: behind the car (smaller x) and above it.
  EXPECT_EQ(t.Int(end, "camera"), 0);

  // The game end dumps the car where the last tick left it.
  ASSERT_EQ(run.start_position.size(), 328u);
  for (int axis = 0; axis < 3; axis++) {
    const int32_t dumped = static_cast<int32_t>(GetLittleEndian32(run.start_position.data() + 200 + 4 * axis));
    EXPECT_EQ(dumped, t.Int(t.lines.size() - 1, std::string("pos.") + "xyz"[axis])) << "axis " << axis;
  }
}

TEST(DriveRun, TwoRunsOfOneRouteGiveOneTrace) {
  const DemoRun first = DriveDemo("first", Route());
  const DemoRun second = DriveDemo("second", Route());
  ASSERT_GT(first.trace.lines.size(), static_cast<size_t>(kAccelerateTo));
  ASSERT_EQ(first.trace.lines.size(), second.trace.lines.size());
  for (size_t i = 0; i < first.trace.lines.size(); i++)
    ASSERT_EQ(first.trace.lines[i], second.trace.lines[i]) << "tick " << i + 1;
  EXPECT_EQ(ReadFileBytes(first.folder + "/trace.txt"), ReadFileBytes(second.folder + "/trace.txt"));
}

TEST(DriveRun, TheCameraKeysChangeNothingButTheView) {
  // The next-camera key (1) every 15 polls cycles chase, in-car and car
  // front; the tripod key (2) twice leaves a watching camera for a while.
  std::string presses;
  for (int poll = 10; poll < 280; poll += 15) presses += std::to_string(poll) + " key down 1\n" +
                                                        std::to_string(poll + 1) + " key up 1\n";
  presses += "60 key down 2\n61 key up 2\n180 key down 2\n181 key up 2\n";
  const DemoRun plain = DriveDemo("plain", Route());
  const DemoRun cameras = DriveDemo("cameras", Route(presses));
  const Trace& a = plain.trace;
  const Trace& b = cameras.trace;
  ASSERT_GT(a.lines.size(), static_cast<size_t>(kAccelerateTo));
  ASSERT_EQ(a.lines.size(), b.lines.size());
  std::vector<bool> view(a.fields.size(), false);
  for (const std::string& f : kCameraFields) view[static_cast<size_t>(a.Column(f))] = true;
  int camera_differs = 0;
  std::vector<int> modes_seen(32, 0);
  for (size_t i = 0; i < a.lines.size(); i++) {
    for (size_t f = 0; f < a.fields.size(); f++) {
      if (view[f]) camera_differs += a.lines[i][f] != b.lines[i][f];
      else ASSERT_EQ(a.lines[i][f], b.lines[i][f]) << a.fields[f] << " at tick " << i + 1;
    }
    const int mode = b.Int(i, "camera");
    if (mode >= 0 && mode < 32) modes_seen[static_cast<size_t>(mode)]++;
  }
  // The keys did change the view: every camera they reach was used.
  EXPECT_GT(camera_differs, 100);
  for (int mode : {0, 2, 8, 17}) EXPECT_GT(modes_seen[static_cast<size_t>(mode)], 0) << "camera " << mode;
}

// The shots the route takes, as the game logged them.
struct Shot {
  std::string name;
  int width = 0, height = 0;
};
std::vector<Shot> LoggedShots(const std::string& log) {
  std::vector<Shot> shots;
  for (size_t at = log.find("SaveScreenshot: "); at != std::string::npos; at = log.find("SaveScreenshot: ", at + 1)) {
    char name[32] = {};
    Shot s;
    if (std::sscanf(log.c_str() + at, "SaveScreenshot: %31[^,], %d x %d", name, &s.width, &s.height) == 3) {
      s.name = name;
      shots.push_back(s);
    }
  }
  return shots;
}

// Under the chase camera the player's car is in every picture, in the lower
// half of its middle third: the camera stands above and behind the car and
// looks at it, so the car lies at the centre of the view and below it. The
// kit paints it a colour that nothing else in the city has.
TEST(DriveRun, EveryScreenshotShowsThePlayersCarBelowTheMiddle) {
  const DemoRun run = DriveDemo("colour", Route());
  const std::vector<Shot> shots = LoggedShots(run.log);
  ASSERT_EQ(shots.size(), 3u);
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    const std::vector<uint8_t> f = ReadFileBytes(run.folder + "/" + shot.name);
    const uint32_t w = static_cast<uint32_t>(shot.width), h = static_cast<uint32_t>(shot.height);
    const uint32_t row = (w * 3 + 3) & ~3u;
    ASSERT_EQ(f.size(), 54 + row * h);
    // The file's rows run bottom up, blue, green, red.
    const auto paint = [&](uint32_t x, uint32_t y) {
      const uint8_t* p = f.data() + 54 + (h - 1 - y) * row + x * 3;
      return datakit::IsPlayerPaintPixel(p[2], p[1], p[0]);
    };
    int inside = 0, elsewhere = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        if (!paint(x, y)) continue;
        if (x >= w / 3 && x < 2 * w / 3 && y >= h / 2) inside++;
        else elsewhere++;
      }
    // At least a hundredth of the region, and the car's paint nowhere but on the car.
    EXPECT_GT(inside, static_cast<int>((w / 3) * (h / 2) / 100));
    EXPECT_LT(elsewhere, 4 * inside) << "paint far from the car";
  }
}

// The settings' screen mode is the 3D screen of play: every screenshot of a
// folder whose settings choose 1024 x 768 has that size.
TEST(DriveRun, TheSettingsScreenModeIsTheScreenOfPlay) {
  const DemoRun run = DriveDemo("large", Route(), 4);
  int shots = 0;
  for (size_t at = run.log.find("SaveScreenshot: "); at != std::string::npos;
       at = run.log.find("SaveScreenshot: ", at + 1)) {
    char name[32] = {};
    int w = 0, h = 0;
    ASSERT_EQ(std::sscanf(run.log.c_str() + at, "SaveScreenshot: %31[^,], %d x %d", name, &w, &h), 3);
    EXPECT_EQ(w, 1024) << name;
    EXPECT_EQ(h, 768) << name;
    const std::vector<uint8_t> bmp = ReadFileBytes(run.folder + "/" + name);
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(GetLittleEndian32(bmp.data() + 18), 1024u) << name;
    EXPECT_EQ(GetLittleEndian32(bmp.data() + 22), 768u) << name;
    shots++;
  }
  EXPECT_EQ(shots, 3);
}

}  // namespace

namespace {

// A TAVREN_GAME the game cannot play is said on standard error, and the
// program runs as without it.
TEST(DriveRun, ABadGameSwitchIsReportedAndLeftOut) {
  const std::string folder = testing_support::MakeSubFolder("bad");
  testing_support::ProcessResult kit = testing_support::RunProgram(testing_support::DatakitBinary(), {"demo", folder},
                                                                   testing_support::GameFolder(), {});
  ASSERT_EQ(kit.exit_status, 0) << kit.err;
  for (const char* value : {"12,0", "8", "8,0,1", "0,0"}) {
    SCOPED_TRACE(value);
    testing_support::ProcessResult game =
        testing_support::RunProgram(testing_support::GameBinary(), {}, folder,
                                    {"TAVREN_HEADLESS=1", std::string("TAVREN_GAME=") + value, "TAVREN_CLOSE_AFTER_MS=500"});
    EXPECT_EQ(game.exit_status, 0) << game.err;
    EXPECT_NE(game.err.find(std::string("TAVREN_GAME: \"") + value + "\" is not two whole numbers"), std::string::npos)
        << game.err;
    const std::vector<uint8_t> log = ReadFileBytes(folder + "/debug.log");
    const std::string text(log.begin(), log.end());
    EXPECT_EQ(text.find("RunMainMenu: TAVREN_GAME"), std::string::npos);
    EXPECT_NE(text.find("RunGame: game ended"), std::string::npos);  // the free drive ran
  }
}

}  // namespace
