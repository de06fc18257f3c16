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
