// The program-wide services around games (InitSystems, ShutdownSystems) and
// the play loop that runs games between StartGame and EndGame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/langtext.h"
#include "datakit/config.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "hud/pause.h"
#include "platform/window/window_testing.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gameloop_support.h"
#include "shell/gameloop_testing.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "support/testing.h"

namespace {

std::string DebugLogText() {
  std::vector<uint8_t> bytes = testing_support::ReadFileBytes("debug.log");
  return std::string(bytes.begin(), bytes.end());
}

const Calls kInitSystems = {"CoInitialize", "InitInput", "LoadLanguageText", "EnumerateSoundDevices", "InitSound",
                            "InitCDAudio"};
const Calls kShutdownSystems = {"FreeChairs", "ShutdownInput", "ShutdownSound", "CloseCDAudio", "FreeLanguageText",
                                "CoUninitialize"};

TEST(Systems, InitSystemsStartsTheServicesInOrderAndAlwaysSucceeds) {
  ClearCallTrace();
  CallTraceEnabled = true;
  int32_t result = InitSystems();
  CallTraceEnabled = false;
  EXPECT_EQ(result, 1);  // no sound device and no CD here: the game runs without them
  EXPECT_EQ(RecordedCalls(), kInitSystems);
  EXPECT_NE(LanguageLines[306], nullptr);
  ShutdownSystems();
}

TEST(Systems, ShutdownSystemsStopsThemInOrder) {
  InitSystems();
  EXPECT_EQ(Traced([] { ShutdownSystems(); }), kShutdownSystems);
  EXPECT_EQ(LanguageTextBuffer, nullptr);
  EXPECT_EQ(MissionTextBuffer, nullptr);
}

TEST(Systems, ShutdownSystemsIsHarmlessWhenNothingStartedAndWhenRepeated) {
  // The fatal stop may call it before start-up got this far, and again later.
  EXPECT_EQ(Traced([] { ShutdownSystems(); }), kShutdownSystems);
  InitSystems();
  ShutdownSystems();
  EXPECT_EQ(Traced([] { ShutdownSystems(); }), kShutdownSystems);
}

// A game ends at its `g_end_at_tick`-th tick of play with `g_exit_action`.
int g_end_at_tick = 0;
int32_t g_exit_action = GAME_EXIT_LEAVE;
int g_games_ended = 0;
int g_ticks_this_game = 0;
int32_t g_last_exit_at_start = -1;  // LastGameExitAction as the latest game began
void TickThatEndsTheGame() {
  if (GameTicks == 0) {  // a new game
    g_ticks_this_game = 0;
    g_last_exit_at_start = LastGameExitAction;
  }
  UpdateGameTick();
  if (++g_ticks_this_game == g_end_at_tick) {
    GameRunning = 0;
    GameExitAction = g_games_ended == 0 ? g_exit_action : GAME_EXIT_LEAVE;
    g_games_ended++;
  }
}

class PlayLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings every game reads again: no frame lock, one tick a frame.
    datakit::ConfigFields fields = datakit::HeadlessConfigFields();
    fields.frame_lock = 0;
    fields.frame_lock_auto = 0;
    ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
    ASSERT_TRUE(testing_support::WriteMinimalLevels());
    Screen3DOpen = 1;
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    WindowActive = 1;
    g_games_ended = 0;
    g_ticks_this_game = 0;
    GameTickFunction = TickThatEndsTheGame;
  }
  void TearDown() override { GameTickFunction = UpdateGameTick; }
};

