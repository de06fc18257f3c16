// The radar and the full-screen map.
#pragma once

#include <cstdint>

extern int32_t FullscreenMapShown;  // the pause menu shows the full-screen map

// Per tick: the blink phase of the radar or the full-screen map.
void UpdateMapPulse();
