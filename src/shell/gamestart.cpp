// Game start and game end: everything a game loads and sets up, in a fixed
// order, and everything it frees again.
#include "shell/gamestart.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "camera/camera.h"
#include "camera/director.h"
#include "camera/flyby.h"
#include "camera/replays.h"
#include "car/cardraw.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "car/damage.h"
#include "car/physics.h"
#include "car/skids.h"
#include "core/bytes.h"
#include "core/calltrace.h"
#include "core/debuglog.h"
#include "core/files.h"
#include "core/langtext.h"
#include "core/maths.h"
#include "core/memory.h"
#include "core/random.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes.h"
#include "hud/hud.h"
#include "hud/pause.h"
#include "hud/radar.h"
#include "mission/cutscene.h"
#include "mission/events.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "mission/racemarkers.h"
#include "mission/setpieces.h"
#include "mission/smashscore.h"
#include "platform/files/paths.h"
#include "shell/debugconsole.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/input.h"
#include "shell/loadingbar.h"
#include "shell/ticktrace.h"
#include "sound/cdaudio.h"
#include "sound/fmv.h"
#include "sound/gamesound.h"
#include "sound/sound.h"
#include "traffic/chairs.h"
#include "traffic/pedestrians.h"
#include "traffic/police.h"
#include "traffic/traffic.h"
#include "world/daynight.h"
#include "world/effects.h"
#include "world/lamps.h"
#include "world/level.h"
#include "world/map.h"
#include "world/mirror.h"
#include "world/modeleffects.h"
#include "world/models.h"
#include "world/roadmap.h"
#include "world/sky.h"
#include "world/textures.h"
#include "world/weather.h"

int32_t MissionNumber = 0;
int32_t CityIndex = 0;
int32_t LastGameExitAction = 0;
int32_t DemoPlaying = 0;
int32_t TrainingRun = 0;
int32_t LevelLoading = 0;
Model* HubcapModel = nullptr;
Model* CleanWheelModel = nullptr;
Model* FastWheelModel = nullptr;
Model* DamagedWheelModel = nullptr;

// 1 from a level load that succeeded to the game end that frees it: only then
// does slot 0 hold a car worth dumping.
static int32_t g_level_loaded = 0;

static constexpr int32_t CITY_CAR_PARK = 4;
static constexpr int32_t CITY_TRAINING = 5;
static constexpr int32_t CHASE_PEDESTRIAN_COUNT = 16;
static constexpr int32_t CD_TRACK_FIRST_CITY = 4;  // the music of city n is track n + 4
static constexpr int32_t DAMAGE_ZONES = 6;
static constexpr uint32_t GAME_RANDOM_SEED_A = 54321;
static constexpr uint32_t GAME_RANDOM_SEED_B = 217265;
static constexpr unsigned int LIBRARY_RANDOM_SEED = 12345;
static constexpr uint8_t RAIN_SKY_GREY = 154;
static constexpr int32_t SOUND_BANK_COPS = 0x8000;
static constexpr int32_t SOUND_ENVIRONMENT_CITY = 1;
static constexpr int32_t LANGUAGE_USA = 5;

// --- tables -------------------------------------------------------------------

int32_t CityLoadingBarTotal(int32_t city) {
  static constexpr int32_t TOTALS[CITY_COUNT] = {23163178, 28515404, 23121994, 26941097,
                                                 10434384, 13012832, 5410740};
  return city >= 0 && city < CITY_COUNT ? TOTALS[city] : TOTALS[0];
}

const char* CityPagePaletteList(int32_t city) {
  static constexpr const char* LISTS[CITY_COUNT] = {
      "LEVELS\\MIAMI.D3D", "LEVELS\\FRISCO.D3D", "LEVELS\\LA.D3D",   "LEVELS\\NEWYORK.D3D",
      "LEVELS\\IVIEW.D3D", "LEVELS\\TRAIN.D3D",  "LEVELS\\NC_01.D3D",
  };
  return city >= 0 && city < CITY_COUNT ? LISTS[city] : nullptr;
}

