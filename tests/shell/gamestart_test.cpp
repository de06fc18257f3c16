// Game start and game end against the placeholders of the subsystems they
// call: the order of the calls and their conditions, the demo choice, failed
// starts, the starting damage, the seeds and the tick clock, the loading bar,
// the frees (an empty leak report), the start-position dump, the wheel boxes
// and the motel load.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "camera/director.h"
#include "camera/replays.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "car/physics.h"
#include "core/debuglog.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/random.h"
#include "datakit/config.h"
#include "datakit/level.h"
#include "engine/glidewrap.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "hud/pause.h"
#include "hud/radar.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "mission/setpieces.h"
#include "platform/timers/clock.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "shell/debugconsole.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gameloop_support.h"
#include "shell/gameloop_testing.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "shell/loadingbar.h"
#include "sound/cdaudio.h"
#include "support/testing.h"
#include "world/daynight.h"
#include "world/level.h"
#include "world/map.h"
#include "world/models.h"
#include "world/roadmap.h"
#include "world/textures.h"
#include "world/weather.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Built from the byte range, so the whole log is searched even if a zero byte stands in it.
std::string DebugLogText() {
  std::vector<uint8_t> bytes = ReadFileBytes("debug.log");
  return std::string(bytes.begin(), bytes.end());
}

// Counts the entries of the memory log that still hold a pointer, meaning blocks taken and not yet
// given back. Zero after a game end is what the tests here call free of leaks.
int LiveBlocks() {
  int live = 0;
  for (const MemoryLogEntry& e : MemoryLog) live += e.block != nullptr ? 1 : 0;
  return live;
}

// Makes the parent folder before the one inside it. Three bytes are enough for these tests, which
// look only at whether the start finds the replay and what it then sets.
void WriteDemoReplay(const std::string& name) {
  testing_support::MakeSubFolder("ReplayData");
  testing_support::MakeSubFolder("ReplayData/Demo");
  ASSERT_TRUE(WriteFileBytes("ReplayData/Demo/" + name + ".CFG", {1, 2, 3}));
}

// Gives each test a settings file, the minimal levels and an empty memory log, then starts mission
// 1 in city 0 unless the test changes that. Start runs the game start under the call trace, and
// many tests follow it with EndGame to check what is given back.
class GameStart : public ::testing::Test {
 protected:
  void SetUp() override {
    datakit::ConfigFields fields = datakit::HeadlessConfigFields();
    // Music is off in the file rather than in the global, because a game start loads the settings
    // and would overwrite the global.
    fields.cd_music = 0;
    ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
    ASSERT_TRUE(testing_support::WriteMinimalLevels());
    // Blocks logged before the test must not count towards its own balance.
    ResetMemoryLog();
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    MissionNumber = 1;
    CityIndex = 0;
  }
  // Runs StartGame under the trace, checks its result and hands back the calls. The result begins
  // at -1, which is neither success (1) nor failure (0), so a start that did not run cannot pass
  // for either.
  static Calls Start(int32_t expected = 1) {
    int32_t result = -1;
    Calls calls = Traced([&] { result = StartGame(); });
    EXPECT_EQ(result, expected);
    return calls;
  }
};

// --- the order of a game start ---------------------------------------------------------

// What loading the kit's minimal level traces: its lumps (the loading bar
// drawn as each page is read: the font pair, the wheel page and the car
// page), then the set-ups that follow a load.
const Calls kMinimalLevelLoad = {
    "LoadLevel", "SetTexturePalette", "OpenGameFile", "LoadTexturePages", "InitTextureCache", "Begin3DFrame",
    "DrawShadedRect", "End3DFrame", "RegisterEmulatedTexture", "RegisterEmulatedTexture", "Download8BitPagePair",
    "Begin3DFrame", "DrawShadedRect", "End3DFrame", "Download16BitPage", "Begin3DFrame", "DrawShadedRect",
    "End3DFrame", "Download16BitPage", "LoadLevelModels", "LoadTextureAreas", "LoadModelNames", "SetTexturePalette",
    "FindWheelModels", "FindModel", "FindModel", "FindModel", "FindModel", "LoadGameFonts", "InitHud",
    "LoadOverviewMap", "FindSeaTextureArea",
};

