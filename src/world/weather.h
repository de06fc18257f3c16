// Rain, snow and wet-road glints.
#pragma once

#include <cstdint>

struct WeatherPool;  // the pool of drops or flakes

extern int32_t RainActive;          // rain in this level
extern int32_t SnowActive;          // snow in this level
extern int32_t WetRoadLightCount;   // entries in the wet-road light list
extern WeatherPool MainWeatherPool;      // the drops or flakes of the main view
extern WeatherPool* CurrentWeatherPool;  // the pool in use

void InitRain(WeatherPool* pool);
void InitSnow(WeatherPool* pool);
// Per tick while it rains or snows.
void SpawnRain();
void UpdateRain();
void SpawnSnow();
void UpdateSnow();
// Per frame.
void DrawRain();
void DrawSnow();
void DrawWetRoadLights();
