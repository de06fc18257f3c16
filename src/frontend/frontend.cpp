#include "frontend/frontend.h"

#include "core/calltrace.h"
#include "core/debuglog.h"
#include "engine/screen3d.h"
#include "hud/pause.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"

int32_t GameInProgress = 0;
int32_t ReplaySessionActive = 0;

// not built yet
int32_t FrontEnd2DActive = 0;
int32_t FilmPlaybackActive = 0;
int32_t MotelMode = 0;

// Until the replays, the director and training are built, a game that asks to
// restart runs again and every other exit action leaves.
// not built yet
void RunGame(int32_t replay) {
  ReplaySessionActive = replay ? 1 : 0;
  if (replay) LastGameExitAction = GAME_EXIT_REPLAY;
  for (;;) {
    GameExitAction = GAME_EXIT_LEAVE;
    GameRunning = 1;
    GamePaused = 0;
    GameInProgress = 1;
    const int32_t ready = TRACE_RESULT(StartGame());
    // A half-loaded level is never played.
    if (!ready) GameRunning = 0;
    while (GameRunning) {
      if (Screen3DOpen) RunGameFrame();
      DispatchPendingMessages();
    }
    TRACE_CALL(EndGame());
    GameInProgress = 0;
    WriteDebugLogF("RunGame: game ended after %d ticks, %d frames", GameTicks, RenderedFrames);
    if (QuitRequested || !ready || GameExitAction != GAME_EXIT_RESTART) break;
    LastGameExitAction = 0;
  }
  ReplaySessionActive = 0;
}

// Until the menus are built, the front end plays one game after another until
// the player closes the window.
// not built yet
void RunMainMenu() {
  while (!QuitRequested) {
    RunGame(0);
    DispatchPendingMessages();
  }
}

// not built yet
void ShowBitmapScreen(const char*, int32_t) {}

// not built yet
void ResetMissionScriptOptions() {}

// not built yet
void DrawMotelScene() {}
