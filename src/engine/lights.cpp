/*
 * Gathers the lights of a frame and works out which of them reach a model. ClearPointLights
 * empties the list, AddPointLight fills it with lights turned into camera space, and
 * BuildModelLightList then picks indices into it for one model, so the camera must be set before
 * lights are added and the indices last only until the next clear. World lights wait in a separate
 * queue in world space. The directional light, the brightness rule and a table of y rotations are
 * kept here as well.
 */
#include "engine/lights.h"

#include <cmath>

#include "camera/camera.h"
#include "core/debuglog.h"
#include "core/fastmaths.h"
#include "core/maths.h"
#include "core/memory.h"
#include "engine/modelprep.h"
#include "engine/screen3d.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "world/daynight.h"
#include "world/map.h"

PointLight PointLights[MAX_POINT_LIGHTS] = {};
int32_t PointLightCount = 0;
WorldLight QueuedWorldLights[MAX_POINT_LIGHTS] = {};
int32_t QueuedWorldLightCount = 0;
int32_t ModelLightList[MAX_POINT_LIGHTS] = {};
int32_t ModelLightCount = 0;
FloatVector LightVector = {0.0f, 0.0f, -1.0f, 0.0f};
FloatMatrix* YRotationTable = nullptr;

void ClearPointLights() { PointLightCount = 0; }

void AddPointLight(const FloatVector& position, int32_t radius, int32_t r, int32_t g, int32_t b) {
  if (PointLightCount >= MAX_POINT_LIGHTS) return;
  if (!IsPointInViewCells(position, ViewCellMask, CameraCell[0], CameraCell[1])) return;
  const float reach = static_cast<float>(radius);
  int32_t seen = TestSphereInView(position, reach);
  // With the rear-view mirror on, a light behind the camera still counts.
  if (seen == 0 && MirrorEnabled == 1) {
    // The light's position reflected through the camera point, 2 * camera - light: with the camera
    // at z 100, a light at z 40 is tested at z 160. Only the test uses it; the stored light keeps
    // its true place.
    const FloatVector mirrored = {2.0f * CameraPosition.x - position.x, 2.0f * CameraPosition.y - position.y,
                                  2.0f * CameraPosition.z - position.z, position.fourth};
    seen = TestSphereInView(mirrored, reach);
  }
  if (seen == 0) return;

  // The camera position is subtracted first and the rotation applied afterwards, through the
  // global CurrentMatrix that MultiplyVectorMatrix reads.
  FloatVector p = {position.x - CameraPosition.x, position.y - CameraPosition.y, position.z - CameraPosition.z,
                   position.fourth};
  CurrentMatrix = &CameraMatrixTransposed;
  MultiplyVectorMatrix(&p);
  PointLight& light = PointLights[PointLightCount++];
  light.x = p.x;
  light.y = p.y;
  light.z = p.z;
  light.radius = radius;
  // NightLevel 256 means full strength: 200 at level 128 gives 25600 >> 8 = 100. The shift is done
  // on integers, so fractions are dropped before the conversion.
  light.r = static_cast<float>((r * NightLevel) >> 8);
  light.g = static_cast<float>((g * NightLevel) >> 8);
  light.b = static_cast<float>((b * NightLevel) >> 8);
  // The square is formed in int32_t, so radius may be at most 46340, and it must not be zero
  // because the next line divides by it.
  light.radiusSquared = static_cast<float>(radius * radius);
  light.reciprocalRadiusSquared = 1.0f / light.radiusSquared;
}

// Stores the light as given: no visibility test, no move into camera space and no night scaling,
// unlike AddPointLight.
void AddWorldLight(const FloatVector& position, int32_t radius, int32_t r, int32_t g, int32_t b) {
  if (QueuedWorldLightCount >= MAX_POINT_LIGHTS) return;
  WorldLight& light = QueuedWorldLights[QueuedWorldLightCount++];
  light.x = position.x;
  light.y = position.y;
  light.z = position.z;
  light.radius = radius;
  light.r = static_cast<float>(r);
  light.g = static_cast<float>(g);
  light.b = static_cast<float>(b);
}

void BuildModelLightList(const FloatVector& origin, const Model* model) {
  ModelLightCount = 0;
  for (int32_t i = 0; i < PointLightCount; i++) {
    const PointLight& light = PointLights[i];
    // Two spheres overlap when their centres are closer than the sum of the radii; squares are
    // compared to save the root. With radii 300 and 100 a distance of 399 counts and exactly 400
    // does not. The list cannot overflow, as each point light adds at most one entry.
    const float reach = static_cast<float>(light.radius) + model->radius;
    const float dx = origin.x - light.x, dy = origin.y - light.y, dz = origin.z - light.z;
    if (dx * dx + dy * dy + dz * dz < reach * reach) ModelLightList[ModelLightCount++] = i;
  }
}

FloatMatrix* BuildYRotationTable(int32_t step) {
  // A second load without a game end between (the motel, then a game) must
  // not leave the first table behind.
  FreeYRotationTable();
  if (step < 1 || step > 4096) return nullptr;
  // A full turn is 4096 units. Step 16 gives 256 entries; a step that does not divide 4096 rounds
  // down, so step 3 gives 1365 entries, the last at 4092.
  const int32_t count = 4096 / step;
  YRotationTable = static_cast<FloatMatrix*>(ALLOC_MEMORY(count * static_cast<int32_t>(sizeof(FloatMatrix))));
  if (YRotationTable == nullptr) return nullptr;
  EulerAngles angles = {0, 0, 0};
  for (int32_t i = 0; i < count; i++) {
    BuildMatrixFromAngles(&YRotationTable[i], &angles);
    // The mask wraps the angle at a full turn and keeps it within int16_t.
    angles.y = static_cast<int16_t>((angles.y + step) & 4095);
  }
  return YRotationTable;
}

void FreeYRotationTable() {
  if (YRotationTable == nullptr) return;
  FreeMemory(YRotationTable);
  YRotationTable = nullptr;
}

float LightIntensity(float dot) {
  // The sign bit decides: a face turned away, -0.0 included, gets the ambient alone.
  if (std::signbit(dot)) return AmbientLight;
  // With ambient 0.3, a dot of 0.5 gives 0.8 and a dot of 0.9 is held at 1.0.
  const float intensity = AmbientLight + dot;
  return intensity > 1.0f ? 1.0f : intensity;
}

// --- the directional light -----------------------------------------------------------

void SetLightDirection(float x, float y, float z) {
  float squared = x * x + y * y + z * z;
  // A level with a zero (or unusable) light would light every model with NaN.
  if (!(squared > 0.0f) || !std::isfinite(squared)) {
    WriteDebugLogF("SetLightDirection: light direction (%g, %g, %g) has no length; the previous one is kept.",
                   static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
    return;
  }
  float length = std::sqrt(squared);
  // For example (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
  LightVector.x = x / length;
  LightVector.y = y / length;
  LightVector.z = z / length;
}

void SetLightFromCamera() {
  // The unit z axis is sent through CameraMatrix. The result is not normalised again, so it has
  // length 1 only while that matrix is a pure rotation.
  LightVector.x = 0.0f;
  LightVector.y = 0.0f;
  LightVector.z = 1.0f;
  CurrentMatrix = &CameraMatrix;
  MultiplyVectorMatrix(&LightVector);
}
