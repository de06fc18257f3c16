// The save slots: careers ("SAVES\GAME%d.BIN") and replays ("SAVES\REPLAY%d.BIN").
#pragma once

#include <cstdint>

// The body of a career save: the player's name for it and where the career
// stands. The ladder fills the progress fields each time it reaches a room or
// a mission, so that a save made in a motel room resumes at that room.
struct CareerSave {
  char name[16];             // NUL-terminated, at most 15 characters
  int32_t citiesUnlocked;    // CitiesUnlocked when saved
  int32_t resumeIndex;       // the ladder instruction to resume at, from the program start
  int32_t ladderCity;
  uint32_t ladderTriggerBits;
  int32_t careerCarChoice;
  uint8_t spare[20];
};
static_assert(sizeof(CareerSave) == 56);

// The career save LoadCareerSlot read last, or the ladder's snapshot of the
// career in play.
extern CareerSave CareerSaveBody;

constexpr int32_t REPLAY_SLOT_COUNT = 9;  // 0..7 the player's, 8 the scratch slot

// Reads career slot 0..7 into CareerSaveBody; 1 when the file is whole and valid.
int32_t LoadCareerSlot(int32_t slot);
// Writes the replay in memory to replay slot 0..8 under `name`; 1 when written.
int32_t SaveReplaySlot(int32_t slot, const char* name);
// Reads replay slot 0..8 and loads it for playback; 1 when it loaded.
int32_t LoadReplaySlot(int32_t slot);
