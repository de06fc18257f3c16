#include "mission/racemarkers.h"

// not built yet
void InitRaceMarkers() {}

// not built yet
void DrawCheckpointMarker(RaceState*) {}

// not built yet
void DrawRaceMessages(RaceState*) {}
