#include "shell/gameloop.h"

#include <cstdio>

#include "camera/camera.h"
#include "camera/director.h"
#include "camera/flyby.h"
#include "camera/replays.h"
#include "car/cardraw.h"
#include "car/carmodels.h"
#include "car/cars.h"
#include "car/collide.h"
#include "car/controls.h"
#include "car/physics.h"
#include "car/skids.h"
#include "core/calltrace.h"
#include "core/debuglog.h"
#include "core/fastmaths.h"
#include "core/random.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "hud/hud.h"
#include "hud/pause.h"
#include "hud/radar.h"
#include "mission/cutscene.h"
#include "mission/events.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "mission/racemarkers.h"
#include "mission/setpieces.h"
#include "mission/trail.h"
#include "platform/timers/clock.h"
#include "shell/debugconsole.h"
#include "shell/draw2d.h"
#include "shell/entry.h"
#include "shell/gameloop_testing.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "shell/ticktrace.h"
#include "sound/cdaudio.h"
#include "sound/gamesound.h"
#include "sound/sound.h"
#include "traffic/chairs.h"
#include "traffic/pedestrians.h"
#include "traffic/police.h"
#include "traffic/traffic.h"
#include "world/daynight.h"
#include "world/effects.h"
#include "world/lamps.h"
#include "world/map.h"
#include "world/mirror.h"
#include "world/modeleffects.h"
#include "world/roadmap.h"
#include "world/sky.h"
#include "world/smash.h"
#include "world/weather.h"

int32_t GameRunning = 0;
int32_t GameExitAction = 0;
int32_t GameTicks = 0;
int32_t RenderedFrames = 0;
int32_t WarmUpPass = 0;
uint32_t TickBaseTime = 0;
int32_t ElapsedTicks = 0;
int32_t SinkCountdown = 0;

static int32_t g_last_cd_track = 0;  // the music track the loop last started

// A chase being recorded or played back holds the game's random numbers at the
// tick count, so that the chase and its playback see the same numbers at the
// same ticks.
static int32_t HoldRandomForChase(int32_t* tick) {
  if (ChaseRecording == 0 && ChasePlayback == 0) return 0;
  *tick = GameTicks;
  return 1;
}
[[maybe_unused]] static const bool RandomHoldInstalled = (GameRandomHold = HoldRandomForChase, true);

uint32_t (*GameClock)() = timeGetTime;
void (*GameSleep)(uint32_t ms) = SleepMs;
void (*GameTickFunction)() = UpdateGameTick;

// The settings loader already keeps the frame-lock divisor in range, but other
// code may set it later (the option pages); a value the wait could never reach
// (or a zero) would hang or spin the loop, so the wait keeps to the range itself.
static constexpr int32_t MIN_FRAME_LOCK_DIVISOR = 1;
static constexpr int32_t MAX_FRAME_LOCK_DIVISOR = 10;

// --- the pass ------------------------------------------------------------------

static void RunOneTick() {
  TRACE_CALL(ResetEffectSpriteLists());
  if (CallTraceEnabled) TraceCall("UpdateGameTick");
  const int32_t ticks_before = GameTicks;
  GameTickFunction();
  // A paused tick, or one of a fly-by, plays nothing: it has no trace line.
  if (GameTicks != ticks_before) WriteTickTrace();
}

// The first pass of a game runs two tick-and-frame pairs, so that the world is
// filled before the player sees it, with the game unpaused for the moment.
static void RunWarmUp() {
  int32_t kept_paused = GamePaused;
  WarmUpPass = 1;
  TRACE_CALL(SetInCarCamera(0));
  TRACE_CALL(RequestPause(0));
  TRACE_CALL(UpdatePause());
  for (int32_t pair = 1; pair <= 2; pair++) {
    RunOneTick();
    TRACE_CALL(RenderGameFrame());
    GameTicks = pair;
    RenderedFrames = pair;
  }
  GamePaused = kept_paused;
  WarmUpPass = 0;
}

