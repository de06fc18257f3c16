#include "world/weather.h"

// not built yet
int32_t RainActive = 0;
int32_t SnowActive = 0;
int32_t WetRoadLightCount = 0;
struct WeatherPool {
  int32_t count;  // drops in use
};
WeatherPool MainWeatherPool = {};
WeatherPool* CurrentWeatherPool = &MainWeatherPool;

// not built yet
void InitRain(WeatherPool*) {}

// not built yet
void InitSnow(WeatherPool*) {}

// not built yet
void SpawnRain() {}

// not built yet
void UpdateRain() {}

// not built yet
void SpawnSnow() {}

// not built yet
void UpdateSnow() {}

// not built yet
void DrawRain() {}

// not built yet
void DrawSnow() {}

// not built yet
void DrawWetRoadLights() {}
