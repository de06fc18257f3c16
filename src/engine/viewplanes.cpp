#include "engine/viewplanes.h"

#include <cmath>

#include "camera/camera.h"
#include "engine/lights.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "core/fastmaths.h"
#include "core/maths.h"

ViewPlane ViewPlaneTop = {}, ViewPlaneBottom = {}, ViewPlaneLeft = {}, ViewPlaneRight = {};
ViewPlane ViewPlaneNear = {}, ViewPlaneFar = {};
float ViewPlaneCos = 0.0f, ViewPlaneSin = 0.0f;
uint8_t ScreenClipNeeded = 0;
FloatVector QuarterTurnLights[4] = {};

namespace {

// The side planes lean by a fixed 475 units of a turn, whatever the lens.
constexpr int32_t SIDE_TILT = 475;
constexpr float SCREEN_HALF_WIDTH = 320.0f, SCREEN_HALF_HEIGHT = 240.0f;

// A camera-space direction turned into world space (CurrentMatrix = CameraMatrix).
FloatVector ToWorldDirection(float x, float y, float z) {
  FloatVector v = {x, y, z, 0.0f};
  MultiplyVectorMatrix(&v);
  return v;
}

// A camera-space point in world space.
FloatVector ToWorldPoint(float x, float y, float z) {
  FloatVector v = ToWorldDirection(x, y, z);
  v.x += CameraPosition.x;
  v.y += CameraPosition.y;
  v.z += CameraPosition.z;
  return v;
}

void SetPlane(ViewPlane& plane, const FloatVector& normal, const FloatVector& point) {
  plane.nx = normal.x;
  plane.ny = normal.y;
  plane.nz = normal.z;
  plane.d = normal.x * point.x + normal.y * point.y + normal.z * point.z;
}

float Distance(const ViewPlane& plane, const FloatVector& c) {
  return plane.nx * c.x + plane.ny * c.y + plane.nz * c.z - plane.d;
}

void BuildFarPlane() {
  const FloatVector nearNormal = ToWorldDirection(0.0f, 0.0f, -1.0f);
  const FloatVector farNormal = {-nearNormal.x, -nearNormal.y, -nearNormal.z, 0.0f};
  SetPlane(ViewPlaneFar, farNormal, ToWorldPoint(0.0f, 0.0f, DrawDistance));
}

// A side, top or bottom plane: outside rejects; reaching across asks the
// polygon routines to clip at the screen edges.
bool PassSidePlane(const ViewPlane& plane, const FloatVector& c, float r) {
  const float v = Distance(plane, c);
  if (!(v < r)) return false;
  if (v > -r) ScreenClipNeeded = 1;
  return true;
}

// The near plane, by sign bits (a centre on the plane crosses it): false
// outside; `crossing` set when the sphere reaches across it.
bool PassNearPlane(const FloatVector& c, float r, bool& crossing) {
  float v = Distance(ViewPlaneNear, c);
  if (!std::signbit(v)) {
    v = v - r;
    crossing = true;
  } else if (!std::signbit(r + v)) {
    crossing = true;
  }
  return std::signbit(v);
}

}  // namespace

void BuildViewPlanes() {
  ViewPlaneCos = SineTable[1024 + SIDE_TILT];
  ViewPlaneSin = SineTable[SIDE_TILT];
  const float ca = ViewPlaneCos, sa = ViewPlaneSin, f = FocalLength;
  CurrentMatrix = &CameraMatrix;
  SetPlane(ViewPlaneTop, ToWorldDirection(0.0f, -ca, -sa), ToWorldPoint(0.0f, -SCREEN_HALF_HEIGHT, f));
  SetPlane(ViewPlaneBottom, ToWorldDirection(0.0f, ca, -sa), ToWorldPoint(0.0f, SCREEN_HALF_HEIGHT, f));
  SetPlane(ViewPlaneLeft, ToWorldDirection(-ca, 0.0f, -sa), ToWorldPoint(-SCREEN_HALF_WIDTH, 0.0f, f));
  SetPlane(ViewPlaneRight, ToWorldDirection(ca, 0.0f, -sa), ToWorldPoint(SCREEN_HALF_WIDTH, 0.0f, f));
  SetPlane(ViewPlaneNear, ToWorldDirection(0.0f, 0.0f, -1.0f), ToWorldPoint(0.0f, 0.0f, NEAR_PLANE_DEPTH));
  BuildFarPlane();
}

void SetDrawDistance(int32_t distance) {
  DrawDistance = static_cast<float>(distance);
  MaxProjectDepth = distance + distance / 4;
  CurrentMatrix = &CameraMatrix;
  BuildFarPlane();
}

int32_t TestSphereInView(const FloatVector& centre, float radius) {
  ScreenClipNeeded = 0;
  bool crossing = false;
  // The far plane only rejects here.
  if (!(Distance(ViewPlaneFar, centre) < radius)) return 0;
  if (!PassSidePlane(ViewPlaneLeft, centre, radius) || !PassSidePlane(ViewPlaneRight, centre, radius)) return 0;
  if (!PassNearPlane(centre, radius, crossing)) return 0;
  if (!PassSidePlane(ViewPlaneTop, centre, radius) || !PassSidePlane(ViewPlaneBottom, centre, radius)) return 0;
  if (TripodZoom) ScreenClipNeeded = 1;
  return crossing ? 2 : 1;
}

int32_t TestSphereInViewFar(const FloatVector& centre, float radius) {
  ScreenClipNeeded = 0;
  bool crossing = false;
  int32_t result = 1;
  if (!PassSidePlane(ViewPlaneLeft, centre, radius) || !PassSidePlane(ViewPlaneRight, centre, radius)) return 0;
  if (!PassNearPlane(centre, radius, crossing)) return 0;
  if (crossing) {
    result = 2;
  } else {
    // Unlike TestSphereInView, a sphere touching the far plane from beyond
    // (v == r) is kept, as crossing it.
    const float v = Distance(ViewPlaneFar, centre);
    if (v > radius) return 0;
    if (v > -radius) result = 3;
  }
  if (!PassSidePlane(ViewPlaneTop, centre, radius) || !PassSidePlane(ViewPlaneBottom, centre, radius)) return 0;
  if (TripodZoom) ScreenClipNeeded = 1;
  return result;
}

void CacheQuarterTurnMatrices() {
  if (YRotationTable == nullptr) return;
  for (int32_t k = 0; k < 4; k++) {
    const int32_t h = k * 1024;
    QuarterTurnLights[k] = LightVector;
    MultiplyMatricesTransposed(&CameraMatrix, &YRotationTable[h], &HeadingMatrixCache[h]);
    HeadingMatrixStamps[h] = FrameCount3D;
    CurrentMatrix = &YRotationTable[h];
    MultiplyVectorMatrix(&QuarterTurnLights[k]);
  }
}
