// Game modes and the hand-over to play: the play sequence between the front
// end's screens, the career's start, the 3D screen's size, and the reset of
// the options a game may have changed.
#include "frontend/gamemodes.h"

#include <cstdio>

#include "camera/director.h"
#include "camera/replays.h"
#include "car/cardraw.h"
#include "car/cars.h"
#include "car/physics.h"
#include "core/calltrace.h"
#include "core/debuglog.h"
#include "engine/glide.h"
#include "engine/screen3d.h"
#include "frontend/cheats.h"
#include "frontend/config.h"
#include "frontend/frontend.h"
#include "frontend/gamemodes_testing.h"
#include "frontend/ladder.h"
#include "frontend/saves.h"
#include "hud/pause.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "shell/debugconsole.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "world/daynight.h"
#include "world/weather.h"

GameModeRecord GameModeInfo = {};
int32_t GameInProgress = 0;
int32_t ReplaySessionActive = 0;
int32_t TrainingScriptNumber = -1;

int32_t (*StartGameFunction)() = StartGame;
void (*EndGameFunction)() = EndGame;
void (*GameFrameFunction)() = RunGameFrame;
int32_t (*SaveReplaySlotFunction)(int32_t, const char*) = SaveReplaySlot;
int32_t (*LoadReplaySlotFunction)(int32_t) = LoadReplaySlot;

// --- the option words a game may change -------------------------------------------

// Every option a mission script, a game mode or a cut-scene sets is listed
// here once, with the value a game starts from: a new option joins this table
// and nothing else, so the reset cannot fall behind the options.
enum class ResetWhen { EveryGame, FreshGame };
struct MissionOption {
  int32_t* word;
  uint8_t* flag;  // the few options kept in a byte
  int32_t neutral;
  ResetWhen when;
};

static const MissionOption MISSION_OPTIONS[] = {
    {&LeadCarModel, nullptr, 0, ResetWhen::EveryGame},
    {&CarCollisionsOff, nullptr, 0, ResetWhen::EveryGame},
    {&COP_RESPAWN, nullptr, 0, ResetWhen::EveryGame},
    {&DarkNightActive, nullptr, 0, ResetWhen::EveryGame},
    {&TrainingRun, nullptr, 0, ResetWhen::EveryGame},
    {&TrainingModeNumber, nullptr, 0, ResetWhen::EveryGame},
    {&ChasePlayback, nullptr, 0, ResetWhen::EveryGame},
    {&USEBADGUYMODEL, nullptr, 0, ResetWhen::EveryGame},
    {&CHASEHQMODE, nullptr, 0, ResetWhen::EveryGame},
    {&LeaderHitCount, nullptr, 0, ResetWhen::EveryGame},
    {&PlayerDamageTotal, nullptr, 0, ResetWhen::EveryGame},
    // The last game's car may have sunk: left set, the next game would end 180 ticks in.
    {&CarSinking, nullptr, 0, ResetWhen::EveryGame},
    {&CHASEMODEHITS, nullptr, 0, ResetWhen::EveryGame},
    {&MissionEndDelay, nullptr, 0, ResetWhen::EveryGame},
    {&DawnActive, nullptr, 0, ResetWhen::EveryGame},
    {&DuskActive, nullptr, 0, ResetWhen::EveryGame},
    {&PlayerLightsOn, nullptr, 0, ResetWhen::EveryGame},
    // Also a stored setting: game start reads the settings again after the reset.
    {&LightFlaresEnabled, nullptr, 0, ResetWhen::EveryGame},
    {&USECOPMODEL, nullptr, 1, ResetWhen::EveryGame},
    {&DebugTextDrawOff, nullptr, 1, ResetWhen::EveryGame},
    // A restarted or replayed game keeps the weather and night of the run it repeats.
    {&NightActive, nullptr, 0, ResetWhen::FreshGame},
    {&RainActive, nullptr, 0, ResetWhen::FreshGame},
    {&LightningActive, nullptr, 0, ResetWhen::FreshGame},
    {nullptr, &FogEnabled, 0, ResetWhen::FreshGame},
};

void ResetMissionScriptOptions() {
  const bool fresh = LastGameExitAction == 0;
  for (const MissionOption& option : MISSION_OPTIONS) {
    if (option.when == ResetWhen::FreshGame && !fresh) continue;
    if (option.word != nullptr) *option.word = option.neutral;
    if (option.flag != nullptr) *option.flag = static_cast<uint8_t>(option.neutral);
  }
}

