// The radar and the full-screen map.
#pragma once

#include <cstdint>

extern int32_t FullscreenMapShown;  // the pause menu shows the full-screen map
extern uint8_t* OverviewMap;        // the level's overview map picture (AllocMemory)

// Per tick: the blink phase of the radar or the full-screen map.
void UpdateMapPulse();
// After each level load: reads the city's overview map picture into OverviewMap.
void LoadOverviewMap();
