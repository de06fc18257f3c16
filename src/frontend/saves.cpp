#include "frontend/saves.h"

CareerSave CareerSaveBody = {};

// not built yet
int32_t LoadCareerSlot(int32_t) { return 0; }

// not built yet
int32_t SaveReplaySlot(int32_t, const char*) { return 0; }

// not built yet
int32_t LoadReplaySlot(int32_t) { return 0; }
