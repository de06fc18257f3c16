#include "mission/setpieces.h"

// not built yet
int32_t HelicopterActive = 0;
int32_t BombBoxActive = 0;
int32_t ExplosionActive = 0;
int32_t ExplosionAge = 0;
int32_t BombBoxExploded = 0;
float ExplosionPoint[3] = {};
int32_t ExplosionWreckFlag = 0;

// not built yet
void InitSetPieces() {}

// not built yet
void ProcessHelicopter(int32_t) {}

// not built yet
void UpdateBombBox() {}

// not built yet
void DrawBombBox() {}

// not built yet
void DrawExplosion() {}

// not built yet
void UpdateExplosionLight() {}
