// In-game sound: engines, sirens, police radio, speech.
#pragma once

#include <cstdint>

// Starts the game's looping channels (engines, sirens, skid, rain).
void StartGameSounds();
// Per tick: environment, engine and police sounds, the speech queue.
void UpdateGameSounds();
// Game end: stops the game sounds and frees the samples.
void FreeGameSounds();
// 1 while speech plays or is queued.
int32_t IsSpeechBusy();
// Per tick from the car controls: the in-car remarks of the mission's speech mode.
void UpdateInCarSpeech(uint32_t controlBits);
