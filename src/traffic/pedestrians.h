// Pedestrians and their motion-capture clips.
#pragma once

#include <cstdint>

struct CarState;

extern int32_t PedestrianGameCounter;  // the pedestrians' per-game count; cleared at game start

// Level start: resets the pedestrian records for the pedestrian-count setting.
void InitPedestrians();
// Per tick: spawns and moves pedestrians.
void UpdatePedestrians();
// Per frame: the active pedestrians.
void DrawPedestrians();
// Level start: pedestrian models and clips; game end frees the clips.
void InitMotionCapture();
void FreeMotionCapture();
// Sends the pedestrians near a car out of its way (its horn, a pursuing police car).
void ScarePedsNearCar(const CarState* car);
