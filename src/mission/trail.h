// Trailblazer cones.
#pragma once

struct TrailCone;

extern TrailCone* TrailConeList;  // the loaded trail's cones, or null

// Per tick: tests the next cones; per frame: draws them.
void CheckTrailCones(TrailCone* cones);
void DrawTrailCones(TrailCone* cones);
