#include "mission/cutscene.h"

// not built yet
int32_t CutSceneActive = 0;
int32_t CutSceneRequested = 0;
int32_t CutSceneEndCountdown = 0;
int32_t CutSceneStartHeight = -1024;
int32_t CutSceneDropHeight = 824;

// not built yet
void ProcessCutScene(int32_t) {}

// not built yet
void UpdateCutSceneCamera() {}