void StartLevelLoadingBar(int32_t total) {
  // The bar's place on the 640 x 480 loading screen, scaled to the 3D screen.
  const float w = static_cast<float>(Screen3DWidth);
  const float h = static_cast<float>(Screen3DHeight);
  const float left = 65.0f * w / 640.0f;
  const float right = 575.0f * w / 640.0f;
  const float top = 430.0f * h / 480.0f;
  const float bottom = 460.0f * h / 480.0f;
  TRACE_CALL(StartLoadingBar(total, TruncateFloatToInt(left), TruncateFloatToInt(top),
                             TruncateFloatToInt(right - left), TruncateFloatToInt(bottom - top)));
}

// --- the services games rely on ---------------------------------------------------

// COM has no counterpart here; the steps stay so that the order reads as it runs.
static void CoInitialize() {}
static void CoUninitialize() {}

int32_t InitSystems() {
  TRACE_CALL(CoInitialize());
  TRACE_CALL(InitInput());
  TRACE_CALL(LoadLanguageText());
  // A sound or CD start that fails leaves that service off; the game runs without it.
  TRACE_CALL(EnumerateSoundDevices());
  TRACE_CALL(InitSound(SoundDeviceIndex, SpeakerMode, EaxWanted));
  TRACE_CALL(InitCDAudio());
  return 1;
}

// ExitWithError may call this before any of the services started, or a second
// time: every step is safe on a service that is not running.
void ShutdownSystems() {
  TRACE_CALL(FreeChairs());
  TRACE_CALL(ShutdownInput());
  TRACE_CALL(ShutdownSound());
  TRACE_CALL(CloseCDAudio());
  TRACE_CALL(FreeLanguageText());
  TRACE_CALL(CoUninitialize());
  CloseTickTrace();
}

// --- pieces shared by the game and motel loads ------------------------------------------

static void ShowLoadingScreen() {
  const char* screen = LanguageIndex == LANGUAGE_USA ? "DATA\\USLOADING.BMP" : "DATA\\LOADING.BMP";
  TRACE_CALL(ShowBitmapScreen(screen, 0));
}

static void LoadPagePalettes(const char* list) {
  TRACE_CALL(FreePagePaletteList());
  if (list != nullptr) TRACE_CALL(LoadPagePaletteList(list));
}

// Every game starts from the same random state.
static void SeedRandomNumbers() {
  TRACE_CALL(srand(LIBRARY_RANDOM_SEED));
  TRACE_CALL(SeedGameRandom(GAME_RANDOM_SEED_A, GAME_RANDOM_SEED_B));
}

static void ForgetPositionPairs() {
  // Normally the last game end freed them; a load that follows another
  // without one must not leave the old level's blocks behind.
  FreeBlock(PositionPairBuffers[0]);
  FreeBlock(PositionPairBuffers[1]);
}

static void ResetLoopCounters() {
  TRACE_CALL(SetSpareCountdown(0));
  TRACE_CALL(ResetRefreshRateCounters());
}

// The tables and the level itself; 1 when the level loaded.
static int32_t LoadLevelAndTables() {
  TRACE_CALL(LoadSineTable());
  TRACE_CALL(LoadFrustumTable());
  TRACE_CALL(AllocRegionBuffer());
  TRACE_CALL(AllocRoadMaps());
  if (!TRACE_RESULT(LoadLevel())) return 0;
  g_level_loaded = 1;
  return 1;
}

static void ClearFrameListCounters() {
  WaterObjectCount = 0;
  BlendedObjectCount = 0;
}

// --- game start ------------------------------------------------------------------------------

// What a game start changes before the points where it can fail.
struct GameStartKeep {
  int32_t demoPlaying;
  int32_t trainingRun;
  int32_t lastGameExitAction;
  uint8_t clearColourEachFrame;
};

// A start that cannot go on leaves nothing half-set: the flags as they were,
// the whole-screen viewport and the loading bar ended.
static int32_t AbandonGameStart(const GameStartKeep& keep) {
  DemoPlaying = keep.demoPlaying;
  TrainingRun = keep.trainingRun;
  LastGameExitAction = keep.lastGameExitAction;
  ClearColourEachFrame = keep.clearColourEachFrame;
  LevelLoading = 0;
  if (LoadingBarEnabled) TRACE_CALL(StopLoadingBar());
  WriteDebugLogF("StartGame: mission %d could not be loaded.", MissionNumber);
  return 0;
}

