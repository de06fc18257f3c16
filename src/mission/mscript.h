// The mission script: loading, the per-tick interpreter, targets, timers and results.
#pragma once

#include <cstdint>

struct RaceState;      // the mission's race record

// One of the mission's clocks (the mission's own, the race's, a lap's).
struct MissionTimer {
  int32_t ticks;       // 50 a second
  int32_t flags;       // 0x4 shown, 0x8 running, 0x80 counts up
  int32_t elapsed;     // running ticks
  int32_t hundredths;  // 0..98, even
  int32_t seconds;     // 0..59
  int32_t minutes;     // 0..59
};
static_assert(sizeof(MissionTimer) == 24);

struct MissionStateRecord {
  RaceState* raceState;
};

// MissionObjective values.
constexpr int32_t MISSION_FAILED = 4080;
constexpr int32_t MISSION_PASSED = 0x8000;
// MissionFailReason: the sink countdown ran out.
constexpr int32_t MISSION_FAIL_SUNK = 5;
// MissionFailReason: the player's car lay overturned too long.
constexpr int32_t MISSION_FAIL_OVERTURNED = 2;

// A 64-byte player start record; bytes 28 to 52 hold the six damage zones and
// the damage total.
struct PlayerStartRecord {
  uint8_t bytes[64];
};
static_assert(sizeof(PlayerStartRecord) == 64);

extern MissionStateRecord MissionState;
extern int32_t MissionLoaded;         // a mission script is loaded
extern int32_t MissionEndDelay;       // ticks until the game reacts to the mission's end
extern int32_t MissionObjective;      // MISSION_FAILED, MISSION_PASSED or in play
extern int32_t MissionFailReason;
extern int32_t PlayerControlsHeld;    // the player's controls are taken away
extern int32_t ReusePlayerPosition;
extern int32_t ScriptPlayerCarDamage;
extern int32_t TrainingModeNumber;    // the script's TRAININGMODE (0 the ghost's chase camera, 2 the ghost lap)
extern int32_t MissionPassFilm;       // -1 none
extern int32_t MissionPassMessage;    // -1 none
extern PlayerStartRecord MStart, MNext;
// Byte offset in a PlayerStartRecord of the six damage zones and the damage total.
constexpr int PLAYER_START_DAMAGE_OFFSET = 28;
// The level named by LOADMAP, under "Levels\"; empty: the city's own level.
constexpr int MISSION_LEVEL_NAME_SIZE = 32;
extern char MissionLevelName[MISSION_LEVEL_NAME_SIZE];
extern int32_t MissionMessageNumbers[2];  // the script's two answerphone message numbers, -1 none
extern MissionTimer* MissionTimers;       // the mission's clocks (the first is the mission timer); null until loaded

// Mission-script variables that game start resets or keeps.
extern int32_t CHASEHQMODE, DO_PUPPY_DOG_COP, COPS_BATTERPLAYER, DAMAGESCALE;
// 1: traffic and the car models use the bad-guy model (0 by default).
extern int32_t USEBADGUYMODEL;
// A pursuer whose damage passes this is wrecked (7000 by default).
extern int32_t COPWIPEOUTDAMAGE;
// The player's speed and brake scales (4096 = 1.0); a zero would stop the car accelerating.
extern int32_t DODGY_SPEED_FACTOR, DODGY_BRAKE_FACTOR;
extern int32_t NEXTSCRIPT, DEMOSCRIPT, TRYITSCRIPT;

// Resets the mission state and compiles "Scripts\Missions\Mission%d.dms".
void LoadMission(int32_t mission);
// Until scripts compile, what a script's keywords would set at load time comes
// from here (null: nothing); LoadMission calls it.
extern void (*MissionKeywordsAtLoad)();
// Per tick (and once at level start): runs the mission script and its checks.
void UpdateMission();
// Game end: frees the compiled mission and its data.
void FreeMission();
// Per frame: the mission timer and messages.
void DrawMissionTexts();
// Sets a mission timer running down from a tick count.
void SetMissionTimer(MissionTimer* timer, int32_t ticks);

// Option words the mission compiler sets (reset by ResetMissionScriptOptions).
extern int32_t LeadCarModel;  // the model slot of a chase's lead car (SETLEADCARMODEL)
extern int32_t COP_RESPAWN;   // ticks before a lost pursuer is replaced
extern int32_t CHASEMODEHITS; // hits on the leader that end a CHASEHQMODE chase
extern int32_t USECOPMODEL;   // 1: traffic may use the police model
