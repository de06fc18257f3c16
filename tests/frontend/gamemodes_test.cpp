// The play sequence between the front end's screens: what RunGame does after
// each game by its exit action (restart, the replay exits through the scratch
// slot, training), what it keeps and gives back over the sequence, the reset
// of the options a game sets, and the 3D screen's size with its fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "camera/replays.h"
#include "car/cardraw.h"
#include "car/physics.h"
#include "core/calltrace.h"
#include "datakit/config.h"
#include "engine/backend3d.h"
#include "engine/screen3d.h"
#include "frontend/cheats.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "frontend/gamemodes_testing.h"
#include "frontend/ladder.h"
#include "frontend/saves.h"
#include "hud/pause.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "platform/display/ddraw_testing.h"
#include "platform/window/window.h"
#include "shell/debugconsole.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "support/glide_recorder.h"
#include "support/testing.h"
#include "world/daynight.h"
#include "world/weather.h"

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

using Calls = std::vector<std::string>;

std::string DebugLog() {
  std::vector<uint8_t> bytes = ReadFileBytes("debug.log");
  return std::string(bytes.begin(), bytes.end());
}

// --- the exits ----------------------------------------------------------------------------

// What each game of a sequence saw as it started.
struct GameSeen {
  int32_t lastExit, mission, replaySession, trainingNumber;
};

// The stand-ins: each game plays one frame, in which it ends with the next
// exit action of the script; the slot calls answer as the test says.
struct Script {
  std::vector<int32_t> exits;   // the exit action of game 1, 2, ...
  int32_t startResult = 1;
  int32_t saveResult = 1, loadResult = 1;
  int32_t trainingNumber = -1;  // what the pause menu's training choice sets in play
  bool quitInPlay = false;      // the window is closed during the first game
};
Script g_script;
std::vector<GameSeen> g_games;
std::vector<std::string> g_calls;
int g_frames = 0;

int32_t FakeStartGame() {
  g_calls.push_back("StartGame");
  g_games.push_back({LastGameExitAction, MissionNumber, ReplaySessionActive, TrainingScriptNumber});
  return g_script.startResult;
}
void FakeFrame() {
  g_calls.push_back("RunGameFrame");
  const size_t game = g_games.size() - 1;
  // Play switches a cheat on (the carnage game forces one) and the weather.
  CheatNoContactDamage = 1;
  CheatOverheadCamera = 1;
  RainActive = 1;
  if (g_script.trainingNumber != -1) TrainingScriptNumber = g_script.trainingNumber;
  if (g_script.quitInPlay) QuitRequested = 1;
  GameExitAction = game < g_script.exits.size() ? g_script.exits[game] : GAME_EXIT_LEAVE;
  GameRunning = 0;
  g_frames++;
}
void FakeEndGame() { g_calls.push_back("EndGame"); }
int32_t FakeSaveSlot(int32_t slot, const char* name) {
  g_calls.push_back("SaveReplaySlot " + std::to_string(slot) + " " + name);
  return g_script.saveResult;
}
int32_t FakeLoadSlot(int32_t slot) {
  g_calls.push_back("LoadReplaySlot " + std::to_string(slot));
  return g_script.loadResult;
}

class PlaySequence : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datakit::WriteConfigFile("config.dat", datakit::HeadlessConfigFields()));
    ASSERT_EQ(LoadConfig(), 1);
    Screen3DOpen = 1;
    Screen3DWidth = GameScreenWidth;
    Screen3DHeight = GameScreenHeight;
    StartGameFunction = FakeStartGame;
    EndGameFunction = FakeEndGame;
    GameFrameFunction = FakeFrame;
    SaveReplaySlotFunction = FakeSaveSlot;
    LoadReplaySlotFunction = FakeLoadSlot;
    g_script = Script{};
    g_games.clear();
    g_calls.clear();
    g_frames = 0;
    MissionNumber = 12;
    QuitRequested = 0;
  }
};

