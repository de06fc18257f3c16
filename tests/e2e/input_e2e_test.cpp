// Whole-program runs driven by an input script: the game's control bits of
// every tick, as the program logs them under TAVREN_LOG_CONTROLS=1.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datakit/config.h"
#include "support/testing.h"

namespace {

using testing_support::DatakitBinary;
using testing_support::GameBinary;
using testing_support::ReadFileBytes;
using testing_support::RunProgram;

struct Controls {
  uint32_t bits;
  int x, y;
};

// The controls of each poll, from the log lines "ReadControlBits: poll N bits 0xB x X y Y".
std::map<uint32_t, Controls> ControlsByPoll(const std::string& log) {
  std::map<uint32_t, Controls> seen;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned poll = 0, bits = 0;
    int x = 0, y = 0;
    if (std::sscanf(line.c_str(), "ReadControlBits: poll %u bits 0x%X x %d y %d", &poll, &bits, &x, &y) == 4) {
      seen[poll] = Controls{bits, x, y};
    }
  }
  return seen;
}

struct ScriptedRunResult {
  testing_support::ProcessResult result;
  std::string log;
  std::map<uint32_t, Controls> controls;
};

// Runs the game headless in a demo folder with the script (and settings, when given).
ScriptedRunResult RunWithScript(const std::string& script, const datakit::ConfigFields* settings) {
  const std::string folder = testing_support::MakeSubFolder("run");
  ScriptedRunResult run;
  testing_support::ProcessResult made =
      RunProgram(DatakitBinary(), {"demo", folder}, testing_support::GameFolder(), {});
  EXPECT_EQ(made.exit_status, 0) << made.err;
  if (settings != nullptr) {
    EXPECT_TRUE(datakit::WriteConfigFile(folder + "/config.dat", *settings));
  }
  EXPECT_TRUE(testing_support::WriteFileBytes(folder + "/input.txt", std::vector<uint8_t>(script.begin(), script.end())));
  run.result = RunProgram(GameBinary(), {}, folder,
                          {"TAVREN_HEADLESS=1", "TAVREN_INPUT=input.txt", "TAVREN_LOG_CONTROLS=1"});
  std::vector<uint8_t> log = ReadFileBytes(folder + "/debug.log");
  run.log.assign(log.begin(), log.end());
  run.controls = ControlsByPoll(run.log);
  return run;
}

// Each poll from 1 to `last` read the expected bits, and the close at poll
// `close` ended the run within the pass of the loop that saw it.
void ExpectControls(const ScriptedRunResult& run, const std::vector<uint32_t>& bits_by_poll, uint32_t close) {
  for (uint32_t poll = 1; poll <= bits_by_poll.size(); poll++) {
    auto it = run.controls.find(poll);
    ASSERT_NE(it, run.controls.end()) << "no controls logged for poll " << poll;
    EXPECT_EQ(it->second.bits, bits_by_poll[poll - 1]) << "poll " << poll;
  }
  ASSERT_FALSE(run.controls.empty());
  const uint32_t last = run.controls.rbegin()->first;
  EXPECT_GE(last, close);
  EXPECT_LE(last, close + 10);
}

TEST(ScriptedRun, KeyboardControlsFollowTheScriptPollByPoll) {
  const std::string script =
      "# accelerate, steer left, then fast steer and brake\n"
      "5 key down APOSTROPHE\n"
      "8 key down Z\n"
      "9 key up APOSTROPHE\n"
      "12 key up Z\n"
      "14 key down SPACE\n"
      "15 key down SLASH\n"
      "16 key up SPACE\n"
      "16 key up SLASH\n"
      "13 wibble\n"
      "25 close\n";
  ScriptedRunResult run = RunWithScript(script, nullptr);
  EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
  const std::string report = "ReadInputScript: line 10: unknown event \"wibble\"";
  EXPECT_NE(run.result.err.find(report + "\n"), std::string::npos) << run.result.err;
  EXPECT_NE(run.log.find(report + "\n"), std::string::npos);
  std::vector<uint32_t> bits(24, 0);
  for (int poll = 5; poll <= 7; poll++) bits[poll - 1] = 0x2;
  bits[8 - 1] = 0xA;
  for (int poll = 9; poll <= 11; poll++) bits[poll - 1] = 0x8;
  bits[14 - 1] = 0x10;
  bits[15 - 1] = 0x11;
  ExpectControls(run, bits, 25);
  for (const auto& [poll, c] : run.controls) {
    EXPECT_EQ(c.x, 0) << poll;
    EXPECT_EQ(c.y, 0) << poll;
  }
}

// The saved joystick takes over at game start; its stick and buttons rewrite
// the bound keys, so the keyboard's own car keys do nothing.
TEST(ScriptedRun, AJoystickChosenInTheSettingsDrivesTheCar) {
  datakit::ConfigFields settings = datakit::HeadlessConfigFields();
  settings.input_device = 2;
  settings.joystick_index = 0;
  settings.force_feedback = 1;
  const std::string script =
      "joysticks 1 axes 2 buttons 12 ff\n"
      "5 axis 0 x -32768\n"
      "8 axis 0 x 0\n"
      "8 axis 0 y -32768\n"
      "10 key down SLASH\n"
      "12 button 0 2 down\n"
      "14 axis 0 y 0\n"
      "14 button 0 2 up\n"
      "16 key down Z\n"
      "20 close\n";
  ScriptedRunResult run = RunWithScript(script, &settings);
  EXPECT_EQ(run.result.exit_status, 0) << run.result.err;
  std::vector<uint32_t> bits(19, 0);
  for (int poll = 5; poll <= 7; poll++) bits[poll - 1] = 0x18;   // left, and fast at full lock
  for (int poll = 8; poll <= 11; poll++) bits[poll - 1] = 0x2;   // stick up accelerates
  for (int poll = 12; poll <= 13; poll++) bits[poll - 1] = 0x22; // button 2 is the handbrake
  ExpectControls(run, bits, 20);
  EXPECT_EQ(run.controls[5].x, -31);
  EXPECT_EQ(run.controls[8].x, 0);
  EXPECT_EQ(run.controls[8].y, -31);
  EXPECT_EQ(run.controls[14].y, 0);
}

}  // namespace
