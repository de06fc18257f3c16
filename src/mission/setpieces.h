// The helicopter, bomb box and explosion set pieces.
#pragma once

#include <cstdint>

extern int32_t HelicopterActive;
extern int32_t BombBoxActive;
extern int32_t ExplosionActive;

// Level start: explosion, bomb-box and helicopter state.
void InitSetPieces();
// 0 in the tick (flies the helicopter), 1 in the frame (draws it).
void ProcessHelicopter(int32_t pass);
// Per tick: the bomb box in the player's car.
void UpdateBombBox();
// Per frame.
void DrawBombBox();
void DrawExplosion();
void UpdateExplosionLight();