void RunGameFrame() {
  TRACE_CALL(UpdatePause());
  if (GameTicks == 0) {
    RunWarmUp();
    return;
  }
  if (!WindowActive && !GamePaused) TRACE_CALL(RequestPause(1));
  TRACE_CALL(UpdatePause());

  RunOneTick();
  if (!GameRunning) return;
  int32_t n = TRACE_RESULT(WaitForGameTicks(0));
  if (DirectorMode == DIRECTOR_MODE_PLAY_TO_CAMERA) n *= 5;
  while (n > 1) {
    if (!GameRunning) return;
    RunOneTick();
    if (!GameRunning) return;
    n--;
  }

  if (CDMusicEnabled && !GamePaused && !CDPlaying) {
    g_last_cd_track = CityIndex + 4;
    TRACE_CALL(InitCDAudio());
    TRACE_CALL(PlayCDTrack(g_last_cd_track));
  }
  TRACE_CALL(SilenceChannelsWhenSoundOff());
  if (WindowActive) {
    TRACE_CALL(RenderGameFrame());
    RenderedFrames++;
  }
  if (FlyByDone) FlyByActive = 0;
}

// --- the frame timer -------------------------------------------------------------

int32_t WaitForGameTicks(int32_t) {
  DispatchPendingMessages();
  if (!FrameLockAuto && !FrameLockEnabled) {
    ElapsedTicks += 1;
    return 1;
  }
  uint32_t wanted = 1;
  if (!FrameLockAuto) {
    int32_t divisor = FrameLockDivisor;
    if (divisor < MIN_FRAME_LOCK_DIVISOR) divisor = MIN_FRAME_LOCK_DIVISOR;
    if (divisor > MAX_FRAME_LOCK_DIVISOR) divisor = MAX_FRAME_LOCK_DIVISOR;
    wanted = static_cast<uint32_t>(divisor);
  }
  // The clock is a wrapping 32-bit millisecond count: all of this is unsigned.
  uint32_t now = GameClock();
  uint32_t passed = now - TickBaseTime;
  while (passed / GAME_TICK_MS < wanted) {
    GameSleep(wanted * GAME_TICK_MS - passed);
    now = GameClock();
    passed = now - TickBaseTime;
  }
  uint32_t n = passed / GAME_TICK_MS;
  // Keep the part of a tick that has already passed.
  TickBaseTime = now - (passed - GAME_TICK_MS * n);
  // Time beyond ten ticks is dropped and never made up.
  if (n > static_cast<uint32_t>(MAX_TICKS_PER_PASS)) n = MAX_TICKS_PER_PASS;
  ElapsedTicks += static_cast<int32_t>(n);
  return static_cast<int32_t>(n);
}

// --- the logic tick ------------------------------------------------------------------

// The tick of a paused game: the camera, the map and the pause menu only.
static void UpdatePausedTick() {
  CurrentCellSpans = FrustumSpans;
  TRACE_CALL(UpdateCamera(0));
  TRACE_CALL(BuildViewPlanes());
  TRACE_CALL(DrawMap(0));
  TRACE_CALL(UpdateMapPulse());
  TRACE_CALL(HandlePauseMenuInput());
  TRACE_CALL(UpdateSound());
}

// Brakes the player's car to rest while the controls are taken away or a chase
// has ended.
static void HoldPlayerControls() {
  ControlBits = CONTROL_HANDBRAKE;
  int32_t speed = Cars[0].forwardSpeed;
  if (speed > 0) ControlBits |= CONTROL_BRAKE;
  else if (speed < 0) ControlBits |= CONTROL_ACCELERATE;
}

static void UpdateMissionEndDelay() {
  if (MissionEndDelay <= 0) return;
  MissionEndDelay--;
  if (MissionEndDelay != 0) return;
  // The car-park test waits for the instructor to finish speaking.
  int32_t busy = InterviewFlag ? TRACE_RESULT(IsSpeechBusy()) : 0;
  if (busy) MissionEndDelay = 50;
  else TRACE_CALL(RequestPause(1));
}

// A sunk car: the camera circles it, then the mission fails with the
// end-of-mission page.
static void UpdateSinkCountdown() {
  if (!CarSinking || MissionObjective == MISSION_FAILED) return;
  SinkCountdown--;
  ChaseCameraAngle = (ChaseCameraAngle - 22) & 4095;
  CameraMode = CAMERA_CHASE;
  if (SinkCountdown < 0) {
    ExitCode = 100;
    MissionObjective = MISSION_FAILED;
    MissionFailReason = MISSION_FAIL_SUNK;
    TRACE_CALL(RequestPause(1));
  }
}

