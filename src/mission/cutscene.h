// Motion-capture cut scenes.
#pragma once

#include <cstdint>

extern int32_t CutSceneActive;        // a cut scene runs
extern int32_t CutSceneRequested;     // the script asked for a cut scene
extern int32_t CutSceneEndCountdown;  // ticks until the running cut scene ends
extern int32_t CutSceneStartHeight;   // the camera's start height n (MCS_SETSTARTHEIGHT)
extern int32_t CutSceneDropHeight;    // its drop height, -n - 200

// 0 in the tick (starts and moves the figures), 1 in the frame (draws them).
void ProcessCutScene(int32_t pass);
// The handler of the cut-scene camera (CAMERA_CUT_SCENE), called by UpdateCamera.
void UpdateCutSceneCamera();
