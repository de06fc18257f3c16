#include "engine/lights.h"

// not built yet
PointLight PointLights[MAX_POINT_LIGHTS] = {};
int32_t PointLightCount = 0;
WorldLight QueuedWorldLights[MAX_POINT_LIGHTS] = {};
int32_t QueuedWorldLightCount = 0;
int32_t ModelLightList[MAX_POINT_LIGHTS] = {};
int32_t ModelLightCount = 0;
FloatVector LightVector = {0.0f, 0.0f, -1.0f, 0.0f};
FloatMatrix* YRotationTable = nullptr;

// not built yet
void ClearPointLights() { PointLightCount = 0; }

// not built yet
void AddPointLight(const FloatVector&, int32_t, int32_t, int32_t, int32_t) {}

// not built yet
void AddWorldLight(const FloatVector&, int32_t, int32_t, int32_t, int32_t) {}

// not built yet
void BuildModelLightList(const FloatVector&, const Model*) { ModelLightCount = 0; }

// not built yet
FloatMatrix* BuildYRotationTable(int32_t) { return nullptr; }

// not built yet
void FreeYRotationTable() {}
