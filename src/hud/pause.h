// The pause menu during play.
#pragma once

#include <cstdint>

extern int32_t GamePaused;  // 1 while the pause menu is up

// Asks the loop to open (non-zero) or close (0) the pause menu; UpdatePause applies it.
void RequestPause(int32_t state);
// Applies the pending request.
void UpdatePause();
// Per paused tick: the pause menu's input; closing the menu asks for an unpause.
void HandlePauseMenuInput();
// Per frame while paused: the full-screen map or the current menu page.
void DrawPauseMenu();