// Joins lists of calls end to end, so that the sequence of a level load is written once and used
// for both the game start and the motel.
Calls Joined(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Has to stand below kMinimalLevelLoad: both are filled while the program starts, in the order
// they appear in the file, and the other way round this would copy an empty list.
const Calls kFreshMissionInCity0 = Joined({{
    "DeleteWaypointFile", "ResetGameFpsCounter", "FreeAllSamples", "ResetDirector", "SetDirectorMode",
    "ResetMissionScriptOptions", "LoadConfig", "InitBestTimes", "InitReplays", "LoadMission", "LoadSampleList",
    "LoadSampleList", "SetSoundEnvironment", "FreePagePaletteList", "FreeEmulatedTextures", "LoadPagePaletteList",
    "ShowBitmapScreen",
    "ResetCamera", "ResetEnvironmentLighting", "LoadCosmeticsAndDenting", "SetPlayerCarCosmetics",
    "ResetEventScripts", "SetSpareCountdown", "ResetRefreshRateCounters", "InitViewDefaults", "srand",
    "SeedGameRandom", "FreeLampData", "SetViewport3D", "StartLoadingBar", "LoadSineTable", "LoadFrustumTable",
    "AllocRegionBuffer", "AllocRoadMaps"}, kMinimalLevelLoad, {"LoadDirectorIcons", "SetDebugTextColour",
    "BuildYRotationTable", "BuildTrafficSpawnRing", "InitSkidMarks", "InitWorldEffects", "InitCarShadow",
    "SetChaseFileNames", "InitStartCars", "InitPolice", "InitCarModels", "ResetHubcaps", "ResetTrafficLights",
    "InitEventHook", "InitMotionCapture", "InitModelEffects", "InitSmashScore", "InitPedestrians",
    "StartMissionFlyBy", "ResetMapRegions", "InitTraffic", "ResetAllCars", "InitRaceMarkers", "PrepareSkyModels",
    "SetDebugTextColour", "StopLoadingBar", "BuildMirrorCellSpans", "BuildViewCellSpans", "UpdateMission",
    "CompileEventScript", "InitSetPieces", "SetupFog", "StartReplayRecording", "RestoreSoundVolume",
    "StartGameSounds", "WaitForGameTicks", "GlideTable.grTexFilterMode", "WriteDebugLogF",
}});

// The complete order matters here: options are reset before the mission loads, the level loads
// before the set-ups that use it, and the wait for the timer comes after all loading. A step added
// to the start must be added to the list in its place.
TEST_F(GameStart, AFreshMissionInCity0RunsEveryStepInOrder) {
  EXPECT_EQ(Start(), kFreshMissionInCity0);
  EXPECT_EQ(LevelLoading, 0);
  EXPECT_EQ(ClearColourEachFrame, 1);
  EXPECT_EQ(ViewportRefreshCount, 2);
  EXPECT_EQ(LoadingBarEnabled, 0);
  EXPECT_EQ(DemoPlaying, 0);
  EXPECT_EQ(DirectorMode, DIRECTOR_MODE_GAME);
  EXPECT_EQ(ReplayMode, REPLAY_RECORDING);
  EXPECT_EQ(CameraTargetCar, 0);
  EXPECT_EQ(ShinePassMode, 0);
  EXPECT_EQ(WetRoadGripLoss, 0);
  EXPECT_EQ(NightActive, 0);
  EXPECT_EQ(SinkCountdown, SINK_COUNTDOWN_TICKS);
  EXPECT_EQ(ControlBits, CONTROL_HANDBRAKE);
  EXPECT_NE(DebugLogText().find("Interview 0, Training 0, mode 0, chaseHQmode 0"), std::string::npos);
}

// The clock stands five seconds past the tick base, as after a slow load. Without the wait at the
// end of the start, the first pass would take those seconds as ticks to catch up on.
TEST_F(GameStart, EveryGameStartsFromTheSameRandomStateAndAFreshTickClock) {
  uint32_t now = 100000;
  GameClock = [] { return 100000u + 5000u; };  // the load took five seconds
  TickBaseTime = now;
  Start();
  EXPECT_EQ(GameRandomLcg, 54321u);
  EXPECT_EQ(GameRandomXor, 177u);
  // Equal first numbers show that the start seeded the C generator with 12345 and that nothing has
  // drawn from it since.
  const int first_after_start = std::rand();
  std::srand(12345);
  EXPECT_EQ(first_after_start, std::rand());
  // The wait at the end moved the tick base up to the present: no catch-up ticks.
  EXPECT_EQ(TickBaseTime, now + 5000);
  // 20 ms past the new base there is one tick and no more.
  GameClock = [] { return 100000u + 5020u; };
  EXPECT_EQ(WaitForGameTicks(0), 1);
  // GameClock is a global, so the real timer has to go back in for the tests that follow.
  GameClock = timeGetTime;
}

// The rectangle is laid out for 640 by 480 and scaled with the fraction cut off. At 800 by 600 the
// factor is 1.25: 65 becomes 81.25 and gives 81, 430 becomes 537.5 and gives 537. At 1024 by 768
// the factor is 1.6.
TEST_F(GameStart, TheLoadingBarExpectsTheCitysBytesOnItsScaledRectangle) {
  struct Case {
    int32_t width, height, left, top, bar_width, bar_height;
  };
  const Case cases[] = {{640, 480, 65, 430, 510, 30}, {800, 600, 81, 537, 637, 37}, {1024, 768, 104, 688, 816, 48}};
  for (const Case& c : cases) {
    Screen3DWidth = c.width;
    Screen3DHeight = c.height;
    StartLevelLoadingBar(1000);
    EXPECT_EQ(LoadingBarLeft, c.left) << c.width;
    EXPECT_EQ(LoadingBarTop, c.top) << c.width;
    EXPECT_EQ(LoadingBarWidth, c.bar_width) << c.width;
    EXPECT_EQ(LoadingBarHeight, c.bar_height) << c.width;
  }
  const int32_t totals[] = {23163178, 28515404, 23121994, 26941097, 10434384, 13012832, 5410740};
  for (int32_t city = 0; city < CITY_COUNT; city++) EXPECT_EQ(CityLoadingBarTotal(city), totals[city]);
  // Numbers outside the table, above or below, get the total of city 0 and do not read past its
  // ends.
  EXPECT_EQ(CityLoadingBarTotal(7), 23163178);
  EXPECT_EQ(CityLoadingBarTotal(-1), 23163178);

  Screen3DWidth = 640;
  Screen3DHeight = 480;
  // City 3 was picked because its total differs from the fallback, so the start must have looked
  // it up by city.
  CityIndex = 3;
  Start();
  EXPECT_EQ(LoadingBarTotal, 26941097);
}

TEST_F(GameStart, EachCityHasItsPagePaletteListAndOthersNone) {
  const char* lists[] = {"LEVELS\\MIAMI.D3D", "LEVELS\\FRISCO.D3D", "LEVELS\\LA.D3D",   "LEVELS\\NEWYORK.D3D",
                         "LEVELS\\IVIEW.D3D", "LEVELS\\TRAIN.D3D",  "LEVELS\\NC_01.D3D"};
  for (int32_t city = 0; city < CITY_COUNT; city++) EXPECT_STREQ(CityPagePaletteList(city), lists[city]);
  // Here a number outside the table gives null, unlike the loading bar's total. A start in city 9
  // still succeeds: it frees the old list and loads no new one.
  EXPECT_EQ(CityPagePaletteList(7), nullptr);
  EXPECT_EQ(CityPagePaletteList(-1), nullptr);
  CityIndex = 9;
  Calls calls = Start();
  EXPECT_EQ(Count(calls, "FreePagePaletteList"), 1);
  EXPECT_EQ(Count(calls, "LoadPagePaletteList"), 0);
}

// --- demos and the director ----------------------------------------------------------------

struct DemoCase {
  // What the start finds, up to the replay's name, and then the mode it must choose. last_exit is
  // how the last game ended: 4 replays it, 5 opens the director's menu, 0 is a fresh game.
  int32_t mission, last_exit, film, credits, user_cameras;
  const char* replay;  // the demo replay that must be loaded, or null
  int32_t director_mode;
};

// Missions 200, 250, 251 and 252 bring a demo of their own, which turns the start into a replay:
// the last exit becomes 4 and the training flag is set. A film still decides the director mode
// over a demo, but the demo's replay is loaded all the same.
TEST_F(GameStart, TheMissionNumberChoosesTheDemoAndTheLastGameTheDirectorMode) {
  const DemoCase cases[] = {
      {200, 0, 0, 0, 0, "I_TRAINDEMO0", DIRECTOR_MODE_DEMO},
      {250, 0, 0, 0, 0, "DESERTDEMO1", DIRECTOR_MODE_DEMO},
      {251, 0, 0, 0, 0, "DESERTDEMO2", DIRECTOR_MODE_DEMO},
      {252, 5, 0, 0, 0, "DESERTDEMO3", DIRECTOR_MODE_DEMO},
      {250, 0, 1, 0, 0, "DESERTDEMO1", DIRECTOR_MODE_SHOW},  // a film from the front end comes first
      {201, 0, 0, 0, 0, nullptr, DIRECTOR_MODE_GAME},
      {5, 4, 0, 0, 0, nullptr, DIRECTOR_MODE_REVIEW_AUTO},
      {5, 4, 0, 0, 1, nullptr, DIRECTOR_MODE_REVIEW_CAMERAS},
      {5, 5, 0, 0, 0, nullptr, DIRECTOR_MODE_OPEN_MENU},
      {5, 0, 1, 0, 0, nullptr, DIRECTOR_MODE_SHOW},
      {5, 0, 1, 1, 0, nullptr, DIRECTOR_MODE_CREDITS},
  };
  for (const DemoCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mission " << c.mission << " last " << c.last_exit << " film " << c.film);
    // Removes the demos of earlier cases, so a start that asks for the wrong name finds nothing
    // and fails.
    std::filesystem::remove_all("ReplayData");
    if (c.replay != nullptr) WriteDemoReplay(c.replay);
    MissionNumber = c.mission;
    LastGameExitAction = c.last_exit;
    FilmPlaybackActive = c.film;
    CreditsRollActive = c.credits;
    DirectorState[DIRECTOR_STATE_USER_CAMERAS] = c.user_cameras;
    // A demo leaves this flag set, so each case has to clear it to see whether its own start sets
    // it.
    TrainingRun = 0;
    Calls calls = Start();
    const bool demo = c.replay != nullptr;
    EXPECT_EQ(DemoPlaying, demo ? 1 : 0);
    EXPECT_EQ(TrainingRun, demo ? 1 : 0);
    EXPECT_EQ(LastGameExitAction, demo ? 4 : c.last_exit);
    EXPECT_EQ(DirectorMode, c.director_mode);
    EXPECT_EQ(Count(calls, "LoadReplay"), demo ? 1 : 0);
    // A demo keeps the settings it was recorded with.
    EXPECT_EQ(Count(calls, "LoadConfig"), demo ? 0 : 1);
    // Only normal play starts the mission's fly-by.
    EXPECT_EQ(Count(calls, "StartMissionFlyBy"), c.director_mode == DIRECTOR_MODE_GAME ? 1 : 0);
    EXPECT_EQ(Count(calls, "InitCreditsRoll"), c.credits);
    // Gives back the level's memory and finishes the replay before the next case starts.
    EndGame();
  }
}

// The replay is loaded before the flags for a demo are set for good, so a missing file must leave
// them as they were. LoadReplay being the last traced call shows that neither the mission nor the
// level was touched.
TEST_F(GameStart, ADemoWhoseReplayIsMissingStopsAtOnceAndLeavesNothingChanged) {
  MissionNumber = 251;
  LastGameExitAction = 0;
  DemoPlaying = 0;
  TrainingRun = 0;
  Calls calls = Start(0);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "LoadReplay");
  EXPECT_EQ(DemoPlaying, 0);
  EXPECT_EQ(TrainingRun, 0);
  EXPECT_EQ(LastGameExitAction, 0);
  EXPECT_EQ(LevelLoading, 0);
  EXPECT_EQ(ClearColourEachFrame, 1);
  // Game end still runs after it: nothing to free, nothing to dump.
  EndGame();
  EXPECT_FALSE(FileExists(START_POSITION_FILE));
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(GameStart, ALevelThatDoesNotLoadEndsTheStartWithTheBarStoppedAndTheFlagsBack) {
  // A mission normally names its level. This name has no file, so the load fails at opening, after
  // the loading bar has been started.
  std::snprintf(MissionLevelName, sizeof MissionLevelName, "%s", "NOWHERE.LEV");
  // Set beforehand to show that the failed start gives the flag back rather than clearing it.
  TrainingRun = 1;
  Calls calls = Start(0);
  // Nothing after the load but the bar's end.
  ASSERT_GE(calls.size(), 4u);
  // The last four calls show that the start gives up at the failed open: the bar is stopped and
  // none of the set-ups that need a level are run.
  EXPECT_EQ(Calls(calls.end() - 4, calls.end()), (Calls{"LoadLevel", "SetTexturePalette", "OpenGameFile", "StopLoadingBar"}));
  EXPECT_EQ(LoadingBarEnabled, 0);
  EXPECT_EQ(LevelLoading, 0);
  EXPECT_EQ(ClearColourEachFrame, 1);
  EXPECT_EQ(TrainingRun, 1);

  // The play loop runs no tick of a half-loaded level and goes back to the menus.
  Screen3DOpen = 1;
  // Asks for a restart, the action that would make the play loop start again. StartGame is counted
  // once, so a failed start has to override it, or the loop would try the missing level for ever.
  GameExitAction = GAME_EXIT_RESTART;
  calls = Traced([] { RunGame(0); });
  EXPECT_EQ(Count(calls, "StartGame"), 1);
  EXPECT_EQ(Count(calls, "UpdateGameTick"), 0);
  EXPECT_EQ(Count(calls, "EndGame"), 1);
  EXPECT_FALSE(FileExists(START_POSITION_FILE));

  // Once the level is there, the same mission starts.
  ASSERT_TRUE(datakit::WriteLevelFile("Levels/nowhere.lev", datakit::MinimalLevel()));
  // The mission names the level in capitals and the file was written in lower case, so the open
  // must not depend on the case. The success also shows that the failed start left nothing behind
  // that blocks another.
  Start(1);
}

// The file is written again for each round, since the fresh game deletes it. An exit of 4 replays
// the last game, which still needs its waypoints.
TEST_F(GameStart, AFreshGameDeletesTheWaypointFileAndAReplayOfTheLastKeepsIt) {
  testing_support::MakeSubFolder("Scripts");
  for (int32_t last : {4, 0}) {
    ASSERT_TRUE(WriteFileBytes("Scripts/Waypoint.tmp", {1}));
    LastGameExitAction = last;
    Calls calls = Start();
    EXPECT_EQ(FileExists("Scripts/Waypoint.tmp"), last != 0) << last;
    EXPECT_EQ(Count(calls, "DeleteWaypointFile"), last == 0 ? 1 : 0);
  }
}

// --- conditions -------------------------------------------------------------------------------

TEST_F(GameStart, CitiesTwoAndFourAreAlwaysAtNight) {
  // Night and the interview set-up are separate choices that meet in city 4: city 2 has only the
  // night, city 5 only the interview, city 4 both.
  for (int32_t city : {0, 1, 2, 3, 4, 5, 6}) {
    NightActive = 1;  // the last game's night does not carry over
    CityIndex = city;
    Calls calls = Start();
    const bool night = city == 2 || city == 4;
    EXPECT_EQ(NightActive, night ? 1 : 0) << city;
    EXPECT_EQ(Count(calls, "InitSkyLighting"), night ? 1 : 0) << city;
    EXPECT_EQ(Count(calls, "SetSkyModelColours"), night ? 1 : 0) << city;
    EXPECT_EQ(Count(calls, "InitInterview"), city == 4 || city == 5 ? 1 : 0) << city;
  }
}

// When the script asks for both, the start keeps the rain and clears SnowActive. Either one makes
// the road slippery, but only rain changes the colours of the sky.
TEST_F(GameStart, RainWinsOverSnowAndWetsTheRoad) {
  struct Case {
    int32_t rain, snow;
    int rain_inits, snow_inits, sky_colours;
    int32_t wetness, snow_after;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 1, WET_ROAD_GRIP_LOSS, 0},
      {1, 0, 1, 0, 1, WET_ROAD_GRIP_LOSS, 0},
      {0, 1, 0, 1, 0, WET_ROAD_GRIP_LOSS, 1},
      {0, 0, 0, 0, 0, 0, 0},
  };
  // The weather comes from the mission script, after the option reset.
  static const Case* current = nullptr;
  // Runs while the mission loads. Flags set before Start would be lost, because the script options
  // are reset first. The current case is reached through a static pointer, since a function
  // pointer cannot carry captured variables.
  MissionKeywordsAtLoad = [] {
    RainActive = current->rain;
    SnowActive = current->snow;
  };
  for (const Case& c : cases) {
    current = &c;
    Calls calls = Start();
    EXPECT_EQ(Count(calls, "InitRain"), c.rain_inits);
    EXPECT_EQ(Count(calls, "InitSnow"), c.snow_inits);
    EXPECT_EQ(Count(calls, "SetSkyModelColours"), c.sky_colours);
    EXPECT_EQ(WetRoadGripLoss, c.wetness);
    EXPECT_EQ(SnowActive, c.snow_after);
    if (c.rain || c.snow) {
      EXPECT_EQ(CurrentWeatherPool, &MainWeatherPool);
    }
  }
}