// The tick of play. The Held steps stand still during a fly-by, except in the
// warm-up, which fills the world before the first frame.
static void UpdatePlayTick() {
  const bool held = !FlyByActive || WarmUpPass;

  if (!PlayerControlsHeld && !(ReplayMode == REPLAY_PLAYBACK && !TrainingRun))
    TRACE_CALL(ReadControlBits(&ControlBits));
  if (PlayerControlsHeld || ChaseLeaderStreamEnded || ChaseLeaderLost || ChaseLeaderCaught)
    HoldPlayerControls();
  CurrentCellSpans = FrustumSpans;
  ActiveCarCount = 0;
  UpdateMissionEndDelay();
  TRACE_CALL(ProcessCutScene(0));
  if (FlyByActive) TRACE_CALL(UpdateFlyBy());
  else TRACE_CALL(UpdateCamera(0));
  TRACE_CALL(BuildViewPlanes());
  if (CreditsRollActive) TRACE_CALL(AdvanceCreditsRoll());
  TRACE_CALL(DrawMap(0));
  if (DawnActive) TRACE_CALL(UpdateDawnLighting());
  if (DuskActive) TRACE_CALL(UpdateDuskLighting());
  TRACE_CALL(SpawnAmbientLitter());
  if (held) TRACE_CALL(UpdateEventScripts());
  TRACE_CALL(UpdateSmashedObjects());
  if (HelicopterActive) TRACE_CALL(ProcessHelicopter(0));
  if (BombBoxActive) TRACE_CALL(UpdateBombBox());
  if (held) {
    TRACE_CALL(UpdateChairs());
    TRACE_CALL(UpdatePedestrians());
    TRACE_CALL(ScarePedsNearPursuers());
  }
  if (SnowActive) {
    TRACE_CALL(SpawnSnow());
    TRACE_CALL(UpdateSnow());
  }
  WaterWavePhase = (WaterWavePhase + 60) & 4095;
  UpdateSinkCountdown();
  if (held) {
    TRACE_CALL(UpdateReplay());
    if (TrainingRun) {
      TRACE_CALL(CollideCarsWithScenery());
    } else {
      TRACE_CALL(UpdateTraffic());
      TRACE_CALL(CollideCarsWithScenery());
      TRACE_CALL(UpdatePolice());
      TRACE_CALL(CheckPlayerFelonies(Felonies));
      TRACE_CALL(UpdateTrafficLights());
    }
  }
  TRACE_CALL(UpdatePlayerTyreEffects(0));
  if (ChaseRecording || ChasePlayback) TRACE_CALL(UpdateLeaderCarSkids(65));
  // A tick without the physics step sends no force-feedback jolt.
  if (held) TRACE_CALL(StepCarPhysics());
  else SteeringFeedback = 0;
  // The sinking test changes the player's car: the tick runs it, right after
  // the physics, and never a frame.
  if (held) TRACE_CALL(CheckPlayerCarSinking());
  TRACE_CALL(CheckPlayerCarOverturned());
  TRACE_CALL(ProcessDentQueue());
  TRACE_CALL(UpdatePlayerDamageTotal());
  TRACE_CALL(CyclePaletteColours());
  if (RainActive) {
    TRACE_CALL(SpawnRain());
    TRACE_CALL(UpdateRain());
  }
  TRACE_CALL(UpdateWorldEffects());
  if (held) TRACE_CALL(UpdateMission());
  TRACE_CALL(CheckTrailCones(TrailConeList));
  TRACE_CALL(UpdateMapPulse());
  TRACE_CALL(AnimateInterviewTicks());
  if (!FlyByActive) GameTicks++;
  TRACE_CALL(UpdateGameSounds());
  TRACE_CALL(UpdateSound());
}

void UpdateGameTick() {
  // Every float-to-integer conversion of the tick relies on the truncating mode.
  TRACE_CALL(ReloadFpuTruncateMode());
  TRACE_CALL(PollInput());
  if (!FlyByActive) {
    if (GameTicks >= 2) TRACE_CALL(HandleGameKeys());
    TRACE_CALL(HandleDirector());
  }
  if (GamePaused) UpdatePausedTick();
  else UpdatePlayTick();
  TRACE_CALL(UpdatePause());
}

// --- the render frame -------------------------------------------------------------------

static void SetFrameFog(int32_t mode) {
  if (FogEnabled) TRACE_CALL(GlideTable.grFogMode(mode));
}

