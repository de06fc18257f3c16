// Motion-capture cut scenes.
#pragma once

#include <cstdint>

extern int32_t CutSceneActive;  // a cut scene runs

// 0 in the tick (starts and moves the figures), 1 in the frame (draws them).
void ProcessCutScene(int32_t pass);