// Recording in city 4 changes settings the test did not touch: the training flag goes on and the
// handling option goes from 0 to 1. Both the game camera and the replay camera follow car 65, the
// leader, instead of the player's car 0.
TEST_F(GameStart, ChaseRecordingInTheCarParkIsATrainingRunThatFollowsTheLeader) {
  ChaseRecording = 1;
  CityIndex = 4;
  PlayerHandlingOption = 0;
  Start();
  EXPECT_EQ(TrainingRun, 1);
  EXPECT_EQ(PlayerHandlingOption, 1);
  EXPECT_EQ(CameraTargetCar, 65);
  EXPECT_EQ(ReplayCameraCar, 65);
  EXPECT_EQ(PedestrianCount, 16);
}

// Playback is switched on by the mission's keywords, so it has to be set from the hook, after the
// options are reset. The second start keeps the hook and adds only the interview flag, which is
// enough to leave out the mission timer.
TEST_F(GameStart, ChasePlaybackLoadsTheLeaderAndTimesTheMission) {
  MissionKeywordsAtLoad = [] { ChasePlayback = 1; };
  Calls calls = Start();
  EXPECT_EQ(PedestrianCount, 16);
  EXPECT_EQ(Count(calls, "LoadChaseReplay"), 1);
  EXPECT_EQ(Count(calls, "SetMissionTimer"), 1);
  // The test courses keep their own timing.
  InterviewFlag = 1;
  calls = Start();
  EXPECT_EQ(Count(calls, "SetMissionTimer"), 0);
}

