// Damage textures and hubcaps.
#pragma once

#include <cstdint>

constexpr int32_t HUBCAP_COUNT = 4;
// 1 while the player car's hubcap is on its wheel (hubcap i on wheel 3 - i).
extern int32_t HubcapAttached[HUBCAP_COUNT];

// Level start (from InitCarModels): the player car's damage texture page.
void InitDamageTexturePage();
// The damage textures of a car (slot) after its dents changed.
void UpdateCarDamageTextures(int32_t slot);
// Frees the player car's damage texture page.
void FreeDamageTexturePage();
// Four hubcaps attached, random spin angles.
void ResetHubcaps();

// Copies a width x height rectangle of texels from (x, y) of one 256 x 256
// page to (toX, toY) of another: 16-bit texels (512-byte rows) or 8-bit ones
// (256-byte rows). The part of either rectangle outside its page is left out.
void CopyTexelRect16(const uint8_t* from, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* to,
                     int32_t toX, int32_t toY);
void CopyTexelRect8(const uint8_t* from, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* to,
                    int32_t toX, int32_t toY);
