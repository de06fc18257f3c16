// Pedestrians and their motion-capture clips.
#pragma once

// Level start: resets the pedestrian records for the pedestrian-count setting.
void InitPedestrians();
// Per tick: spawns and moves pedestrians.
void UpdatePedestrians();
// Per frame: the active pedestrians.
void DrawPedestrians();
// Level start: pedestrian models and clips; game end frees the clips.
void InitMotionCapture();
void FreeMotionCapture();