// A start in either mode must leave the recorder alone, or it would replace the replay it is meant
// to show. Only plain playback loads the pads here; the chase mode does not.
TEST_F(GameStart, APlaybackLoadsItsPadsAndRecordsNothing) {
  ReplayMode = REPLAY_PLAYBACK;
  Calls calls = Start();
  EXPECT_EQ(Count(calls, "LoadReplayPads"), 1);
  EXPECT_EQ(Count(calls, "StartReplayRecording"), 0);
  EXPECT_EQ(ReplayMode, REPLAY_PLAYBACK);
  ReplayMode = REPLAY_CHASE;
  calls = Start();
  EXPECT_EQ(Count(calls, "LoadReplayPads"), 0);
  EXPECT_EQ(Count(calls, "StartReplayRecording"), 0);
}

TEST_F(GameStart, TheSettingsDecideTheCityMusicAndAPausedStartFadesTheSound) {
  // The start reads the settings file, so music has to be switched on there and not in the global.
  datakit::ConfigFields fields = datakit::HeadlessConfigFields();
  fields.cd_music = 1;
  ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
  GamePaused = 1;
  BombBoxActive = 1;
  Calls calls = Start();
  // Gives a call's place in the trace, or the trace's length when the call is missing. A missing
  // call would therefore look like a very late one, which is why the counts are checked first.
  const auto at = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
  EXPECT_EQ(Count(calls, "InitCDAudio"), 1);
  EXPECT_EQ(Count(calls, "PlayCDTrack"), 1);
  EXPECT_LT(at("PlayCDTrack"), at("RestoreSoundVolume"));
  EXPECT_EQ(at("FadeOutSound"), at("StartGameSounds") + 1);
  EXPECT_EQ(PlayerCarType, 1);  // the bomb box rides in car type 1
}

