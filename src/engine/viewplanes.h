// The view planes and the sphere-in-view tests.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

// Camera-space depth of the near plane: the view planes' and the near-clip
// polygon routines'. A point at this depth is in front of it.
constexpr float NEAR_PLANE_DEPTH = 50.0f;

// A world-space plane: a point p lies inside when n . p - d < 0.
struct ViewPlane {
  float nx, ny, nz, d;
};

extern ViewPlane ViewPlaneTop, ViewPlaneBottom, ViewPlaneLeft, ViewPlaneRight;
extern ViewPlane ViewPlaneNear, ViewPlaneFar;
extern float ViewPlaneCos, ViewPlaneSin;  // the side planes' fixed tilt
// 1 when the last sphere tested reached across a side, top or bottom plane (or
// the tripod zoom is on): the polygon routines then clip at the screen edges.
extern uint8_t ScreenClipNeeded;
// LightVector in the frame of a model turned by 0, 1024, 2048 and 3072.
extern FloatVector QuarterTurnLights[4];

// The six planes from the camera, FocalLength and DrawDistance.
void BuildViewPlanes();
// Sets DrawDistance and MaxProjectDepth and rebuilds the far plane.
void SetDrawDistance(int32_t distance);
// 0 outside; 1 inside beyond the near plane; 2 crossing the near plane.
int32_t TestSphereInView(const FloatVector& centre, float radius);
// As TestSphereInView; 3 crossing the far plane and not the near plane.
int32_t TestSphereInViewFar(const FloatVector& centre, float radius);
// The heading matrices and lights of the four right angles, for this frame.
void CacheQuarterTurnMatrices();
