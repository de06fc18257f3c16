#include "shell/gamestart.h"

#include "frontend/config.h"
#include "shell/calltrace.h"
#include "shell/gameloop.h"
#include "shell/input.h"
#include "shell/langtext.h"
#include "sound/cdaudio.h"
#include "sound/sound.h"
#include "traffic/chairs.h"

int32_t MissionNumber = 0;
int32_t CityIndex = 0;
int32_t LastGameExitAction = 0;
int32_t DemoPlaying = 0;
int32_t TrainingRun = 0;
int32_t LevelLoading = 0;
int32_t RoadWetness = 0;
Model* HubcapModel = nullptr;
Model* CleanWheelModel = nullptr;
Model* FastWheelModel = nullptr;
Model* DamagedWheelModel = nullptr;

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
}

// Until game start is built, a game is its settings and the loop's counters:
// the settings are read again before every game, as game start does, so that
// saved settings apply to play.
// not built yet
int32_t StartGame() {
  LevelLoading = 1;
  ResetGameFpsCounter();
  GameTicks = 0;
  RenderedFrames = 0;
  TRACE_CALL(LoadConfig());
  ControlBits = CONTROL_HANDBRAKE;
  SinkCountdown = SINK_COUNTDOWN_TICKS;
  SetSpareCountdown(0);
  ResetRefreshRateCounters();
  ElapsedTicks = 0;
  GameTicks = 0;
  // The time the load took must not turn into catch-up ticks.
  TRACE_CALL(WaitForGameTicks(0));
  LevelLoading = 0;
  return 1;
}

// not built yet
void EndGame() {}

// not built yet
int32_t LoadMotelLevel() { return 0; }

// not built yet
void FindWheelModels() {}
