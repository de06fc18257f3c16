// Whole-program runs of the built game, headless, in sub-folders of the test's
// game folder: an empty folder, the demo folder, a damaged settings file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/langtext.h"
#include "datakit/langtext.h"
#include "platform/window/window.h"
#include "support/testing.h"

namespace {

using testing_support::ProcessResult;
using testing_support::ReadFileBytes;

std::string FirstLine(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  std::string text(bytes.begin(), bytes.end());
  return text.substr(0, text.find('\n'));
}

ProcessResult RunGame(const std::string& folder, std::vector<std::string> env) {
  env.push_back("TAVREN_HEADLESS=1");
  return testing_support::RunProgram(testing_support::GameBinary(), {}, folder, env);
}

std::string MakeDemoFolder() {
  std::string folder = testing_support::MakeSubFolder("demo");
  ProcessResult kit = testing_support::RunProgram(testing_support::DatakitBinary(), {"demo", folder},
                                                  testing_support::GameFolder(), {});
  EXPECT_EQ(kit.exit_status, 0) << kit.err;
  return folder;
}

TEST(WholeProgram, AnEmptyFolderStopsWithTheErrorBoxAndStatusZero) {
  std::string folder = testing_support::MakeSubFolder("empty");
  ProcessResult r = RunGame(folder, {});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  // No language file either: the box carries the missing-line text.
  EXPECT_EQ(r.err, std::string("ERROR: ") + LanguageMissingText + "\n");
  EXPECT_EQ(FirstLine(folder + "/debug.log"), "Tavren - Log File -");
}

TEST(WholeProgram, TheDemoFolderPlaysUntilTheWindowClosesAndShutsDownClean) {
  std::string folder = MakeDemoFolder();
  ProcessResult r = RunGame(folder, {"TAVREN_CLOSE_AFTER_MS=5000"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err.find("MEMORY FAULT"), std::string::npos) << "the leak report is empty: " << r.err;
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
  EXPECT_EQ(FirstLine(folder + "/debug.log"), "Tavren - Log File -");

  // The game loop ran: the log tells how many ticks and frames the game had.
  std::vector<uint8_t> log = ReadFileBytes(folder + "/debug.log");
  std::string text(log.begin(), log.end());
  size_t at = text.find("game ended after ");
  ASSERT_NE(at, std::string::npos) << text;
  int ticks = 0, frames = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + at, "game ended after %d ticks, %d frames", &ticks, &frames), 2);
  EXPECT_GT(ticks, 0);
  EXPECT_GT(frames, 0);

  // A headless run is its inputs: the same folder runs the same way again.
  ProcessResult again = RunGame(folder, {"TAVREN_CLOSE_AFTER_MS=5000"});
  EXPECT_EQ(again.exit_status, 0);
  EXPECT_EQ(ReadFileBytes(folder + "/debug.log"), log);
}

TEST(WholeProgram, AShortSettingsFileShowsLine306OfTheLanguageFile) {
  std::string folder = MakeDemoFolder();
  std::vector<uint8_t> config = ReadFileBytes(folder + "/config.dat");
  ASSERT_EQ(config.size(), 276u);
  config.pop_back();
  ASSERT_TRUE(testing_support::WriteFileBytes(folder + "/config.dat", config));
  ProcessResult r = RunGame(folder, {"TAVREN_CLOSE_AFTER_MS=5000"});
  EXPECT_EQ(r.exit_status, 0);
  // The Latin-1 line reaches the terminal as UTF-8.
  EXPECT_EQ(r.err, "ERROR: " + Latin1ToUtf8(datakit::DemoLanguageLines()[datakit::kSettingsMissingLine].c_str()) + "\n");
}