static bool ChaseRecordingInTestLevel() {
  return ChaseRecording && (CityIndex == CITY_CAR_PARK || CityIndex == CITY_TRAINING);
}

// The built-in demos are replays chosen by mission number; null for a mission.
static const char* DemoReplayName(int32_t mission) {
  switch (mission) {
    case 200: return "I_TRAINDEMO0";
    case 250: return "DESERTDEMO1";
    case 251: return "DESERTDEMO2";
    case 252: return "DESERTDEMO3";
    default: return nullptr;
  }
}

static void ChooseDirectorMode() {
  TRACE_CALL(ResetDirector());
  int32_t mode = DIRECTOR_MODE_GAME;
  int32_t argument = 0;
  if (FilmPlaybackActive) {
    mode = CreditsRollActive ? DIRECTOR_MODE_CREDITS : DIRECTOR_MODE_SHOW;
  } else if (LastGameExitAction == GAME_EXIT_REPLAY) {
    if (DemoPlaying) mode = DIRECTOR_MODE_DEMO;
    else mode = DirectorState[DIRECTOR_STATE_USER_CAMERAS] ? DIRECTOR_MODE_REVIEW_CAMERAS : DIRECTOR_MODE_REVIEW_AUTO;
  } else if (LastGameExitAction == GAME_EXIT_DIRECTOR_REPLAY) {
    mode = DIRECTOR_MODE_OPEN_MENU;
    argument = 1;
  }
  TRACE_CALL(SetDirectorMode(mode, argument, 0));
}

static void LoadMissionScript() {
  // The car-park test keeps the scripts the last mission chained to.
  const int32_t next = NEXTSCRIPT, demo = DEMOSCRIPT, tryIt = TRYITSCRIPT;
  TRACE_CALL(LoadMission(MissionNumber));
  if (ChaseRecordingInTestLevel()) TrainingRun = 1;
  if (CityIndex == CITY_CAR_PARK) {
    NEXTSCRIPT = next;
    DEMOSCRIPT = demo;
    TRYITSCRIPT = tryIt;
  }
}

static void ResetPerGameState() {
  CutSceneActive = 0;
  CutSceneRequested = 0;
  CutSceneEndCountdown = 0;
  PlayerDamageTotal = 0;
  DAMAGESCALE = 100;
  ControlBits = CONTROL_HANDBRAKE;
  PlayerCarIndex = 0;
  PlayerControlsHeld = 0;
  SinkCountdown = SINK_COUNTDOWN_TICKS;
  ResetLoopCounters();
  PlayerCarHitFlag = 0;
  TRACE_CALL(InitViewDefaults());
  ForgetPositionPairs();
}

static void SetUpWeather() {
  if (NightActive) TRACE_CALL(InitSkyLighting());
  if (RainActive) {
    // Rain wins over snow.
    TRACE_CALL(InitRain(&MainWeatherPool));
    CurrentWeatherPool = &MainWeatherPool;
    SnowActive = 0;
  } else if (SnowActive) {
    TRACE_CALL(InitSnow(&MainWeatherPool));
    CurrentWeatherPool = &MainWeatherPool;
  }
  TRACE_CALL(PrepareSkyModels());
}

static void SetSkyColour() {
  if (DawnActive) TRACE_CALL(SetSkyModelColours(DawnSkyColour[0], DawnSkyColour[1], DawnSkyColour[2]));
  else if (DuskActive) TRACE_CALL(SetSkyModelColours(DuskSkyColour[0], DuskSkyColour[1], DuskSkyColour[2]));
  else if (NightActive) TRACE_CALL(SetSkyModelColours(NightSkyColour[0], NightSkyColour[1], NightSkyColour[2]));
  else if (RainActive) TRACE_CALL(SetSkyModelColours(RAIN_SKY_GREY, RAIN_SKY_GREY, RAIN_SKY_GREY));
}