TEST_F(PlaySequence, EachExitActionLeavesOrPlaysTheNextGameAsItSays) {
  struct Case {
    const char* name;
    Script script;
    std::vector<std::string> calls;
    std::vector<GameSeen> games;
    const char* logged;  // null: no error line
  };
  const std::vector<std::string> one = {"StartGame", "RunGameFrame", "EndGame"};
  const auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  Script restart;
  restart.exits = {GAME_EXIT_RESTART};
  Script replay;
  replay.exits = {GAME_EXIT_REPLAY};
  Script director_replay;
  director_replay.exits = {GAME_EXIT_DIRECTOR_REPLAY, GAME_EXIT_REPLAY};
  Script save_fails = replay;
  save_fails.saveResult = 0;
  Script load_fails = replay;
  load_fails.loadResult = 0;
  Script training;
  training.exits = {GAME_EXIT_TRAINING};
  training.trainingNumber = 31;
  Script no_training;
  no_training.exits = {GAME_EXIT_TRAINING};
  Script quit;
  quit.exits = {GAME_EXIT_QUIT};
  Script quit_on_restart = restart;
  quit_on_restart.quitInPlay = true;
  Script no_start = restart;
  no_start.startResult = 0;

  const Case cases[] = {
      {"leave", Script{{GAME_EXIT_LEAVE}}, one, {{0, 12, 0, -1}}, nullptr},
      {"quit", quit, one, {{0, 12, 0, -1}}, nullptr},
      // A restart is a fresh game of the same mission.
      {"restart", restart, plus(one, one), {{0, 12, 0, -1}, {0, 12, 0, -1}}, nullptr},
      // A replay exit saves the game to the scratch slot and plays it back.
      {"replay",
       replay,
       plus(plus(one, {"SaveReplaySlot 8 TEMP", "LoadReplaySlot 8"}), one),
       {{0, 12, 0, -1}, {4, 12, 1, -1}},
       nullptr},
      {"replay of a replay",
       director_replay,
       plus(plus(plus(plus(one, {"SaveReplaySlot 8 TEMP", "LoadReplaySlot 8"}), one),
                 {"SaveReplaySlot 8 TEMP", "LoadReplaySlot 8"}),
            one),
       {{0, 12, 0, -1}, {5, 12, 1, -1}, {4, 12, 1, -1}},
       nullptr},
      {"replay, save fails", save_fails, plus(one, {"SaveReplaySlot 8 TEMP"}), {{0, 12, 0, -1}},
       "ERROR: Can't save replay"},
      {"replay, load fails", load_fails, plus(one, {"SaveReplaySlot 8 TEMP", "LoadReplaySlot 8"}), {{0, 12, 0, -1}},
       "ERROR: Can't load replay"},
      // Training plays the mission the pause menu chose, as a fresh game.
      {"training", training, plus(one, one), {{0, 12, 0, -1}, {0, 31, 0, 31}}, nullptr},
      {"training without a script", no_training, one, {{0, 12, 0, -1}}, "ERROR: Missing training script number"},
      // A quit ends the sequence whatever the exit asks for.
      {"quit in a restart", quit_on_restart, one, {{0, 12, 0, -1}}, nullptr},
      // A game that does not start ends the sequence once it has been ended.
      {"no start", no_start, {"StartGame", "EndGame"}, {{0, 12, 0, -1}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::remove("debug.log");
    g_script = c.script;
    RunGame(0);
    EXPECT_EQ(g_calls, c.calls);
    ASSERT_EQ(g_games.size(), c.games.size());
    for (size_t i = 0; i < g_games.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(g_games[i].lastExit, c.games[i].lastExit);
      EXPECT_EQ(g_games[i].mission, c.games[i].mission);
      EXPECT_EQ(g_games[i].replaySession, c.games[i].replaySession);
      EXPECT_EQ(g_games[i].trainingNumber, c.games[i].trainingNumber);
    }
    const std::string log = DebugLog();
    for (const char* line : {"ERROR: Can't save replay", "ERROR: Can't load replay", "ERROR: Missing training script number"})
      EXPECT_EQ(log.find(line) != std::string::npos, c.logged != nullptr && std::string(c.logged) == line) << line;
    EXPECT_EQ(ReplaySessionActive, 0);
    EXPECT_EQ(GameInProgress, 0);
  }
}

TEST_F(PlaySequence, AReplaySequencePlaysBackFromItsFirstGame) {
  g_script.exits = {GAME_EXIT_RESTART, GAME_EXIT_LEAVE};
  RunGame(1);
  ASSERT_EQ(g_games.size(), 2u);
  EXPECT_EQ(g_games[0].lastExit, GAME_EXIT_REPLAY);
  EXPECT_EQ(g_games[0].replaySession, 1);
  // Restarted, it is a game of its own, whose settings come from the file again.
  EXPECT_EQ(g_games[1].lastExit, 0);
  EXPECT_EQ(g_games[1].replaySession, 0);
  EXPECT_EQ(ReplaySessionActive, 0);
}

TEST_F(PlaySequence, TheSequenceGivesBackTheCheatsAndTheSettingsAndClearsTheWeather) {
  CheatNoContactDamage = 0;
  CheatOverheadCamera = 0;
  CheatNoDamage = 1;
  SecretCarChoice = 3;
  InterviewFlag = 1;
  TrainingRun = 1;
  NightActive = 1;
  SnowActive = 1;
  testing_support::MakeSubFolder("Scripts");
  ASSERT_TRUE(WriteFileBytes("Scripts/Waypoint.tmp", {1, 2}));
  // Play changes a setting the pause menu did not save.
  g_script.exits = {GAME_EXIT_LEAVE};
  GameFrameFunction = [] {
    FakeFrame();
    DrawDistance = 15000.0f;
    DetailPreset = DETAIL_PRESET_CUSTOM;
  };
  const float stored_distance = DrawDistance;
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", datakit::HeadlessConfigFields()));
  const std::vector<uint8_t> stored = ReadFileBytes("config.dat");
  RunGame(0);
  EXPECT_EQ(CheatNoContactDamage, 0);
  EXPECT_EQ(CheatOverheadCamera, 0);
  EXPECT_EQ(CheatNoDamage, 1);
  EXPECT_EQ(SecretCarChoice, 3);
  EXPECT_EQ(InterviewFlag, 0);
  EXPECT_EQ(TrainingRun, 0);
  EXPECT_EQ(NightActive, 0);
  EXPECT_EQ(RainActive, 0);
  EXPECT_EQ(SnowActive, 0);
  EXPECT_FALSE(FileExists("Scripts/Waypoint.tmp"));
  EXPECT_EQ(DrawDistance, stored_distance);
  EXPECT_EQ(ReadFileBytes("config.dat"), stored);
}

TEST_F(PlaySequence, TheSettingsScreenSizeOpensBeforeTheFirstGame) {
  MainWindow = nullptr;
  ASSERT_EQ(InitWindow(nullptr, 0), 1);
  Select3DDevice(0, 0, 0);
  ASSERT_EQ(Init3DHardware(), 1);
  Screen3DWidth = 640;
  Screen3DHeight = 480;
  FullScreen = 1;
  ASSERT_EQ(Allocate3DHardware(MainWindow, 1, 0), 1);
  datakit::ConfigFields fields = datakit::HeadlessConfigFields();
  fields.screen_mode = 4;  // 1024 x 768
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
  ASSERT_EQ(LoadConfig(), 1);
  static int32_t width_in_play = 0, height_in_play = 0;
  GameFrameFunction = [] {
    width_in_play = DDGetDisplayState().width;
    height_in_play = DDGetDisplayState().height;
    FakeFrame();
  };
  ClearCallTrace();
  CallTraceEnabled = true;
  RunGame(0);
  CallTraceEnabled = false;
  const Calls first = RecordedCalls();
  EXPECT_EQ(std::count(first.begin(), first.end(), "SetDisplaySize"), 1);
  EXPECT_EQ(width_in_play, 1024);
  EXPECT_EQ(height_in_play, 768);
  EXPECT_EQ(Screen3DWidth, 1024);
  EXPECT_EQ(Screen3DOpen, 1);
  // The next sequence finds the screen at its size and leaves it alone.
  ClearCallTrace();
  CallTraceEnabled = true;
  RunGame(0);
  CallTraceEnabled = false;
  const Calls& again = RecordedCalls();
  EXPECT_EQ(std::count(again.begin(), again.end(), "SetDisplaySize"), 0);
  Release3DHardware();
}

// --- the screen size ----------------------------------------------------------------------------

class DisplaySize : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    ASSERT_EQ(InitWindow(nullptr, 0), 1);
    Select3DDevice(0, 0, 0);
    ASSERT_EQ(Init3DHardware(), 1);
    FullScreen = 1;
    ASSERT_EQ(Allocate3DHardware(MainWindow, 1, 0), 1);
  }
  void TearDown() override {
    DDTestClearFailures();
    Release3DHardware();
  }
};