// --- starting damage --------------------------------------------------------------------------

void PutMStartDamage(PlayerStartRecord& record, int32_t zone, int32_t total) {
  for (int i = 0; i < 6; i++) std::memcpy(record.bytes + PLAYER_START_DAMAGE_OFFSET + 4 * i, &zone, 4);
  std::memcpy(record.bytes + PLAYER_START_DAMAGE_OFFSET + 24, &total, 4);
}

// What the script and the last exit ask for, and the damage the car must then show. The total is
// always six times the zone in these cases.
struct DamageCase {
  int32_t script_damage, reuse, last_exit;
  int32_t zone_after, total_after;
  bool reuse_logged;
};

// What the mission's keywords PLAYERCARDAMAGE and USELASTPLAYERPOSITION set.
int32_t g_script_damage = 0, g_script_reuse = 0;

// Script damage is split over six zones with the remainder dropped: 600 gives 100 each, 7 gives 1
// each and a total of 6. Without it, a kept position takes the saved damage: a fresh game first
// copies MNext over MStart and gets 200, while a replay stays with MStart's 300.
TEST_F(GameStart, TheCarStartsWithTheScriptsDamageOrTheDamageTheLastMissionLeft) {
  const DamageCase cases[] = {
      // The start position clears the damage the car had; then:
      {600, 0, 0, 100, 600, false},  // a sixth to each zone, six sixths to the total
      {7, 0, 0, 1, 6, false},
      {600, 1, 0, 100, 600, false},  // the script's damage wins over the kept position
      {0, 1, 0, 200, 1200, true},    // a fresh game takes MNext as its start
      {0, 1, 4, 300, 1800, false},   // a replay keeps MStart
      {0, 0, 0, 0, 0, false},
  };
  // The hook reads two globals that each case fills before its start, in the way the mission's own
  // keywords would set them.
  MissionKeywordsAtLoad = [] {
    ScriptPlayerCarDamage = g_script_damage;
    ReusePlayerPosition = g_script_reuse;
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.script_damage << " " << c.reuse << " " << c.last_exit);
    // The search covers the whole log, so the line of an earlier case must not be there to be
    // found.
    std::remove("debug.log");
    // Damage from an earlier game. It must not show in any result: the last case expects zero,
    // although it names no damage of its own.
    for (int32_t& zone : Cars[0].damage) zone = 10;
    Cars[0].damageTotal = 60;
    PutMStartDamage(MStart, 300, 1800);
    PutMStartDamage(MNext, 200, 1200);
    ReusePlayerPosition = 1;  // the last mission's keyword does not carry over
    g_script_damage = c.script_damage;
    g_script_reuse = c.reuse;
    LastGameExitAction = c.last_exit;
    Calls calls = Start();
    for (int32_t zone : Cars[0].damage) EXPECT_EQ(zone, c.zone_after);
    EXPECT_EQ(Cars[0].damageTotal, c.total_after);
    // The script's damage is used up by the start. If it stayed, a later mission without the
    // keyword would begin damaged too.
    EXPECT_EQ(ScriptPlayerCarDamage, 0);
    EXPECT_EQ(Count(calls, "ApplyCarDents"), c.script_damage || c.reuse ? 1 : 0);
    const bool logged = DebugLogText().find("GAMEMAIN: Reusing player position (MStart = MNext)") != std::string::npos;
    EXPECT_EQ(logged, c.reuse_logged);
    if (c.reuse_logged) {
      EXPECT_EQ(std::memcmp(MStart.bytes, MNext.bytes, sizeof MStart.bytes), 0);
    }
  }
}

