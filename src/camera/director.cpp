#include "camera/director.h"

#include "core/debuglog.h"
#include "platform/files/paths.h"

// not built yet
int32_t DirectorMode = DIRECTOR_MODE_GAME;
int32_t DirectorState[DIRECTOR_STATE_WORDS] = {};

// not built yet
void SetDirectorMode(int32_t mode, int32_t, int32_t) {
  if (mode < 0 || mode > 15) {
    WriteDebugLogF("SetDirectorMode: mode %d refused", mode);
    return;
  }
  DirectorMode = mode;
}

// not built yet
void HandleDirector() {}

// not built yet
void DrawDirector() {}

// not built yet
void ResetDirector() {}

// not built yet
void FreeDirector() {
  FreeDirectorCameras();
  FreeWaypoints();
}

// not built yet
void FreeDirectorCameras() {}

// not built yet
void FreeWaypoints() {}

// The waypoint-recorded state comes with the director; the scratch file goes now.
// not built yet
void DeleteWaypointFile() { DeleteGameFile("Scripts\\Waypoint.tmp"); }

// not built yet
void LoadDirectorIcons() {}