// --- the 3D screen ---------------------------------------------------------------------

int32_t SetDisplaySize(int32_t width, int32_t height) {
  const int32_t old_width = Screen3DWidth, old_height = Screen3DHeight;
  TRACE_CALL(Release3DHardware());
  Screen3DWidth = width;
  Screen3DHeight = height;
  if (TRACE_RESULT(Allocate3DHardware(MainWindow, FullScreen, 0))) return 1;
  WriteDebugLogF("SetDisplaySize: %d x %d did not open; back to %d x %d", width, height, old_width, old_height);
  // A failed open may have left part of the screen open.
  TRACE_CALL(Release3DHardware());
  Screen3DWidth = old_width;
  Screen3DHeight = old_height;
  if (!TRACE_RESULT(Allocate3DHardware(MainWindow, FullScreen, 0))) ExitWithError("FATAL: Can't allocate 3D hardware");
  return 1;
}

void ClearDisplayBuffers(int32_t count) {
  TRACE_CALL(GlideTable.grClipWindow(0, 0, static_cast<FxU32>(Screen3DWidth), static_cast<FxU32>(Screen3DHeight)));
  for (int32_t i = 0; i < count; i++) {
    TRACE_CALL(GlideTable.grBufferClear(0, 0, 0xffff));
    TRACE_CALL(GlideTable.grBufferSwap(0));
  }
}

// --- the play sequence ---------------------------------------------------------------------

// The cheat toggles a game may switch (the carnage game forces one); the
// sequence gives the player back the ones they chose.
struct CheatToggles {
  int32_t secretCar, doubleTorque, noFelony, noDamage, noContactDamage, overheadCamera, maxFelony;
};

static CheatToggles KeepCheatToggles() {
  return {SecretCarChoice, CheatDoubleTorque, CheatNoFelony, CheatNoDamage, CheatNoContactDamage, CheatOverheadCamera,
          CheatMaxFelony};
}

static void RestoreCheatToggles(const CheatToggles& kept) {
  SecretCarChoice = kept.secretCar;
  CheatDoubleTorque = kept.doubleTorque;
  CheatNoFelony = kept.noFelony;
  CheatNoDamage = kept.noDamage;
  CheatNoContactDamage = kept.noContactDamage;
  CheatOverheadCamera = kept.overheadCamera;
  CheatMaxFelony = kept.maxFelony;
}

static bool IsReplayExit(int32_t action) {
  return action == GAME_EXIT_REPLAY || action == GAME_EXIT_DIRECTOR_REPLAY;
}

// One game: start, the loop while it runs, end. 1 when the game started.
static int32_t PlayOneGame() {
  GameExitAction = GAME_EXIT_LEAVE;
  GameRunning = 1;
  GamePaused = 0;
  // A game that plays a replay back leaves the settings file alone, as the
  // sequence that began with a replay does: the replay brings its own.
  ReplaySessionActive = IsReplayExit(LastGameExitAction) ? 1 : 0;
  GameInProgress = 1;
  if (CallTraceEnabled) TraceCall("StartGame");
  const int32_t ready = StartGameFunction();
  // A half-loaded level is never played.
  if (!ready) GameRunning = 0;
  while (GameRunning) {
    if (Screen3DOpen) {
      if (CallTraceEnabled) TraceCall("RunGameFrame");
      GameFrameFunction();
    }
    DispatchPendingMessages();
  }
  if (CallTraceEnabled) TraceCall("EndGame");
  EndGameFunction();
  GameInProgress = 0;
  WriteDebugLogF("RunGame: game ended after %d ticks, %d frames", GameTicks, RenderedFrames);
  return ready;
}