// --- game end ------------------------------------------------------------------------------------

const Calls kGameEnd = {"FreePagePaletteList", "FreeEmulatedTextures", "FreeModelArea", "FreeMapCellTables", "FreeRegionBuffer",
                        "FreeRoadMaps", "FreeDamageTexturePage", "FreeRoadMapBlobs", "FreeLampData", "FreeMotionCapture",
                        "FreeEventScripts", "FreeDirector", "FreeGameSounds", "FreeMirrorCellSpans",
                        "FreeMission", "UpdateForceFeedback"};

// What the lump readers and game start keep until game end, as they take it
// (in place of what the minimal level's lumps took).
template <typename T>
void Take(T*& block, size_t bytes) {
  // Frees first, so a block that the minimal level left in the same pointer does not stay in the
  // log as a leak. The pointer is taken by reference, because the game's own global has to be
  // changed for game end to find the new block.
  FreeBlock(block);
  block = static_cast<T*>(ALLOC_MEMORY(static_cast<int32_t>(bytes)));
}
// Fills the buffers that a full level would bring but the minimal one may leave empty, so that
// game end has something to free in each. The sizes are small where only the fact of a block
// matters.
void AllocateLevelBuffers() {
  Take(GroundSurfaceBlob, 64);
  Take(TextureAreas, 4 * sizeof(TextureArea));
  // Kept in step with the four areas taken above, and nonzero so that the test can see game end
  // clear it.
  TextureAreaCount = 4;
  Take(TexturePageRam, 65536);
  Take(RoadSurfaceBlob, 32);
  Take(RoadCellBlob, 32);
  Take(VisibilityData, 128);
  BuildYRotationTable(1);  // in place of the one game start built
  Take(ModelNames, 16);
  Take(PositionPairBuffers[0], 88);
  Take(PositionPairBuffers[1], 88);
  Take(OverviewMap, 1024);
  Take(ViewCellSpans, 256 * sizeof(CellSpanTable));
}

// 23 blocks are twelve from AllocateLevelBuffers and eleven from the start: the region buffer,
// eight road-map slots, the mirror's spans and the model area. A buffer added to either side
// changes this number and needs its own free at game end.
TEST_F(GameStart, GameEndFreesEveryLevelBufferAndTheAllocationLogBalances) {
  Start();
  AllocateLevelBuffers();
  // and the region buffer, the eight road-map slot buffers and the mirror's
  // span set game start took, and the model area
  ASSERT_EQ(LiveBlocks(), 23);
  SteeringFeedback = 300;
  // Neither a replay nor a training run, so that FinishReplay stays out of the expected calls.
  ReplayMode = REPLAY_NONE;
  TrainingRun = 0;
  EXPECT_EQ(Traced([] { EndGame(); }), kGameEnd);
  EXPECT_EQ(LiveBlocks(), 0);
  // Compares the bytes as well as the blocks. Together with the null pointers checked next, it
  // shows that each buffer was freed and its global cleared, which is what lets a second game end
  // run.
  EXPECT_EQ(MemoryAllocatedTotal, MemoryFreedTotal);
  for (const void* p : {static_cast<const void*>(GroundSurfaceBlob), static_cast<const void*>(TextureAreas),
                        static_cast<const void*>(TexturePageRam), static_cast<const void*>(RoadSurfaceBlob),
                        static_cast<const void*>(RoadCellBlob), static_cast<const void*>(VisibilityData),
                        static_cast<const void*>(YRotationTable), static_cast<const void*>(ModelNames),
                        static_cast<const void*>(PositionPairBuffers[0]),
                        static_cast<const void*>(PositionPairBuffers[1]), static_cast<const void*>(OverviewMap),
                        static_cast<const void*>(ViewCellSpans)})
    EXPECT_EQ(p, nullptr);
  EXPECT_EQ(TextureAreaCount, 0);
  EXPECT_EQ(SteeringFeedback, 0);  // the force-feedback jolt stops
  // Nothing left to free: a second game end is harmless.
  EXPECT_EQ(Traced([] { EndGame(); }), kGameEnd);
}

// A level load that follows another with no game end between them (a start
// that failed after the lumps were read, the motel before a mission) takes
// the new position pairs without leaking the old ones.
TEST_F(GameStart, ALoadFreesThePositionPairsTheLastLevelLeft) {
  // Runs once through the game start and once through the motel, as the two loads reach the
  // position pairs on their own paths.
  for (const bool motel : {false, true}) {
    SCOPED_TRACE(motel ? "motel" : "game");
    ResetMemoryLog();
    PositionPairBuffers[0] = static_cast<PositionPairRecord*>(ALLOC_MEMORY(88));
    PositionPairBuffers[1] = static_cast<PositionPairRecord*>(ALLOC_MEMORY(88));
    ASSERT_EQ(LiveBlocks(), 2);
    // The old addresses are kept aside, since the load clears the globals and the log could not be
    // searched for them afterwards.
    const void* old[2] = {PositionPairBuffers[0], PositionPairBuffers[1]};
    if (motel) {
      MotelMode = 1;
      EXPECT_EQ(LoadMotelLevel(), 1);
    } else {
      Start();
    }
    EXPECT_EQ(PositionPairBuffers[0], nullptr);  // the minimal level has none
    EXPECT_EQ(PositionPairBuffers[1], nullptr);
    for (const MemoryLogEntry& e : MemoryLog) EXPECT_TRUE(e.block != old[0] && e.block != old[1]);
    EndGame();
    EXPECT_EQ(LiveBlocks(), 0);
    EXPECT_EQ(MemoryAllocatedTotal, MemoryFreedTotal);
  }
}

