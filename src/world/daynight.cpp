#include "world/daynight.h"

#include <cmath>

#include "engine/lights.h"
#include "engine/screen3d.h"

// not built yet
int32_t NightActive = 0;
int32_t DarkNightActive = 0;
int32_t DawnActive = 0;
int32_t DuskActive = 0;
int32_t LightningActive = 0;
int32_t PlayerLightsOn = 1;
int32_t NightLevel = 0;
uint8_t DawnSkyColour[3] = {50, 50, 50};
uint8_t DuskSkyColour[3] = {255, 255, 255};
uint8_t NightSkyColour[3] = {128, 128, 128};
LightSet DayLightSet = {{0.0f, 0.0f, -1.0f, 0.0f}, 0.5f};
LightSet NightLightSet = {{0.0f, 0.0f, -1.0f, 0.0f}, 0.1f};
int32_t DawnDuskCounter = 0;
float AxisIntensityPosX = 0.0f, AxisIntensityNegX = 0.0f;
float AxisIntensityPosY = 0.0f, AxisIntensityNegY = 0.0f;
float AxisIntensityPosZ = 0.0f, AxisIntensityNegZ = 0.0f;

// not built yet
void UpdateDawnLighting() {}

// not built yet
void UpdateDuskLighting() {}

// not built yet
void InitSkyLighting() {}

// not built yet
void ResetEnvironmentLighting() {}

// Per axis, the faces the light falls on get the light's share on top of the
// ambient (at most 1.0) and the faces turned away the ambient alone, as the
// general renderer lights a plane of that facing.
static void SetAxisPair(float v, float* positive, float* negative) {
  const float lit = std::fabs(v) + AmbientLight;
  const float clamped = lit < 1.0f ? lit : 1.0f;
  if (v >= 0.0f) {
    *positive = clamped;
    *negative = AmbientLight;
  } else {
    *positive = AmbientLight;
    *negative = clamped;
  }
}

void ComputeAxisLighting() {
  SetAxisPair(LightVector.x, &AxisIntensityPosX, &AxisIntensityNegX);
  SetAxisPair(LightVector.y, &AxisIntensityPosY, &AxisIntensityNegY);
  SetAxisPair(LightVector.z, &AxisIntensityPosZ, &AxisIntensityNegZ);
}

// not built yet
void AddFrameDynamicLights() {}

// not built yet
void DrawCountdownModel() {}
