#include "world/daynight.h"

// not built yet
int32_t NightActive = 0;
int32_t DarkNightActive = 0;
int32_t DawnActive = 0;
int32_t DuskActive = 0;
int32_t LightningActive = 0;
int32_t NightLevel = 0;
uint8_t DawnSkyColour[3] = {50, 50, 50};
uint8_t DuskSkyColour[3] = {255, 255, 255};
uint8_t NightSkyColour[3] = {128, 128, 128};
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

// not built yet
void ComputeAxisLighting() {}

// not built yet
void AddFrameDynamicLights() {}

// not built yet
void DrawCountdownModel() {}