TEST_F(DisplaySize, TheScreenOpensAgainAtTheNewSize) {
  EXPECT_EQ(SetDisplaySize(1024, 768), 1);
  EXPECT_EQ(Screen3DWidth, 1024);
  EXPECT_EQ(Screen3DHeight, 768);
  EXPECT_EQ(Screen3DOpen, 1);
  EXPECT_EQ(DDGetDisplayState().width, 1024);
  EXPECT_EQ(DDGetDisplayState().height, 768);
  // The view covers the new screen.
  EXPECT_EQ(ViewportRight, 1024.0f);
  EXPECT_EQ(ViewportBottom, 768.0f);
}

TEST_F(DisplaySize, ASizeThatDoesNotOpenFallsBackToTheOldOne) {
  DDTestFailCall(DD_CALL_SET_DISPLAY_MODE, 0, 1);  // the new mode only
  EXPECT_EQ(SetDisplaySize(1280, 1024), 1);
  EXPECT_EQ(Screen3DWidth, 640);
  EXPECT_EQ(Screen3DHeight, 480);
  EXPECT_EQ(Screen3DOpen, 1);
  EXPECT_EQ(DDGetDisplayState().width, 640);
  EXPECT_NE(DebugLog().find("SetDisplaySize: 1280 x 1024 did not open; back to 640 x 480"), std::string::npos);
}