// The damage the player's car starts with: the script's amount spread over the
// six zones, or the zones a continued mission ended with.
static void ApplyStartingDamage() {
  CarState& car = Cars[0];
  if (ScriptPlayerCarDamage) {
    const int32_t sixth = ScriptPlayerCarDamage / DAMAGE_ZONES;
    for (int32_t& zone : car.damage) zone += sixth;
    car.damageTotal += DAMAGE_ZONES * sixth;
    ScriptPlayerCarDamage = 0;
    TRACE_CALL(ApplyCarDents(-1));
  } else if (ReusePlayerPosition) {
    if (LastGameExitAction == 0) {
      TRACE_CALL(WriteDebugLog("GAMEMAIN: Reusing player position (MStart = MNext)"));
      MStart = MNext;
    }
    int32_t saved[DAMAGE_ZONES + 1];
    std::memcpy(saved, MStart.bytes + PLAYER_START_DAMAGE_OFFSET, sizeof saved);
    std::memcpy(car.damage, saved, sizeof car.damage);
    car.damageTotal = saved[DAMAGE_ZONES];
    TRACE_CALL(ApplyCarDents(-1));
  }
}

static void StartReplayRecordingIfDue() {
  if (ReplayMode == REPLAY_NONE) ReplayMode = REPLAY_RECORDING;
  if (ReplayMode != REPLAY_RECORDING) return;
  if (ChaseRecording) {
    CameraTargetCar = CHASE_LEADER_SLOT;
    ReplayCameraCar = CHASE_LEADER_SLOT;
  } else {
    CameraTargetCar = 0;
  }
  TRACE_CALL(StartReplayRecording());
}

