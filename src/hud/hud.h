// The on-screen overlay: bars, speed, timers, target markers.
#pragma once

// Per frame.
void DrawHud();
void DrawHudTimers();
void DrawTargetMarkers();
void DrawTargetLightPools();
// Level start: lap-time state and best-time tables.
void InitBestTimes();
// After each level load: the HUD's texture areas and gauges.
void InitHud();
