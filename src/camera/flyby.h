// Fly-by scripts and the letterbox.
#pragma once

#include <cstdint>

extern int32_t FlyByActive;  // a fly-by runs: the game stands still, the letterbox ends the frame
extern int32_t FlyByDone;    // the fly-by has ended; the loop clears FlyByActive after the frame

// Level start in director mode 0: loads the mission's fly-by script.
void StartMissionFlyBy();
// Per tick while FlyByActive: moves the fly-by camera.
void UpdateFlyBy();
// Per frame during a fly-by: the message, the bars and the end of the frame.
void DrawLetterbox();