int32_t StartGame() {
  const GameStartKeep keep = {DemoPlaying, TrainingRun, LastGameExitAction, ClearColourEachFrame};
  g_level_loaded = 0;

  if (LastGameExitAction == 0) TRACE_CALL(DeleteWaypointFile());
  if (ChaseRecordingInTestLevel()) TrainingRun = 1;

  LevelLoading = 1;
  TRACE_CALL(ResetGameFpsCounter());
  GameTicks = 0;
  RenderedFrames = 0;
  DO_PUPPY_DOG_COP = 0;
  COPS_BATTERPLAYER = 0;
  CameraLookTarget = 0;

  TRACE_CALL(FreeAllSamples());

  const char* demo = DemoReplayName(MissionNumber);
  if (demo != nullptr) {
    DemoPlaying = 1;
    TrainingRun = 1;
    LastGameExitAction = GAME_EXIT_REPLAY;
    if (!TRACE_RESULT(LoadReplay(demo))) return AbandonGameStart(keep);
  } else {
    DemoPlaying = 0;
  }

  ChooseDirectorMode();

  WaterWavePhase = 0;
  const uint8_t keptClearColour = ClearColourEachFrame;
  ClearColourEachFrame = 0;

  if (!DemoPlaying) {
    TRACE_CALL(ResetMissionScriptOptions());
    // The settings are read again before every game.
    TRACE_CALL(LoadConfig());
    TrainingRun = 0;
    NightActive = 0;
    LightningActive = 0;
  }

  TRACE_CALL(InitBestTimes());
  ReusePlayerPosition = 0;
  TRACE_CALL(InitReplays());

  LoadMissionScript();
  if (CityIndex == 2 || CityIndex == CITY_CAR_PARK) NightActive = 1;

  TRACE_CALL(LoadSampleList("master.dss", 0));
  TRACE_CALL(LoadSampleList("cops.dss", SOUND_BANK_COPS));
  TRACE_CALL(SetSoundEnvironment(SOUND_ENVIRONMENT_CITY));

  LoadPagePalettes(CityPagePaletteList(CityIndex));
  ShowLoadingScreen();

  TRACE_CALL(ResetCamera());
  TRACE_CALL(ResetEnvironmentLighting());
  TRACE_CALL(LoadCosmeticsAndDenting());
  TRACE_CALL(SetPlayerCarCosmetics());
  TRACE_CALL(ResetEventScripts());

  ResetPerGameState();
  SeedRandomNumbers();

  if (BombBoxActive) PlayerCarType = 1;
  TRACE_CALL(FreeLampData());

  TRACE_CALL(SetViewport3D(0, 0, 0));
  StartLevelLoadingBar(CityLoadingBarTotal(CityIndex));
  if (!LoadLevelAndTables()) return AbandonGameStart(keep);

  TRACE_CALL(LoadDirectorIcons());
  TRACE_CALL(SetDebugTextColour(240, 240, 160));
  // Every renderer turns placed models through the heading table.
  if (!TRACE_RESULT(BuildYRotationTable(1))) {
    WriteDebugLog("StartGame: no memory for the heading table.");
    return AbandonGameStart(keep);
  }
  TRACE_CALL(BuildTrafficSpawnRing());
  TRACE_CALL(InitSkidMarks());
  TRACE_CALL(InitWorldEffects());
  TRACE_CALL(InitCarShadow());

  TRACE_CALL(SetChaseFileNames(CityIndex));

  TRACE_CALL(InitStartCars());
  TRACE_CALL(InitPolice());
  TRACE_CALL(InitCarModels());
  TRACE_CALL(ResetHubcaps());
  TRACE_CALL(ResetTrafficLights());
  TRACE_CALL(InitEventHook());
  TRACE_CALL(InitMotionCapture());
  TRACE_CALL(InitModelEffects());
  TRACE_CALL(InitSmashScore());

  ElapsedTicks = 0;
  GameTicks = 0;
  ClearFrameListCounters();

  if (ReplayMode == REPLAY_PLAYBACK) TRACE_CALL(LoadReplayPads());
  WetRoadGripLoss = RainActive || SnowActive ? WET_ROAD_GRIP_LOSS : 0;
  if (ChaseRecording || ChasePlayback) PedestrianCount = CHASE_PEDESTRIAN_COUNT;
  TRACE_CALL(InitPedestrians());
  if (DirectorMode == DIRECTOR_MODE_GAME) TRACE_CALL(StartMissionFlyBy());

  TRACE_CALL(ResetMapRegions());
  TRACE_CALL(InitTraffic());
  TRACE_CALL(ResetAllCars());

  if (CityIndex == CITY_CAR_PARK || CityIndex == CITY_TRAINING) TRACE_CALL(InitInterview());
  TRACE_CALL(InitRaceMarkers());

  SetUpWeather();
  if (ChasePlayback) TRACE_CALL(LoadChaseReplay());

  TRACE_CALL(SetDebugTextColour(255, 255, 0));
  PedestrianGameCounter = 0;
  TRACE_CALL(StopLoadingBar());

  TRACE_CALL(BuildMirrorCellSpans(15.0f));
  TRACE_CALL(BuildViewCellSpans());

  // The script's set-up records run once before the first tick.
  TRACE_CALL(UpdateMission());
  TRACE_CALL(CompileEventScript());

  SetSkyColour();
  TRACE_CALL(InitSetPieces());
  ApplyStartingDamage();

  ClearColourEachFrame = keptClearColour;
  ViewportRefreshCount = 1;
  TRACE_CALL(SetupFog());

  StartReplayRecordingIfDue();
  if (CreditsRollActive) TRACE_CALL(InitCreditsRoll());
  if (ChasePlayback && !TrainingRun && !InterviewFlag)
    TRACE_CALL(SetMissionTimer(MissionTimers, ChaseLeaderFrameCount));
  if (CDMusicEnabled) {
    TRACE_CALL(InitCDAudio());
    TRACE_CALL(PlayCDTrack(CityIndex + CD_TRACK_FIRST_CITY));
  }
  TRACE_CALL(RestoreSoundVolume());
  TRACE_CALL(StartGameSounds());
  if (GamePaused) TRACE_CALL(FadeOutSound());

  // The time the load took must not turn into catch-up ticks.
  TRACE_CALL(WaitForGameTicks(0));

  ShinePassMode = 0;
  TRACE_CALL(GlideTable.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR));
  LevelLoading = 0;
  ViewportRefreshCount = 2;
  if (ChaseRecording) PlayerHandlingOption = 1;
  TRACE_CALL(WriteDebugLogF("Interview %d, Training %d, mode %d, chaseHQmode %d", InterviewFlag, TrainingRun,
                            TrainingModeNumber, CHASEHQMODE));
  return 1;
}

