// The race countdown and the checkpoint markers.
#pragma once

struct RaceState;

// Level start: countdown and checkpoint word models.
void InitRaceMarkers();
// Per frame: the checkpoint model; the race timer and words.
void DrawCheckpointMarker(RaceState* race);
void DrawRaceMessages(RaceState* race);
