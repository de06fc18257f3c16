#include "camera/replays.h"

#include <cstdio>

#include "car/cars.h"
#include "car/controls.h"
#include "platform/files/paths.h"
#include "shell/input.h"

// not built yet
uint8_t ReplayMode = REPLAY_NONE;
int32_t ChaseRecording = 0;
int32_t ChasePlayback = 0;
int32_t ChaseLeaderStreamEnded = 0;
int32_t ReplayCameraCar = 0;
int32_t ChaseLeaderFrameCount = 0;

// not built yet
void InitReplays() {}

// Until replays are read, a replay "loads" when its settings file is there:
// the user's copy first, then the built-in demo's.
// not built yet
int32_t LoadReplay(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  for (const char* folder : {"ReplayData\\User\\", "ReplayData\\Demo\\"}) {
    char path[128];
    std::snprintf(path, sizeof path, "%s%.64s.CFG", folder, name);
    FILE* file = OpenGameFile(path, "rb");
    if (file == nullptr) continue;
    std::fclose(file);
    return 1;
  }
  return 0;
}

// not built yet
void LoadReplayPads() {}

// not built yet
void LoadChaseReplay() {}

// not built yet
void StartReplayRecording() {}

// Until runs are recorded, the live controls drive the player's car.
// not built yet
void UpdateReplay() {
  ApplyCarControls(0, ControlBits);
  AddCarToPhysicsList(&Cars[0], 1);
}

// not built yet
void FinishReplay() {}

// not built yet
void DrawReplayIndicator() {}

// not built yet
void SetChaseFileNames(int32_t) {}
