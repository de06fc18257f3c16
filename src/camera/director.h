// The director: replay camera cuts, its modes, its file and the waypoints.
#pragma once

#include <cstdint>

// The DirectorMode values that game start sets and the game loop tests.
enum : int32_t {
  DIRECTOR_MODE_GAME = 0,
  DIRECTOR_MODE_OPEN_MENU = 1,
  DIRECTOR_MODE_PLAY_TO_CAMERA = 6,
  DIRECTOR_MODE_SHOW = 7,
  DIRECTOR_MODE_REVIEW_AUTO = 11,
  DIRECTOR_MODE_REVIEW_CAMERAS = 13,
  DIRECTOR_MODE_CREDITS = 14,
  DIRECTOR_MODE_DEMO = 15,
};

constexpr int DIRECTOR_STATE_WORDS = 17;
constexpr int DIRECTOR_STATE_USER_CAMERAS = 12;  // non-zero: the replay has user cameras

extern int32_t DirectorMode;                         // 0 = normal play
extern int32_t DirectorState[DIRECTOR_STATE_WORDS];  // the director's state block

// Switches the director mode (0..15); a mode above 15 is refused with a log line.
void SetDirectorMode(int32_t mode, int32_t argument, int32_t value);
// Per tick outside fly-bys: waypoints, the replay menu, the director's modes.
void HandleDirector();
// Per frame: the director's menu, timeline and markers.
void DrawDirector();
// Level start: clears the director state and its edit copy.
void ResetDirector();
// FreeDirectorCameras and FreeWaypoints.
void FreeDirector();
void FreeDirectorCameras();
void FreeWaypoints();
// Removes "Scripts\Waypoint.tmp" and clears the waypoint-recorded state.
void DeleteWaypointFile();
// Level start: looks up the director menu's icon textures.
void LoadDirectorIcons();