static void PrintDebugLines() {
  char line[160];
  SetDebugTextCursor(0, 0);
  PrintDebugText("\n\n\n");
  std::snprintf(line, sizeof line, "Felony rating: %d (%d active cops %d sugg. %d max. )\n",
                FelonyRating, PursuerCount, WantedCopCount, MaxCops);
  PrintDebugText(line);
  if (LastFelonyKind != -1) {
    // The kind comes from the felony code; an unknown one prints no name.
    const char* name = GetFelonyName(LastFelonyKind);
    if (name != nullptr) {
      if (LastFelonyKind == 2)
        std::snprintf(line, sizeof line, "Last observed felony: %s (%d)\n", name, Cars[0].forwardSpeed);
      else
        std::snprintf(line, sizeof line, "Last observed felony: %s\n", name);
      PrintDebugText(line);
    }
  }
  if (CruiseSpeed) PrintDebugText("\nCruise control active.\n");
}

static void DrawScene() {
  TRACE_CALL(ClearPointLights());
  if (RainActive) WetRoadLightCount = 0;
  if (!FlyByActive) TRACE_CALL(UpdateCamera(1));
  TRACE_CALL(BuildViewPlanes());
  if (NightActive) TRACE_CALL(AddFrameDynamicLights());
  if (ExplosionActive) TRACE_CALL(UpdateExplosionLight());
  if (LampLightsEnabled == 1) TRACE_CALL(AddStreetLampLights());

  TRACE_CALL(DrawTargetMarkers());
  TRACE_CALL(DrawMap(1));
  TRACE_CALL(DrawEventHook());
  TRACE_CALL(DrawSmashedObjects(0));

  TRACE_CALL(ResetShineTriangles());
  TRACE_CALL(DrawCar(PlayerCarIndex, -1));
  if (BombBoxActive) TRACE_CALL(DrawBombBox());
  // Skid marks are drawn without fog.
  SetFrameFog(GR_FOG_DISABLE);
  TRACE_CALL(DrawPlayerSkidMarks());
  if (ChaseRecording || ChasePlayback) TRACE_CALL(DrawLeaderSkidMarks());
  SetFrameFog(GR_FOG_WITH_TABLE);

  TRACE_CALL(DrawTrafficCars());
  TRACE_CALL(DrawShineTriangles());
  TRACE_CALL(ProcessCutScene(1));
  TRACE_CALL(DrawEventModels());
  if (!ExplosionActive) {
    TRACE_CALL(DrawPedestrians());
    TRACE_CALL(DrawPedestrianShadows());
  }
  TRACE_CALL(DrawTargetLightPools());
  // Under fog, water is drawn opaque.
  if (FogEnabled) {
    int32_t kept_water = WaterEnabled;
    WaterEnabled = 0;
    TRACE_CALL(DrawWaterMapObjects());
    WaterEnabled = kept_water;
  } else {
    TRACE_CALL(DrawWaterMapObjects());
  }
  TRACE_CALL(DrawSky());
  TRACE_CALL(DrawSmashedObjects(1));

  SetFrameFog(GR_FOG_DISABLE);
  if (SnowActive) TRACE_CALL(DrawSnow());
  if (RainActive) TRACE_CALL(DrawRain());
  SetFrameFog(GR_FOG_WITH_TABLE);

  if (HelicopterActive) TRACE_CALL(ProcessHelicopter(1));
  TRACE_CALL(DrawWorldEffects());
  TRACE_CALL(DrawHeadlightPools());
  if (RainActive) TRACE_CALL(DrawWetRoadLights());
  if (ExplosionActive) TRACE_CALL(DrawExplosion());
  TRACE_CALL(DrawBlendedMapObjects());
  TRACE_CALL(DrawTrailCones(TrailConeList));
  if (MissionLoaded) {
    TRACE_CALL(DrawCheckpointMarker(MissionState.raceState));
    TRACE_CALL(DrawCountdownModel());
  }
  if (!FogEnabled) TRACE_CALL(DrawSunAndLensFlare());
  if (!FlyByActive || WarmUpPass) TRACE_CALL(DrawMissionTexts());
  if (MirrorEnabled) TRACE_CALL(DrawRearViewMirror());
  if (MissionLoaded) TRACE_CALL(DrawRaceMessages(MissionState.raceState));

  if (DirectorMode == DIRECTOR_MODE_GAME) TRACE_CALL(DrawHudTimers());
  TRACE_CALL(DrawInterview());
  if (!FlyByActive) TRACE_CALL(DrawHud());
  if (ReplayMode != REPLAY_NONE) TRACE_CALL(DrawReplayIndicator());
  TRACE_CALL(DrawDirector());
}

