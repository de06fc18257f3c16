#include "world/level.h"

#include <cstdio>

#include "frontend/frontend.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "platform/files/paths.h"
#include "shell/gamestart.h"

// not built yet
PositionPairRecord* PositionPairBuffers[2] = {nullptr, nullptr};

// Until the lump readers exist a level "loads" without reading anything, so
// that a game runs in any folder. A level the mission names by LOADMAP (when
// no fixed level comes first) must still open, as the loader will insist.
// not built yet
int32_t LoadLevel() {
  const bool fixedLevel = MotelMode || InterviewFlag || CityIndex == 4 || CityIndex == 5;
  if (fixedLevel || MissionLevelName[0] == '\0') return 1;
  char path[16 + MISSION_LEVEL_NAME_SIZE];
  std::snprintf(path, sizeof path, "Levels\\%.*s", MISSION_LEVEL_NAME_SIZE - 1, MissionLevelName);
  FILE* file = OpenGameFile(path, "rb");
  if (file == nullptr) return 0;
  std::fclose(file);
  return 1;
}

// not built yet
void LoadCosmeticsAndDenting() {}