// --- the motel ---------------------------------------------------------------------------------

int32_t LoadMotelLevel() {
  const uint8_t keptClearColour = ClearColourEachFrame;
  ClearColourEachFrame = 0;
  ShowLoadingScreen();
  LoadPagePalettes(MOTEL_PAGE_PALETTE_LIST);

  InterviewFlag = 0;
  TrainingRun = 0;
  PaletteCyclingActive = 0;
  NightActive = 0;
  DarkNightActive = 0;
  DawnActive = 0;
  DuskActive = 0;
  MissionMessageNumbers[0] = -1;
  MissionMessageNumbers[1] = -1;
  MissionPassFilm = -1;
  MissionPassMessage = -1;
  PlayerCarIndex = 0;
  PlayerCarType = 0;
  PlayerControlsHeld = 0;
  ResetLoopCounters();

  TRACE_CALL(InitViewDefaults());
  TRACE_CALL(ResetCamera());
  TRACE_CALL(ResetGameFpsCounter());
  GameTicks = 0;
  RenderedFrames = 0;
  ForgetPositionPairs();

  SeedRandomNumbers();
  TRACE_CALL(FreeLampData());
  StartLevelLoadingBar(MOTEL_LOADING_BAR_TOTAL);
  if (!LoadLevelAndTables()) {
    // Frames clear their colour again, and the bar is gone.
    ClearColourEachFrame = keptClearColour;
    TRACE_CALL(StopLoadingBar());
    return 0;
  }

  TRACE_CALL(SetDebugTextColour(240, 240, 160));
  if (!TRACE_RESULT(BuildYRotationTable(1))) {
    WriteDebugLog("LoadMotelLevel: no memory for the heading table.");
    ClearColourEachFrame = keptClearColour;
    TRACE_CALL(StopLoadingBar());
    return 0;
  }
  TRACE_CALL(InitStartCars());
  ClearFrameListCounters();
  ElapsedTicks = 0;
  GameTicks = 0;
  TRACE_CALL(ResetMapRegions());
  TRACE_CALL(InitTraffic());
  TRACE_CALL(StopLoadingBar());
  ShinePassMode = 0;

  ClearColourEachFrame = keptClearColour;
  return 1;
}

// --- game end ------------------------------------------------------------------------------------

// The start-position record: the player's car at game end with its motion,
// controls and damage taken out, so that a car placed from it stands still.
static constexpr int START_POSITION_ZEROED_WORDS[] = {64,  68,  72,  76,  80,  84,  88,  96,  104, 108, 112, 248,
                                                      252, 268, 272, 276, 280, 284, 288, 292, 296, 300, 304, 312};
static constexpr int START_POSITION_ZEROED_BYTES[] = {120, 124, 128, 132};
static constexpr int START_POSITION_FIXED_WORD = 92;
static constexpr int32_t START_POSITION_FIXED_VALUE = -10922;

static void WriteStartPosition() {
  // A CarState holds its bytes in file order; the machine keeps them little-endian.
  static_assert(std::endian::native == std::endian::little);
  uint8_t record[sizeof(CarState)];
  std::memcpy(record, &Cars[0], sizeof record);
  for (int offset : START_POSITION_ZEROED_WORDS) PutLittleEndian(record + offset, 0);
  PutLittleEndian(record + START_POSITION_FIXED_WORD, static_cast<uint32_t>(START_POSITION_FIXED_VALUE));
  for (int offset : START_POSITION_ZEROED_BYTES) record[offset] = 0;

  FILE* file = OpenGameFile(START_POSITION_FILE, "wb");
  if (file == nullptr) return;
  const bool written = std::fwrite(record, sizeof record, 1, file) == 1;
  if (std::fclose(file) != 0 || !written) WriteDebugLog("EndGame: STARTPOS.X could not be written.");
}

