#include "camera/replays.h"

// not built yet
uint8_t ReplayMode = REPLAY_NONE;
int32_t ChaseRecording = 0;
int32_t ChasePlayback = 0;
int32_t ChaseLeaderStreamEnded = 0;

// not built yet
void InitReplays() {}

// not built yet
int32_t LoadReplay(const char*) { return 0; }

// not built yet
void LoadReplayPads() {}

// not built yet
void LoadChaseReplay() {}

// not built yet
void StartReplayRecording() {}

// not built yet
void UpdateReplay() {}

// not built yet
void FinishReplay() {}

// not built yet
void DrawReplayIndicator() {}

// not built yet
void SetChaseFileNames(int32_t) {}
