// The rear-view mirror: a second, reduced scene pass.
#pragma once

#include <cstdint>

extern uint8_t MirrorPassActive;  // 1 for the whole mirror pass

// Per frame while MirrorEnabled.
void DrawRearViewMirror();
// Negates the z of each point light before the mirror pass.
void FlipLightsForMirror();
