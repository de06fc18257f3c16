// Effect pools, the depth-sorted sprite list, litter, sun and lens flare, lamp
// glows, ground light pools and blob shadows.
#pragma once

#include <cstdint>

// Level start: sprite textures, particle pools, smashables reset.
void InitWorldEffects();
// Per tick (even ticks only): particles, litter, birds, debris, hubcap timers.
void UpdateWorldEffects();
// Per frame: litter, birds, debris, the depth-sorted sprite list.
void DrawWorldEffects();
// Empties the per-frame sprite lists; runs before every tick and every frame.
void ResetEffectSpriteLists();
// Per tick: litter near litter spots while the player drives fast.
void SpawnAmbientLitter();
// Per frame: queued headlight pools, pedestrian shadows, the sun and its flare.
void DrawHeadlightPools();
void DrawPedestrianShadows();
void DrawSunAndLensFlare();
// Per frame after drawing: gives queued lamp glows slots of the flare table.
void AssignLampFlareSlots();
// Debris particles of a kind at a point (colour flag: the car's model slot, -1 none).
void SpawnDebris(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t kind,
                 int32_t notPlayerColour);
// Sparks of a kind at a point.
void SpawnSparks(const int32_t point[3], const int32_t velocity[3], int32_t count, int32_t kind);

// The car drawing's effects (per drawn car, car slot and its forwardSpeed):
// a splash where a car sinks, at the water surface's height;
void SpawnWaterSplash(int32_t car, int32_t surfaceHeight);
// exhaust smoke; the smoke of a damaged engine (heavy 1 or 0); the flames of
// a wrecked one;
void SpawnExhaustSmoke(int32_t car, int32_t speed);
void SpawnEngineDamageSmoke(int32_t car, int32_t heavy, int32_t speed);
void SpawnEngineSmokePuffs(int32_t car);
// litter near a fast car leaps up (its worldPos, y up).
void KickUpLitter(const int32_t carWorldPos[3]);
// Adds a traffic car (slot) to the night's headlight pools of this frame,
// once per frame at most; DrawHeadlightPools draws and empties the queue.
void QueueHeadlightPool(int32_t slot);
