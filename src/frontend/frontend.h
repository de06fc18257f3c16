// The front end: the main menu and the play loop that runs games.
#pragma once

#include <cstdint>

extern int32_t GameInProgress;       // 1 from RunGame's StartGame to its EndGame
extern int32_t ReplaySessionActive;  // 1 while RunGame plays a replay back: the settings file is left alone
extern int32_t FrontEnd2DActive;     // 1 while the front end runs: fonts draw into its 8-bit buffer
extern int32_t FilmPlaybackActive;   // a film or the credits plays from the front end
extern int32_t MotelMode;            // the motel hub is loaded

// The main menu; returns when the player quits the program.
void RunMainMenu();
// The play loop: runs games until one ends with an exit action that leaves.
void RunGame(int32_t replay);
// Shows a 640 x 480 bitmap full screen; with `wait`, waits for a key.
void ShowBitmapScreen(const char* path, int32_t wait);
// Resets the script-set options before a game.
void ResetMissionScriptOptions();
// Draws the motel room's 3D scene.
void DrawMotelScene();
