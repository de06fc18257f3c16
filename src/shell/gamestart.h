// Game start and game end, and the program-wide services games rely on.
#pragma once

#include <cstdint>

struct Model;

extern int32_t MissionNumber;       // the mission (script) to play; 200, 250..252 are demos
extern int32_t CityIndex;           // 0..6
extern int32_t LastGameExitAction;  // the previous game's exit action: 0 fresh, 4 or 5 a replay of it
extern int32_t DemoPlaying;         // a built-in demo runs
extern int32_t TrainingRun;         // no traffic, police, felonies or traffic lights
extern int32_t LevelLoading;        // 1 while StartGame loads: the viewport covers the whole screen
extern Model* HubcapModel;
extern Model* CleanWheelModel;
extern Model* FastWheelModel;
extern Model* DamagedWheelModel;

constexpr int32_t CITY_COUNT = 7;
// The loading bar of the motel level expects this many bytes.
constexpr int32_t MOTEL_LOADING_BAR_TOTAL = 14714179;
constexpr const char* MOTEL_PAGE_PALETTE_LIST = "LEVELS\\FLAT.D3D";
// The start-position dump: slot 0's CarState at game end, some fields zeroed.
constexpr const char* START_POSITION_FILE = "STARTPOS.X";

// The bytes a city's level is expected to read, for the loading bar (city 0
// and any unknown city: Miami's).
int32_t CityLoadingBarTotal(int32_t city);
// The city's page palette list; null for a city that has none.
const char* CityPagePaletteList(int32_t city);
// Starts the loading bar with `total` on the 640 x 480 rectangle (65, 430) to
// (575, 460) scaled to the 3D screen.
void StartLevelLoadingBar(int32_t total);

// Starts COM, input, the language texts, sound and CD audio; returns 1.
int32_t InitSystems();
// Stops them; each step is harmless when its service never started.
void ShutdownSystems();

// Loads the level and sets up every subsystem of play; 1 when ready, 0 when a
// demo replay or the level failed to load. A failed start leaves the flags it
// had changed as they were, the loading bar stopped, and nothing to play:
// EndGame still runs after it and frees whatever was taken.
int32_t StartGame();
// Writes the start-position dump (when a level was loaded), frees everything
// the level allocated, plays the film of a passed mission and frees the mission.
// Every free accepts what was never allocated.
void EndGame();
// The motel level of the career hub; 1 or 0 (the level did not load).
int32_t LoadMotelLevel();
// Looks up the four wheel models after a level load; a missing one shows the
// level-data box and the load goes on.
void FindWheelModels();
