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
extern int32_t RoadWetness;         // 10000 while it rains or snows
extern Model* HubcapModel;
extern Model* CleanWheelModel;
extern Model* FastWheelModel;
extern Model* DamagedWheelModel;

// Starts COM, input, the language texts, sound and CD audio; returns 1.
int32_t InitSystems();
// Stops them; each step is harmless when its service never started.
void ShutdownSystems();

// Loads the level and sets up every subsystem of play; 1 when ready, 0 when a
// demo replay or the level failed to load.
int32_t StartGame();
// Frees everything the level allocated.
void EndGame();
// The motel level of the career hub; 1 or 0.
int32_t LoadMotelLevel();
// Looks up the four wheel models after a level load.
void FindWheelModels();
