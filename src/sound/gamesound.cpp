#include "sound/gamesound.h"

// not built yet
void StartGameSounds() {}

// not built yet
void UpdateGameSounds() {}

// not built yet
void FreeGameSounds() {}

// not built yet
int32_t IsSpeechBusy() { return 0; }

// not built yet
void UpdateInCarSpeech(uint32_t) {}
