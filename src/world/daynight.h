// Day and night, sky fades, lightning and the message models.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

extern int32_t NightActive;      // night lighting
extern int32_t DarkNightActive;  // black fog at night
extern int32_t DawnActive;       // the dawn sequence runs
extern int32_t DuskActive;       // the dusk sequence runs
extern int32_t LightningActive;
extern int32_t PlayerLightsOn;   // the player's car shows its headlights and tail lights
extern int32_t NightLevel;       // 0..255 darkness: 0 by day, 128 at night
// The sky models' colours at the start of dawn and dusk, and at night (r, g, b).
extern uint8_t DawnSkyColour[3];
extern uint8_t DuskSkyColour[3];
extern uint8_t NightSkyColour[3];

// A light for the model renderer: its direction and ambient term.
struct LightSet {
  FloatVector direction;  // as LightVector, the fourth value kept
  float ambient;
};
// The level's light (from the map header) and its night copy: the same
// direction, the ambient x (0.2 + 2 x NightBrightness / 45).
extern LightSet DayLightSet;
extern LightSet NightLightSet;
// Acting steps of the dawn or dusk sequence (stage = counter / 30).
extern int32_t DawnDuskCounter;

// AmbientLight + max(0, +-component of LightVector), each at most 1.0.
extern float AxisIntensityPosX, AxisIntensityNegX;
extern float AxisIntensityPosY, AxisIntensityNegY;
extern float AxisIntensityPosZ, AxisIntensityNegZ;

// Per tick while DawnActive (every 8th tick) or DuskActive (every 4th): one step.
void UpdateDawnLighting();
void UpdateDuskLighting();
// Level start: night level and the lightning countdown.
void InitSkyLighting();
// Level start: lights-on flag, sky colours, light levels, weather textures.
void ResetEnvironmentLighting();
// Fills the six axis intensities from LightVector and AmbientLight.
void ComputeAxisLighting();
// Per frame while NightActive: lightning, headlights, sirens, then the queued
// world lights.
void AddFrameDynamicLights();
// Per frame: the current start-countdown word model.
void DrawCountdownModel();
