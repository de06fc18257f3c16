// Skid marks and car shadows.
#pragma once

// Clears both skid buffers and looks up the skid texture (level start).
void InitSkidMarks();
// Looks up the car-shadow texture (level start).
void InitCarShadow();
// The player's and the chase leader's skid-mark ring buffers (per frame).
void DrawPlayerSkidMarks();
void DrawLeaderSkidMarks();