// After a game: 1 when its exit action asks for another game of the sequence.
static int32_t SetUpNextGame() {
  const int32_t action = LastGameExitAction;
  if (action == GAME_EXIT_RESTART) {
    LastGameExitAction = 0;
    return 1;
  }
  if (IsReplayExit(action)) {
    if (CallTraceEnabled) TraceCall("SaveReplaySlot");
    if (!SaveReplaySlotFunction(SCRATCH_REPLAY_SLOT, SCRATCH_REPLAY_NAME)) {
      WriteDebugLog("ERROR: Can't save replay");
      return 0;
    }
    if (CallTraceEnabled) TraceCall("LoadReplaySlot");
    if (!LoadReplaySlotFunction(SCRATCH_REPLAY_SLOT)) {
      WriteDebugLog("ERROR: Can't load replay");
      return 0;
    }
    // The action stays: the next game plays the saved run back.
    return 1;
  }
  if (action == GAME_EXIT_TRAINING) {
    if (TrainingScriptNumber == -1) {
      WriteDebugLog("ERROR: Missing training script number");
      return 0;
    }
    LastGameExitAction = 0;
    MissionNumber = TrainingScriptNumber;
    return 1;
  }
  return 0;
}

void RunGame(int32_t replay) {
  const CheatToggles cheats = KeepCheatToggles();
  if (GameScreenWidth != Screen3DWidth || GameScreenHeight != Screen3DHeight)
    TRACE_CALL(SetDisplaySize(GameScreenWidth, GameScreenHeight));
  DispatchPendingMessages();
  LastGameExitAction = replay ? GAME_EXIT_REPLAY : 0;
  TrainingScriptNumber = -1;

  for (;;) {
    const int32_t started = PlayOneGame();
    LastGameExitAction = GameExitAction;
    // A game that could not start, or a quit, ends the sequence.
    if (!started || QuitRequested) break;
    if (!SetUpNextGame()) break;
  }

  InterviewFlag = 0;
  TrainingRun = 0;
  NightActive = 0;
  RainActive = 0;
  SnowActive = 0;
  TRACE_CALL(DeleteWaypointFile());
  RestoreCheatToggles(cheats);
  ReplaySessionActive = 0;
  // Settings changed in play are dropped unless the pause menu saved them.
  TRACE_CALL(LoadConfig());
  TRACE_CALL(SaveConfig());
}

void LaunchGame(int32_t keepMission, int32_t replay) {
  TRACE_CALL(ShutdownFrontEnd());
  if (!keepMission) MissionNumber = 0;
  TRACE_CALL(RunGame(replay));
  TRACE_CALL(InitFrontEnd());
}

// --- the career ------------------------------------------------------------------------------

static constexpr int32_t MAX_CITIES_UNLOCKED = 4;
static constexpr int32_t LADDER_CITY_COUNT = 4;

// A career save resumes at the room or mission it was made at. The position
// comes from the file: one that is not a room or mission of the ladder just
// compiled (a save of another ladder, say) starts the career from its first
// step instead of running from the middle of some other instruction.
static void ApplyCareerSave() {
  const CareerSave& save = CareerSaveBody;
  if (save.citiesUnlocked > CitiesUnlocked && save.citiesUnlocked <= MAX_CITIES_UNLOCKED)
    CitiesUnlocked = save.citiesUnlocked;
  const int32_t index = save.resumeIndex;
  const bool resumable = index >= 0 && index < LadderInstructionCount && index < LADDER_PROGRAM_SIZE &&
                         (LadderProgram[index].op == LADDER_OP_ROOM || LadderProgram[index].op == LADDER_OP_MISSION) &&
                         save.ladderCity >= 0 && save.ladderCity < LADDER_CITY_COUNT;
  if (resumable) {
    LadderCurrent = LadderProgram + index;
    LadderCity = save.ladderCity;
    LadderTriggerBits = save.ladderTriggerBits;
    CareerCarChoice = save.careerCarChoice;
  } else {
    WriteDebugLogF("LaunchCareer: the save's ladder step %d (city %d) is not a room or a mission of this ladder; the career starts anew",
                   index, save.ladderCity);
  }
  TRACE_CALL(SaveConfig());
}

void LaunchCareer(int32_t resume) {
  TRACE_CALL(ShutdownFrontEnd());
  if (TRACE_RESULT(CompileLadder())) {
    if (Screen3DWidth != GameScreenWidth || Screen3DHeight != GameScreenHeight)
      TRACE_CALL(SetDisplaySize(GameScreenWidth, GameScreenHeight));
    if (resume) ApplyCareerSave();
    TRACE_CALL(RunLadder());
    TRACE_CALL(EndLadder());
  }
  TRACE_CALL(InitFrontEnd());
}