TEST_F(DisplaySize, WhenNeitherSizeOpensTheGameStops) {
  // The 3D device's drawing threads are running: the stop runs in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DDTestFailCall(DD_CALL_SET_DISPLAY_MODE);
        SetDisplaySize(1280, 1024);
      },
      ::testing::ExitedWithCode(0), "ERROR: FATAL: Can't allocate 3D hardware");
}

// Every buffer of the flip chain black: the whole screen clipped, then count
// clears to black (colour 0, alpha 0, the far depth) each shown at once.
TEST(DisplayBuffers, EachOfTheCountIsClearedBlackAndShown) {
  glide_recorder::InstallGlideRecorder();
  Screen3DWidth = 800;
  Screen3DHeight = 600;
  ClearDisplayBuffers(4);
  std::vector<std::string> expected = {glide_recorder::Call("grClipWindow", {0, 0, 800, 600})};
  for (int i = 0; i < 4; i++) {
    expected.push_back(glide_recorder::Call("grBufferClear", {0, 0, 0xffff}));
    expected.push_back(glide_recorder::Call("grBufferSwap", {0}));
  }
  EXPECT_EQ(glide_recorder::TakeCalls(), expected);
}

// --- the option reset -------------------------------------------------------------------------------

TEST(MissionOptions, EveryGameStartsNeutralAndAFreshOneWithoutWeather) {
  for (int32_t last : std::initializer_list<int32_t>{0, GAME_EXIT_RESTART, GAME_EXIT_REPLAY, GAME_EXIT_DIRECTOR_REPLAY}) {
    SCOPED_TRACE(last);
    LeadCarModel = 3;
    CarCollisionsOff = 1;
    COP_RESPAWN = 200;
    DarkNightActive = 1;
    TrainingRun = 1;
    ChasePlayback = 1;
    USEBADGUYMODEL = 1;
    CHASEHQMODE = 1;
    CHASEMODEHITS = 100;
    DawnActive = 1;
    DuskActive = 1;
    PlayerLightsOn = 1;
    CarSinking = 1;
    LightFlaresEnabled = 1;
    USECOPMODEL = 0;
    DebugTextDrawOff = 0;
    NightActive = RainActive = LightningActive = 1;
    FogEnabled = 1;
    LastGameExitAction = last;
    ResetMissionScriptOptions();
    for (int32_t v : std::initializer_list<int32_t>{LeadCarModel, CarCollisionsOff, COP_RESPAWN, DarkNightActive, TrainingRun, ChasePlayback,
                      USEBADGUYMODEL, CHASEHQMODE, CHASEMODEHITS, DawnActive, DuskActive, PlayerLightsOn, CarSinking,
                      LightFlaresEnabled})
      EXPECT_EQ(v, 0);
    EXPECT_EQ(USECOPMODEL, 1);
    EXPECT_EQ(DebugTextDrawOff, 1);
    // A restarted or replayed game keeps the weather and night it repeats.
    const int32_t weather = last == 0 ? 0 : 1;
    EXPECT_EQ(NightActive, weather);
    EXPECT_EQ(RainActive, weather);
    EXPECT_EQ(LightningActive, weather);
    EXPECT_EQ(FogEnabled, weather);
  }
}

// --- the hand-over ----------------------------------------------------------------------------------

TEST_F(PlaySequence, LaunchGameTakesTheFrontEndDownAroundTheSequence) {
  for (int32_t keep : {0, 1}) {
    SetUp();
    MissionNumber = 46;
    Calls calls;
    ClearCallTrace();
    CallTraceEnabled = true;
    LaunchGame(keep, 0);
    CallTraceEnabled = false;
    calls = RecordedCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "ShutdownFrontEnd");
    EXPECT_EQ(calls.back(), "InitFrontEnd");
    ASSERT_EQ(g_games.size(), 1u);
    EXPECT_EQ(g_games[0].mission, keep ? 46 : 0);
  }
}

TEST(Career, ALadderThatDoesNotCompileBringsTheFrontEndBack) {
  ClearCallTrace();
  CallTraceEnabled = true;
  LaunchCareer(1);
  CallTraceEnabled = false;
  EXPECT_EQ(RecordedCalls(), (Calls{"ShutdownFrontEnd", "CompileLadder", "InitFrontEnd"}));
}

}  // namespace
