#include "camera/flyby.h"

#include "engine/screen3d.h"

// not built yet
int32_t FlyByActive = 0;
int32_t FlyByDone = 0;

// not built yet
void StartMissionFlyBy() { FlyByActive = 0; }

// not built yet
void UpdateFlyBy() {}

// The letterbox ends the frame itself.
// not built yet
void DrawLetterbox() { End3DFrame(); }