// The blocks the lump readers keep until game end, the rotation table and the
// main view's span set that game start builds.
static void FreeLevelBuffers() {
  TRACE_CALL(FreeRoadMapBlobs());
  FreeBlock(TextureAreas);
  TextureAreaCount = 0;
  FreeTexturePageRam();
  FreeBlock(VisibilityData);
  VisibilityDataSize = 0;
  FreeBlock(YRotationTable);
  FreeBlock(ModelNames);
  FreeBlock(PositionPairBuffers[0]);
  FreeBlock(PositionPairBuffers[1]);
  FreeBlock(OverviewMap);
  FreeBlock(ViewCellSpans);
}

void EndGame() {
  if (g_level_loaded) WriteStartPosition();
  g_level_loaded = 0;

  TRACE_CALL(FreePagePaletteList());
  TRACE_CALL(FreeModelArea());
  TRACE_CALL(FreeMapCellTables());
  TRACE_CALL(FreeRegionBuffer());
  TRACE_CALL(FreeRoadMaps());
  if (ReplayMode != REPLAY_NONE || TrainingRun) TRACE_CALL(FinishReplay());
  if (CDMusicEnabled) {
    TRACE_CALL(StopCDAudio());
    TRACE_CALL(CloseCDAudio());
  }
  TRACE_CALL(FreeDamageTexturePage());
  FreeLevelBuffers();
  TRACE_CALL(FreeLampData());
  TRACE_CALL(FreeMotionCapture());
  TRACE_CALL(FreeEventScripts());
  TRACE_CALL(FreeDirector());
  TRACE_CALL(FreeGameSounds());
  TRACE_CALL(FreeMirrorCellSpans());

  if (MissionObjective == MISSION_PASSED && (MissionPassFilm != -1 || MissionPassMessage != -1))
    TRACE_CALL(PlayFmv(MainWindow, MissionPassFilm, MissionPassMessage));
  // Played once: a second game end of the same mission plays nothing.
  MissionPassFilm = -1;
  MissionPassMessage = -1;

  TRACE_CALL(FreeMission());
  // A force-feedback jolt still playing stops.
  SteeringFeedback = 0;
  TRACE_CALL(UpdateForceFeedback());
}

// --- wheel models -----------------------------------------------------------------------------------

struct WheelModelEntry {
  const char* name;
  Model** model;
  const char* missing;  // the level-data box's text when the level has none
  bool turnsHub;        // a wheel: the car drawing turns its hub square
};

void FindWheelModels() {
  static const WheelModelEntry WHEELS[] = {
      {"HUBCAP", &HubcapModel, "Could not find hubcap model.\nThis is NOT a code bug.  Change name in LEV file.", false},
      {"CLEANWHEEL", &CleanWheelModel,
       "Could not find clean wheel model.\nThis is NOT a code bug.  Change name in LEV file.", true},
      {"FASTWHEEL", &FastWheelModel,
       "Could not find fast wheel model.\nThis is NOT a code bug.  Change name in LEV file.", true},
      {"DAMWHEEL", &DamagedWheelModel,
       "Could not find damaged wheel model.\nThis is NOT a code bug.  Change name in LEV file.", true},
  };
  // The load goes on after each box: the car drawing copes with a missing wheel,
  // and draws one without its hub square (vertices 8..15) as it stands.
  for (const WheelModelEntry& wheel : WHEELS) {
    *wheel.model = TRACE_RESULT(FindModel(wheel.name));
    if (*wheel.model == nullptr) {
      TRACE_CALL(ShowMessageBox(MainWindow, wheel.missing, "ERROR IN _LEVEL_ DATA", MB_OK));
    } else if (wheel.turnsHub && (*wheel.model)->vertexCount < WHEEL_MIN_VERTICES) {
      char text[128];
      std::snprintf(text, sizeof text, "Wheel model %s has %u vertices, fewer than %d.\n Change it in LEV file.",
                    wheel.name, static_cast<unsigned>((*wheel.model)->vertexCount), WHEEL_MIN_VERTICES);
      TRACE_CALL(ShowMessageBox(MainWindow, text, "ERROR IN _LEVEL_ DATA", MB_OK));
    }
  }
}
