// The helicopter, bomb box and explosion set pieces.
#pragma once

#include <cstdint>

extern int32_t HelicopterActive;
extern int32_t BombBoxActive;
extern int32_t ExplosionActive;
extern int32_t ExplosionAge;         // 0..191, + 2 a tick from the blast on
extern int32_t BombBoxExploded;      // the bomb box has gone off
extern float ExplosionPoint[3];      // where the explosion went off
extern int32_t ExplosionWreckFlag;   // set for the explosion's first tick: the cars near it are wrecked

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