// A frame shapes its own view from the camera's state (the render pass of
// UpdateCamera, the mirror's), but never feeds the tick: the state and the
// view the tick left are kept here and put back, with their view planes, when
// the frame ends.
void RenderGameFrame() {
  TRACE_CALL(KeepCameraForFrame());
  uint8_t kept_fog = FogEnabled;
  if (!FogOptionEnabled) FogEnabled = 0;
  CurrentCellSpans = FrustumSpans;
  TRACE_CALL(Begin3DFrame());

  if (!FullscreenMapShown) DrawScene();
  if (GamePaused) TRACE_CALL(DrawPauseMenu());
  if (!FullscreenMapShown) {
    if (CreditsRollActive) TRACE_CALL(DrawCreditsRoll());
    if (!DebugTextOff) PrintDebugLines();
    if (!FlyByActive) {
      TRACE_CALL(PrintClock());
      TRACE_CALL(PrintGameFps());
    }
    TRACE_CALL(DrawDebugTextList());
    TRACE_CALL(AssignLampFlareSlots());
  }
  // During a fly-by the letterbox draws its bars and ends the frame itself.
  if (FlyByActive) TRACE_CALL(DrawLetterbox());
  else TRACE_CALL(End3DFrame());
  FogEnabled = kept_fog;
  TRACE_CALL(RestoreCameraAfterFrame());
}

// --- the game keys ------------------------------------------------------------------------

static constexpr float DRAW_DISTANCE_STEP = 3000.0f;
static constexpr float MIN_DRAW_DISTANCE = 15000.0f;
static constexpr float MAX_DRAW_DISTANCE = 45000.0f;
static constexpr float MAX_MIRROR_DRAW_DISTANCE = 42000.0f;

static bool BindingHeld(int binding) { return KeyState[KeyBindings[binding]] != 0; }

// The draw-distance keys act on every tick while held, each within its limit,
// and make the detail setting custom.
static void StepDistance(int binding, float* distance, float step, bool may_step, void (*rebuild)()) {
  if (!BindingHeld(binding) || !may_step) return;
  *distance += step;
  rebuild();
  DetailPreset = DETAIL_PRESET_CUSTOM;
}

static void RebuildViewCells() { TRACE_CALL(BuildViewCellSpans()); }
static void RebuildMirrorCells() { TRACE_CALL(BuildMirrorCellSpans(MirrorDrawDistance)); }

static void HandleDrawDistanceKeys() {
  StepDistance(BIND_DRAW_NEARER, &DrawDistance, -DRAW_DISTANCE_STEP, DrawDistance > MIN_DRAW_DISTANCE,
               RebuildViewCells);
  StepDistance(BIND_DRAW_FURTHER, &DrawDistance, DRAW_DISTANCE_STEP, DrawDistance < MAX_DRAW_DISTANCE,
               RebuildViewCells);
  StepDistance(BIND_MIRROR_NEARER, &MirrorDrawDistance, -DRAW_DISTANCE_STEP,
               MirrorDrawDistance > MIN_DRAW_DISTANCE, RebuildMirrorCells);
  StepDistance(BIND_MIRROR_FURTHER, &MirrorDrawDistance, DRAW_DISTANCE_STEP,
               MirrorDrawDistance < MAX_MIRROR_DRAW_DISTANCE, RebuildMirrorCells);
}

void HandleGameKeys() {
  if (KeyState[DIK_MINUS]) TRACE_CALL(ShrinkViewport());
  if (KeyState[DIK_EQUALS]) TRACE_CALL(EnlargeViewport());
  if (IsKeyJustPressed(DIK_F12)) TRACE_CALL(SaveScreenshot());
  if (GamePaused) return;
  if (IsKeyJustPressed(DIK_ESCAPE) && DirectorMode == DIRECTOR_MODE_GAME) TRACE_CALL(RequestPause(1));
  TRACE_CALL(HandleCameraKeys());
  HandleDrawDistanceKeys();
}