// Each step must directly follow the one before: the replay is finished after the road maps are
// freed, and the CD is stopped before it is closed.
TEST_F(GameStart, GameEndFinishesARecordedReplayAndStopsTheMusic) {
  Start();
  // Set after the start, which has just loaded a settings file with the music off.
  CDMusicEnabled = 1;
  ReplayMode = REPLAY_RECORDING;
  Calls calls = Traced([] { EndGame(); });
  const auto at = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
  EXPECT_EQ(at("FinishReplay"), at("FreeRoadMaps") + 1);
  EXPECT_EQ(at("StopCDAudio"), at("FinishReplay") + 1);
  EXPECT_EQ(at("CloseCDAudio"), at("StopCDAudio") + 1);
  ReplayMode = REPLAY_NONE;
  TrainingRun = 1;  // a training run finishes its replay too
  CDMusicEnabled = 0;
  calls = Traced([] { EndGame(); });
  EXPECT_EQ(Count(calls, "FinishReplay"), 1);
  EXPECT_EQ(Count(calls, "StopCDAudio"), 0);
}

// The film plays just before the mission is freed. Its number and the message go to -1 afterwards,
// so the second game end, with the mission still marked as passed, shows nothing again.
TEST_F(GameStart, APassedMissionPlaysItsFilmOnce) {
  Start();
  MissionObjective = MISSION_PASSED;
  MissionPassFilm = 3;
  MissionPassMessage = 7;
  Calls calls = Traced([] { EndGame(); });
  EXPECT_EQ(Count(calls, "PlayFmv"), 1);
  EXPECT_EQ(std::find(calls.begin(), calls.end(), "PlayFmv") + 1, std::find(calls.begin(), calls.end(), "FreeMission"));
  EXPECT_EQ(MissionPassFilm, -1);
  EXPECT_EQ(MissionPassMessage, -1);
  EXPECT_EQ(Count(Traced([] { EndGame(); }), "PlayFmv"), 0);
  // A failed mission plays nothing.
  MissionObjective = MISSION_FAILED;
  MissionPassFilm = 3;
  EXPECT_EQ(Count(Traced([] { EndGame(); }), "PlayFmv"), 0);
}

