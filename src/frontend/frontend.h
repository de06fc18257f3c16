// The front end: the main menu, its screens and their 2D display.
#pragma once

#include <cstdint>

extern int32_t FrontEnd2DActive;     // 1 while the front end runs: fonts draw into its 8-bit buffer
extern int32_t FilmPlaybackActive;   // a film or the credits plays from the front end
extern int32_t MotelMode;            // the motel hub is loaded

// The main menu; returns when the player quits the program.
void RunMainMenu();
// Brings the front end up (its 640 x 480 screen, sprites, palettes and sounds)
// and takes it down again before play.
void InitFrontEnd();
void ShutdownFrontEnd();
// Shows a 640 x 480 bitmap full screen; with `wait`, waits for a key.
void ShowBitmapScreen(const char* path, int32_t wait);
// Draws the motel room's 3D scene.
void DrawMotelScene();
