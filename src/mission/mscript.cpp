/*
 * Defines the mission state as plain globals holding the values they have before a mission loads.
 * LoadMission changes none of them itself; it runs the MissionKeywordsAtLoad hook, which stands in
 * for what a script's keywords would set.
 */
#include "mission/mscript.h"

// not built yet
MissionStateRecord MissionState = {nullptr};
int32_t MissionLoaded = 0;
int32_t MissionEndDelay = 0;
int32_t MissionObjective = 0;
int32_t MissionFailReason = 0;
int32_t PlayerControlsHeld = 0;
int32_t ReusePlayerPosition = 0;
int32_t ScriptPlayerCarDamage = 0;
int32_t TrainingModeNumber = 0;
int32_t MissionPassFilm = -1;
int32_t MissionPassMessage = -1;
PlayerStartRecord MStart = {}, MNext = {};
char MissionLevelName[MISSION_LEVEL_NAME_SIZE] = {};
// -1 marks an empty slot, so 0 remains usable as a message number.
int32_t MissionMessageNumbers[2] = {-1, -1};
MissionTimer* MissionTimers = nullptr;
int32_t CHASEHQMODE = 0, DO_PUPPY_DOG_COP = 0, COPS_BATTERPLAYER = 0, DAMAGESCALE = 100;
int32_t DODGY_SPEED_FACTOR = 4096, DODGY_BRAKE_FACTOR = 4096;
int32_t USEBADGUYMODEL = 0, COPWIPEOUTDAMAGE = 7000;
int32_t NEXTSCRIPT = 0, DEMOSCRIPT = 0, TRYITSCRIPT = 0;

int32_t LeadCarModel = 0;
int32_t COP_RESPAWN = 0;
int32_t CHASEMODEHITS = 0;
int32_t USECOPMODEL = 1;

// not built yet
void (*MissionKeywordsAtLoad)() = nullptr;

// not built yet
void LoadMission(int32_t) {
  // The hook starts out null, and a load then leaves the variables above as they were.
  if (MissionKeywordsAtLoad != nullptr) MissionKeywordsAtLoad();
}

// not built yet
void UpdateMission() {}

// not built yet
void FreeMission() {}

// not built yet
void DrawMissionTexts() {}

// not built yet
void SetMissionTimer(MissionTimer*, int32_t) {}
