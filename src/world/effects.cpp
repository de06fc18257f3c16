#include "world/effects.h"

// not built yet
void InitWorldEffects() {}

// not built yet
void UpdateWorldEffects() {}

// not built yet
void DrawWorldEffects() {}

// not built yet
void ResetEffectSpriteLists() {}

// not built yet
void SpawnAmbientLitter() {}

// not built yet
void DrawHeadlightPools() {}

// not built yet
void DrawPedestrianShadows() {}

// not built yet
void DrawSunAndLensFlare() {}

// not built yet
void AssignLampFlareSlots() {}

// not built yet
void SpawnDebris(const int32_t*, const int32_t*, int32_t, int32_t, int32_t) {}

// not built yet
void SpawnSparks(const int32_t*, const int32_t*, int32_t, int32_t) {}

// not built yet
void SpawnWaterSplash(int32_t, int32_t) {}

// not built yet
void SpawnExhaustSmoke(int32_t, int32_t) {}

// not built yet
void SpawnEngineDamageSmoke(int32_t, int32_t, int32_t) {}

// not built yet
void SpawnEngineSmokePuffs(int32_t) {}

// not built yet
void KickUpLitter(const int32_t*) {}

// not built yet
void QueueHeadlightPool(int32_t) {}
