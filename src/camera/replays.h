// Replay recording and playback of pad input, and the chase data.
#pragma once

#include <cstdint>

// ReplayMode values.
enum : uint8_t {
  REPLAY_NONE = 0,
  REPLAY_RECORDING = 1,
  REPLAY_PLAYBACK = 2,
  REPLAY_CHASE = 3,
};

extern uint8_t ReplayMode;
extern int32_t ChaseRecording;          // a chase leader is being recorded
extern int32_t ChasePlayback;           // a chase mission plays a recorded leader (slot 65)
extern int32_t ChaseLeaderStreamEnded;  // the leader's recorded stream has ended
extern int32_t ReplayCameraCar;         // the car slot the recording's camera follows
extern int32_t ChaseLeaderFrameCount;   // length of the recorded leader's stream in frames

// Level start: clears all replay state.
void InitReplays();
// Loads a replay's settings (user folder, else demo folder); 1 or 0.
int32_t LoadReplay(const char* name);
// Loads the user replay's pad stream for playback.
void LoadReplayPads();
// Loads the chase leader's pad stream, car record and pings.
void LoadChaseReplay();
// Allocates the record buffer and starts recording (not while a replay plays).
void StartReplayRecording();
// Per tick: records or plays back the controls, or runs the chase leader.
void UpdateReplay();
// Game end: flushes the recorder and writes the scratch replay files.
void FinishReplay();
// Per frame while a replay records or plays: the corner marker.
void DrawReplayIndicator();
// Builds the chase, camera, key-frame and start-position file paths.
void SetChaseFileNames(int32_t city);