// A headless run told to end after a time it cannot read would never end: it
// says which switch and value, and stops with an error status. (The script's
// close makes a run that ignores the switch end all the same.)
TEST(WholeProgram, ABadCloseAfterSwitchEndsTheRunWithAnErrorStatus) {
  std::string folder = MakeDemoFolder();
  ASSERT_TRUE(testing_support::WriteFileBytes(folder + "/input.txt", {'4', '0', '0', ' ', 'c', 'l', 'o', 's', 'e', '\n'}));
  for (const char* value : {"abc", "-5", "1e3", "100 ", "0x10", "99999999999", ""}) {
    SCOPED_TRACE(std::string("\"") + value + "\"");
    ProcessResult r = RunGame(folder, {std::string("TAVREN_CLOSE_AFTER_MS=") + value, "TAVREN_INPUT=input.txt"});
    EXPECT_EQ(r.exit_status, 2) << r.err;
    EXPECT_EQ(r.err.rfind(std::string("TAVREN_CLOSE_AFTER_MS: \"") + value + "\" is not a whole number", 0), 0u)
        << r.err;
  }
  // A bad flag is reported and reads as off; the run goes on.
  ProcessResult r = RunGame(folder, {"TAVREN_CLOSE_AFTER_MS=1000", "TAVREN_LOG_CONTROLS=yes", "TAVREN_D3D_TRACE=2"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find("TAVREN_LOG_CONTROLS: \"yes\" is not 0 or 1\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TAVREN_D3D_TRACE: \"2\" is not 0 or 1\n"), std::string::npos) << r.err;
  std::vector<uint8_t> log = ReadFileBytes(folder + "/debug.log");
  EXPECT_EQ(std::string(log.begin(), log.end()).find("ReadControlBits"), std::string::npos);
}

// make run's recipe keeps the demo folder and what the game wrote there, and
// says where the folder is and how to quit before the game starts.
TEST(WholeProgram, MakeRunKeepsTheGameFolder) {
  const std::string folder = testing_support::GameFolder() + "/rundemo";
  const std::string script = std::string(testing_support::SourceFolder()) + "/scripts/run-demo";
  const std::vector<std::string> env = {"TAVREN_HEADLESS=1", "TAVREN_CLOSE_AFTER_MS=500"};
  ProcessResult first = testing_support::RunProgram(
      script, {testing_support::GameBinary(), testing_support::DatakitBinary(), folder}, testing_support::GameFolder(), env);
  ASSERT_EQ(first.exit_status, 0) << first.err;
  EXPECT_EQ(first.out, "Tavren: the game folder is " + folder + " (kept between runs); close the game's window to quit.\n");
  const std::vector<uint8_t> shot = {'B', 'M', 1, 2, 3};
  ASSERT_TRUE(testing_support::WriteFileBytes(folder + "/PIC_0001.BMP", shot));
  std::vector<uint8_t> settings = ReadFileBytes(folder + "/config.dat");
  ASSERT_EQ(settings.size(), 276u);

  ProcessResult again = testing_support::RunProgram(
      script, {testing_support::GameBinary(), testing_support::DatakitBinary(), folder}, testing_support::GameFolder(), env);
  ASSERT_EQ(again.exit_status, 0) << again.err;
  EXPECT_EQ(ReadFileBytes(folder + "/PIC_0001.BMP"), shot);
  EXPECT_EQ(ReadFileBytes(folder + "/config.dat"), settings);
  EXPECT_EQ(FirstLine(folder + "/debug.log"), "Tavren - Log File -");
}

// Without a display the game does not run on with no window until killed: it
// says so, points at TAVREN_HEADLESS=1, and ends with an error status. (The
// script's close ends a run that ignores the missing display.)
TEST(WholeProgram, NoDisplayIsAnErrorThatPointsAtHeadless) {
  std::string folder = MakeDemoFolder();
  ASSERT_TRUE(testing_support::WriteFileBytes(folder + "/input.txt", {'4', '0', '0', ' ', 'c', 'l', 'o', 's', 'e', '\n'}));
  // SDL's own leaks at exit are not the game's.
  ProcessResult r = testing_support::RunProgram(
      testing_support::GameBinary(), {}, folder,
      {"TAVREN_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER", "TAVREN_INPUT=input.txt",
       "ASAN_OPTIONS=detect_leaks=0"});
  EXPECT_EQ(r.exit_status, 1) << r.err;
  EXPECT_NE(r.err.find("Tavren: no display to open the game's window on"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TAVREN_HEADLESS=1"), std::string::npos) << r.err;
}

}  // namespace
