// Motion-capture cut scenes.
#pragma once

#include <cstdint>

extern int32_t CutSceneActive;        // a cut scene runs
extern int32_t CutSceneRequested;     // the script asked for a cut scene
extern int32_t CutSceneEndCountdown;  // ticks until the running cut scene ends

// 0 in the tick (starts and moves the figures), 1 in the frame (draws them).
void ProcessCutScene(int32_t pass);