static constexpr int32_t LOOK_QUARTER_TURN = 1024 * 65536;
static constexpr int32_t LOOK_HALF_TURN = 2048 * 65536;

void HandleCameraKeys() {
  if (DirectorMode != DIRECTOR_MODE_GAME) return;
  if (IsKeyJustPressed(KeyBindings[BIND_NEXT_CAMERA])) {
    switch (CameraMode) {
      case CAMERA_CHASE: CameraMode = CAMERA_IN_CAR; break;
      case CAMERA_IN_CAR: CameraMode = CAMERA_CAR_FRONT; break;
      default: CameraMode = CAMERA_CHASE; break;
    }
    if (CameraMode == CAMERA_CHASE) {
      CameraGoal[1] = -256.0f;  // 256 units above the car
      ChaseCameraDistance = 1280.0f;
      ChaseCameraAngle = 2048;  // behind the car
    } else {
      InCarCameraCar = 0;
    }
  }
  // Looking back keeps the side of the last turn.
  if (BindingHeld(BIND_LOOK_LEFT)) CameraLookTarget = LOOK_QUARTER_TURN;
  else if (BindingHeld(BIND_LOOK_RIGHT)) CameraLookTarget = -LOOK_QUARTER_TURN;
  else if (BindingHeld(BIND_LOOK_BACK)) CameraLookTarget = CameraLookTarget > 0 ? LOOK_HALF_TURN : -LOOK_HALF_TURN;
  else CameraLookTarget = 0;

  if (IsKeyJustPressed(KeyBindings[BIND_TRIPOD_CAMERA])) {
    TripodPosition[0] = CameraPosition.x;
    TripodPosition[1] = CameraPosition.y;
    TripodPosition[2] = CameraPosition.z;
    TripodPosition[3] = CameraPosition.fourth;
    if (CameraMode == CAMERA_WATCH_CAR) {
      TripodZoom = TripodZoom ? 0 : 1;
    } else {
      CameraMode = CAMERA_WATCH_CAR;
      TripodZoom = 0;
    }
  }
}

// --- the frame counter ---------------------------------------------------------------------

static int32_t g_fps_frames = 0;
static uint32_t g_fps_since = 0;
static int32_t g_fps_shown = 0;

void ResetGameFpsCounter() {
  g_fps_frames = 0;
  g_fps_since = GameClock();
  g_fps_shown = 0;
}

void PrintGameFps() {
  if (DebugTextOff) return;
  g_fps_frames++;
  uint32_t now = GameClock();
  uint32_t elapsed = now - g_fps_since;
  if (elapsed > 1000) {
    g_fps_shown = static_cast<int32_t>(static_cast<uint32_t>(g_fps_frames) * 1000u / elapsed);
    g_fps_frames = 0;
    g_fps_since = now;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%dfps", g_fps_shown);
  SetDebugTextCursor(0, Screen3DHeight / 8 - 1);
  PrintDebugText(text);
}

// --- the refresh-rate line and the spare countdown ----------------------------------------------
// Nothing in the game reads them; game start resets their state, so they stay with it.

static constexpr int32_t DISPLAY_REFRESH_VALUE = 50;
static int32_t g_refresh_last_elapsed = 0;
static int32_t g_refresh_last_ticks = 0;

void ResetRefreshRateCounters() {
  g_refresh_last_elapsed = 0;
  g_refresh_last_ticks = 0;
}

void PrintRefreshRateLine() {
  int32_t elapsed = ElapsedTicks - g_refresh_last_elapsed;
  if (elapsed < 15) return;
  int32_t played = GameTicks - g_refresh_last_ticks;
  int32_t rate = played * DISPLAY_REFRESH_VALUE / elapsed;
  g_refresh_last_elapsed = ElapsedTicks;
  g_refresh_last_ticks = GameTicks;
  char text[48];
  std::snprintf(text, sizeof text, "%d Hz, %d FPS.", DISPLAY_REFRESH_VALUE, rate);
  PrintDebugText(text);
  PrintDebugNewLine();
}

static int32_t g_spare_countdown = 0;

int32_t TakeSpareCountdown() {
  if (g_spare_countdown <= 0) return 0;
  g_spare_countdown--;
  return 1;
}

void SetSpareCountdown(int32_t ticks) { g_spare_countdown = ticks; }
