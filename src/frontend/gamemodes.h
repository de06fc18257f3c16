// Game modes and the hand-over to play: which kind of game runs and what its
// result was, and the entry points that take the display from the front end,
// run one or more games and give it back.
#pragma once

#include <cstdint>

#include "mission/mscript.h"

struct HighScoreEntry;  // a ranked result of the high-score tables

// GameModeRecord's type: the kind of game played; 0 while the menus run.
enum : int32_t {
  GAMETYPE_NONE = 0,
  GAMETYPE_TRAILBLAZER = 1,   // cone trail
  GAMETYPE_CHECKPOINT = 2,    // checkpoint race
  GAMETYPE_SURVIVAL = 3,
  GAMETYPE_SCRIPTED_A = 4,    // rules all in its mission scripts
  GAMETYPE_SCRIPTED_B = 5,
  GAMETYPE_OPEN_LAPS = 6,     // laps without a limit
  GAMETYPE_CARNAGE = 7,       // smash score in money
  GAMETYPE_TAKE_A_RIDE = 8,   // free drive
  GAMETYPE_CAREER = 9,        // a career mission run by the ladder
  GAMETYPE_TRAINING = 10,
  GAMETYPE_LAP_RACE = 11,
};
constexpr int32_t GAMETYPE_LAST = GAMETYPE_LAP_RACE;

// The kind of game and its result. Screens set type and tableIndex before a
// game; the mission, the HUD and the pause menu fill the rest during play.
struct GameModeRecord {
  int32_t type;             // GAMETYPE_*
  int32_t tableIndex;       // the city screen's choice 0..7: mission and high-score table
  int32_t count;            // cones, money or smashes
  HighScoreEntry* table;    // the table the result was last ranked in
  MissionTimer runTime;     // the run's time as the mission timer left it
  MissionTimer bestLap;     // a lap race's best lap
  int32_t resultValid;      // non-zero once a result was recorded
};
extern GameModeRecord GameModeInfo;

extern int32_t GameInProgress;        // 1 from RunGame's StartGame to its EndGame
extern int32_t ReplaySessionActive;   // 1 while RunGame plays a replay back: the settings file is left alone
extern int32_t TrainingScriptNumber;  // -1, or the mission the pause menu's training choice plays next

// The scratch replay slot RunGame saves a game into for its replay exits.
constexpr int32_t SCRATCH_REPLAY_SLOT = 8;
constexpr const char* SCRATCH_REPLAY_NAME = "TEMP";

// Runs one play sequence (one game, or more after a restart, a replay or a
// training exit) and returns when the player leaves it, a game does not
// start, or a quit is requested. A non-zero replay plays back the replay the
// caller has loaded.
void RunGame(int32_t replay);
// Every screen that starts a game: the front end down, MissionNumber 0 unless
// keepMission, RunGame, the front end up again.
void LaunchGame(int32_t keepMission, int32_t replay);
// Starts a new career, or with resume the one LoadCareerSlot read.
void LaunchCareer(int32_t resume);
// Re-creates the 3D screen at another size; the old size again when the new
// one does not open, and a fatal stop when neither does. Returns 1.
int32_t SetDisplaySize(int32_t width, int32_t height);
// The clip window to the whole screen, then `count` times a black clear and a
// present, so that every buffer of the flip chain is black.
void ClearDisplayBuffers(int32_t count);
// The option words that mission scripts, game modes and cut-scenes set back to
// their neutral values; a fresh game (LastGameExitAction 0) also clears the
// weather and the night. Game start calls it before the mission compiles.
void ResetMissionScriptOptions();