TEST_F(PlayLoop, RunGameReadsTheSettingsRunsTheLoopAndLeaves) {
  FrameLockEnabled = 1;  // the settings file says otherwise
  FrameLockAuto = 1;
  g_end_at_tick = 5;
  GamePaused = 1;
  ClearCallTrace();
  CallTraceEnabled = true;
  RunGame(0);
  CallTraceEnabled = false;
  const Calls& calls = RecordedCalls();
  EXPECT_EQ(Count(calls, "StartGame"), 1);
  // Once at game start, once when the sequence ends (and the file is written again).
  EXPECT_EQ(Count(calls, "LoadConfig"), 2);
  EXPECT_EQ(Count(calls, "SaveConfig"), 1);
  EXPECT_EQ(Count(calls, "EndGame"), 1);
  EXPECT_EQ(FrameLockEnabled, 0);
  EXPECT_EQ(FrameLockAuto, 0);
  // Two warm-up ticks, then one tick and one frame a pass: the fifth tick ends
  // the third pass before its frame.
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 5);
  EXPECT_EQ(GameTicks, 5);
  EXPECT_EQ(RenderedFrames, 4);
  EXPECT_EQ(GamePaused, 0);  // every game starts unpaused
  EXPECT_EQ(GameInProgress, 0);
  EXPECT_NE(DebugLogText().find("RunGame: game ended after 5 ticks, 4 frames"), std::string::npos);
}

TEST_F(PlayLoop, ARestartPlaysTheGameAgainAndAnyOtherActionLeaves) {
  for (int32_t action : {GAME_EXIT_RESTART, GAME_EXIT_REPLAY, GAME_EXIT_TRAINING, GAME_EXIT_QUIT}) {
    SetUp();
    g_end_at_tick = 3;
    g_exit_action = action;
    LastGameExitAction = 4;
    Calls calls = Traced([] { RunGame(0); });
    int games = action == GAME_EXIT_RESTART ? 2 : 1;
    EXPECT_EQ(Count(calls, "StartGame"), games) << action;
    EXPECT_EQ(Count(calls, "EndGame"), games) << action;
    EXPECT_EQ(Count(calls, "UpdateGameTick"), 3 * games) << action;
    if (action == GAME_EXIT_RESTART) {
      EXPECT_EQ(g_last_exit_at_start, 0);  // a restart is a fresh game
    }
  }
}

TEST_F(PlayLoop, EachGameStartsWithItsCountersClearedAndTheClockCaughtUp) {
  g_end_at_tick = 4;
  g_exit_action = GAME_EXIT_RESTART;
  GameTicks = 77;
  RenderedFrames = 77;
  SinkCountdown = -3;
  ElapsedTicks = 500;
  ASSERT_EQ(StartGame(), 1);
  EXPECT_EQ(GameTicks, 0);
  EXPECT_EQ(RenderedFrames, 0);
  EXPECT_EQ(SinkCountdown, SINK_COUNTDOWN_TICKS);
  EXPECT_EQ(ElapsedTicks, 1);  // the one wait at the end of game start
  EXPECT_EQ(ControlBits, CONTROL_HANDBRAKE);
  EXPECT_EQ(LevelLoading, 0);
}

TEST_F(PlayLoop, WithoutA3DScreenNoFrameRunsUntilTheWindowCloses) {
  Screen3DOpen = 0;
  ASSERT_EQ(InitWindow(nullptr, 0), 1);
  ScriptWindowEvent(500, WINDOW_EVENT_CLOSE);
  Calls calls = Traced([] { RunMainMenu(); });
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 0);
  EXPECT_EQ(Count(calls, "StartGame"), 1);
  EXPECT_EQ(QuitRequested, 1);
  EXPECT_EQ(GameExitAction, GAME_EXIT_QUIT);
}

TEST_F(PlayLoop, TheMainMenuRunsGamesUntilAQuitIsRequested) {
  ASSERT_EQ(InitWindow(nullptr, 0), 1);
  DispatchPendingMessages();
  // Every game leaves after three ticks; the close ends the run in a later one.
  GameTickFunction = [] {
    UpdateGameTick();
    if (GameTicks >= 3) GameRunning = 0;
  };
  ScriptWindowEvent(300, WINDOW_EVENT_CLOSE);
  Calls calls = Traced([] { RunMainMenu(); });
  EXPECT_GT(Count(calls, "StartGame"), 1);
  EXPECT_EQ(Count(calls, "StartGame"), Count(calls, "EndGame"));
  EXPECT_EQ(QuitRequested, 1);
}

}  // namespace
