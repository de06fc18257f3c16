#include "engine/viewplanes.h"

// not built yet
ViewPlane ViewPlaneTop = {}, ViewPlaneBottom = {}, ViewPlaneLeft = {}, ViewPlaneRight = {};
ViewPlane ViewPlaneNear = {}, ViewPlaneFar = {};
uint8_t ScreenClipNeeded = 0;
FloatVector QuarterTurnLights[4] = {};

// not built yet
void BuildViewPlanes() {}

// not built yet
void SetDrawDistance(int32_t) {}

// not built yet
int32_t TestSphereInView(const FloatVector&, float) { return 0; }

// not built yet
int32_t TestSphereInViewFar(const FloatVector&, float) { return 0; }

// not built yet
void CacheQuarterTurnMatrices() {}
