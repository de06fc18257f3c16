#include "frontend/frontend.h"

#include <cstdint>

#include "core/calltrace.h"
#include "core/debuglog.h"
#include "frontend/gamemodes.h"
#include "platform/env/switches.h"
#include "shell/entry.h"
#include "shell/gamestart.h"

// not built yet
int32_t FrontEnd2DActive = 0;
int32_t FilmPlaybackActive = 0;
int32_t MotelMode = 0;

// The free drive the front end plays until its menus are built: no script, the
// first city's level and car data.
static constexpr int32_t FREE_DRIVE_MISSION = 0;
// The highest mission number TAVREN_GAME takes.
static constexpr uint32_t MAX_SWITCH_MISSION = 9999;

// TAVREN_GAME=TYPE,MISSION: whole-program runs skip the menus and play that
// game once, then the program quits.
static bool ReadGameSwitch(int32_t* type, int32_t* mission) {
  uint32_t t = 0, m = 0;
  if (ReadNumberPairSwitch("TAVREN_GAME", {GAMETYPE_TRAILBLAZER, GAMETYPE_LAST}, {0, MAX_SWITCH_MISSION}, &t, &m) !=
      SWITCH_SET)
    return false;
  *type = static_cast<int32_t>(t);
  *mission = static_cast<int32_t>(m);
  return true;
}

// Until the menus are built, the front end plays a free drive after another
// until the player closes the window.
// not built yet
void RunMainMenu() {
  int32_t type = GAMETYPE_TAKE_A_RIDE, mission = FREE_DRIVE_MISSION;
  if (ReadGameSwitch(&type, &mission)) {
    WriteDebugLogF("RunMainMenu: TAVREN_GAME plays game type %d, mission %d", type, mission);
    GameModeInfo.type = type;
    MissionNumber = mission;
    TRACE_CALL(RunGame(0));
    return;
  }
  while (!QuitRequested) {
    GameModeInfo.type = GAMETYPE_TAKE_A_RIDE;
    MissionNumber = FREE_DRIVE_MISSION;
    TRACE_CALL(RunGame(0));
    DispatchPendingMessages();
  }
}

// not built yet
void InitFrontEnd() {}

// not built yet
void ShutdownFrontEnd() {}

// not built yet
void ShowBitmapScreen(const char*, int32_t) {}

// not built yet
void DrawMotelScene() {}