// The start-position dump as the format gives it: the record with the motion,
// controls and damage words zeroed, one word fixed and the wheel bytes cleared.
std::vector<uint8_t> ExpectedStartPosition(const std::vector<uint8_t>& record) {
  // Works on a copy of the car's record, so the caller's bytes stay as they are for comparison
  // with the live car.
  std::vector<uint8_t> out = record;
  // Writes a word with its lowest byte first, whatever the machine's own order, so the expected
  // file does not depend on where the test runs.
  auto put = [&](int offset, uint32_t v) {
    for (int i = 0; i < 4; i++) out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  for (int offset : {64, 68, 72, 76, 80, 84, 88, 96, 104, 108, 112, 248, 252, 268, 272, 276, 280, 284, 288, 292, 296,
                     300, 304, 312})
    put(offset, 0);
  // The one word that gets a fixed value instead of zero. Read as a signed number it is -10922.
  put(92, 0xFFFFD556u);
  // Only the first byte of each of these four words is cleared. The three bytes after it keep the
  // car's values.
  for (int offset : {120, 124, 128, 132}) out[offset] = 0;
  return out;
}

// The record is 328 bytes. Filling it with a running count makes nearly every byte nonzero, so a
// word wrongly zeroed, or wrongly kept, shows up at its own offset.
TEST_F(GameStart, GameEndWritesTheStartPositionOfThePlayersCar) {
  Start();
  std::vector<uint8_t> pattern(328);
  for (size_t i = 0; i < pattern.size(); i++) pattern[i] = static_cast<uint8_t>(i & 0xFF);
  std::memcpy(&Cars[0], pattern.data(), pattern.size());
  Cars[1].slot = 99;  // the dump is slot 0 alone
  EndGame();
  EXPECT_EQ(ReadFileBytes(START_POSITION_FILE), ExpectedStartPosition(pattern));
  EXPECT_EQ(std::memcmp(&Cars[0], pattern.data(), pattern.size()), 0);  // the live record is left alone

  // Each game end replaces it; a game end with no level loaded since writes none.
  Start();
  // The low byte turns up at offset 256 of the file, so the heading is stored lowest byte first
  // and is not among the words set to zero. It also tells the second dump from the first.
  Cars[0].heading = 0x01020304;
  EndGame();
  std::vector<uint8_t> second = ReadFileBytes(START_POSITION_FILE);
  ASSERT_EQ(second.size(), 328u);
  EXPECT_EQ(second[256], 0x04);
  // With the file gone, the next game end would have to write it anew. It must not, because the
  // level was already given up by the game end before.
  std::remove(START_POSITION_FILE);
  EndGame();
  EXPECT_FALSE(FileExists(START_POSITION_FILE));

  // A dump that cannot be opened is skipped.
  ASSERT_EQ(mkdir(START_POSITION_FILE, 0755), 0);
  // A folder now stands where the dump should go, so the file cannot be opened for writing. Game
  // end must still come through, and the folder must still be there afterwards.
  Start();
  EndGame();
  struct stat st {};
  ASSERT_EQ(stat(START_POSITION_FILE, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// --- wheel models and the motel -------------------------------------------------------------------------

std::vector<std::string> g_boxes;

// No level is loaded, so all four searches fail. The calls alternate between search and box, which
// shows that each failure is reported at once and the next search still runs.
TEST_F(GameStart, EachMissingWheelModelShowsItsLevelDataBoxAndTheLoadGoesOn) {
  SetMessageBoxListener([](const char* caption, const char* text, uint32_t flags) {
    g_boxes.push_back(std::string(caption) + "|" + text + "|" + std::to_string(flags));
  });
  Calls calls = Traced([] { FindWheelModels(); });
  // The listener is a global hook, so it is taken out before anything else can show a box.
  SetMessageBoxListener(nullptr);
  const std::string tail = "\nThis is NOT a code bug.  Change name in LEV file.|0";
  EXPECT_EQ(g_boxes, (std::vector<std::string>{
                         "ERROR IN _LEVEL_ DATA|Could not find hubcap model." + tail,
                         "ERROR IN _LEVEL_ DATA|Could not find clean wheel model." + tail,
                         "ERROR IN _LEVEL_ DATA|Could not find fast wheel model." + tail,
                         "ERROR IN _LEVEL_ DATA|Could not find damaged wheel model." + tail,
                     }));
  EXPECT_EQ(calls, (Calls{"FindModel", "ShowMessageBox", "FindModel", "ShowMessageBox", "FindModel",
                          "ShowMessageBox", "FindModel", "ShowMessageBox"}));
  EXPECT_EQ(FastWheelModel, nullptr);
}

// Shorter than a game start: the same level load, but no mission, police, pedestrians or replay
// around it. The bitmap and the palette list come first here, before the counters and the seeds.
const Calls kMotelLoad = Joined({{"ShowBitmapScreen", "FreePagePaletteList", "FreeEmulatedTextures",
                                   "LoadPagePaletteList", "SetSpareCountdown", "ResetRefreshRateCounters",
                                   "InitViewDefaults", "ResetCamera", "ResetGameFpsCounter", "srand", "SeedGameRandom",
                                   "FreeLampData", "StartLoadingBar", "LoadSineTable", "LoadFrustumTable",
                                   "AllocRegionBuffer", "AllocRoadMaps"},
                                  kMinimalLevelLoad,
                                  {"SetDebugTextColour", "BuildYRotationTable", "InitStartCars", "ResetMapRegions",
                                   "InitTraffic", "StopLoadingBar"}});

// Everything a previous mission could have left is set before the load, so the zeros afterwards
// come from the load itself. Only ClearColourEachFrame must come back as it was.
TEST_F(GameStart, TheMotelLoadsItsLevelWithTheFlagsOfTheHub) {
  MotelMode = 1;
  InterviewFlag = 1;
  TrainingRun = 1;
  NightActive = 1;
  DarkNightActive = 1;
  DawnActive = 1;
  PlayerCarType = 5;
  MissionPassFilm = 4;
  ClearColourEachFrame = 1;
  int32_t result = 0;
  EXPECT_EQ(Traced([&] { result = LoadMotelLevel(); }), kMotelLoad);
  EXPECT_EQ(result, 1);
  // One check for six flags, since each of them has to be zero.
  EXPECT_EQ(InterviewFlag + TrainingRun + NightActive + DarkNightActive + DawnActive + PlayerCarType, 0);
  EXPECT_EQ(MissionPassFilm, -1);
  EXPECT_EQ(MissionMessageNumbers[0], -1);
  EXPECT_EQ(ClearColourEachFrame, 1);
  EXPECT_EQ(LoadingBarTotal, MOTEL_LOADING_BAR_TOTAL);
  EXPECT_EQ(LoadingBarEnabled, 0);
  EXPECT_EQ(GameRandomLcg, 54321u);
  // The motel loads a level too, so its game end writes a start position of the full 328 bytes.
  EndGame();
  EXPECT_EQ(ReadFileBytes(START_POSITION_FILE).size(), 328u);
}

}  // namespace

// Without memory for the heading table neither a game nor the motel goes on:
// every renderer would turn its models through it.
TEST_F(GameStart, NoHeadingTableFailsTheLoad) {
  // Keeps the real allocator for the small requests and for putting back at the end. It is static
  // because the function put in its place cannot capture local variables.
  static void* (*const system)(size_t) = MemorySystemAlloc;
  MemorySystemAlloc = [](size_t bytes) -> void* {
    // The heading table has 4096 matrices, so requests of that size or more get null, while
    // smaller ones go through as usual. A larger buffer taken earlier in the load would fail as
    // well and end the test at another point.
    return bytes >= 4096 * sizeof(FloatMatrix) ? nullptr : system(bytes);
  };
  DebugLogEnabled = 1;
  Start(0);
  EXPECT_EQ(YRotationTable, nullptr);
  // The motel has its own check and its own message, so both loads are tried. In each case the bar
  // has to be stopped although the load did not finish.
  MotelMode = 1;
  EXPECT_EQ(LoadMotelLevel(), 0);
  EXPECT_EQ(LoadingBarEnabled, 0);
  // Put back before the log is read and the game is ended, and so that later tests get the real
  // allocator.
  MemorySystemAlloc = system;
  const std::vector<uint8_t> log = ReadFileBytes("debug.log");
  const std::string text(log.begin(), log.end());
  EXPECT_NE(text.find("StartGame: no memory for the heading table."), std::string::npos);
  EXPECT_NE(text.find("LoadMotelLevel: no memory for the heading table."), std::string::npos);
  // Runs after the two failed loads to give back what they had already taken before the table was
  // refused.
  EndGame();
}
