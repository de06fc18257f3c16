#include "camera/camera.h"

#include "core/maths.h"
#include "engine/screen3d.h"

#include "core/fastmaths.h"
#include "core/maths.h"

FloatVector CameraPosition = {0.0f, 0.0f, 0.0f, 0.0f};
EulerAngles CameraAngles = {0, 0, 0};

FloatMatrix CameraMatrix;
FloatMatrix CameraMatrixTransposed;

void BuildCameraMatrix() {
  BuildMatrixFromAngles(&CameraMatrix, &CameraAngles);
  TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

static void SetMatrixRow(FloatMatrix* m, int r, const FloatVector* v) {
  m->m[3 * r] = v->x;
  m->m[3 * r + 1] = v->y;
  m->m[3 * r + 2] = v->z;
}

void SetCameraLookAt(const FloatVector* target, const FloatVector* up) {
  FloatVector r2 = {target->x - CameraPosition.x, target->y - CameraPosition.y, target->z - CameraPosition.z, 0.0f};
  FloatVector r0, r1;
  NormalizeVector(&r2);
  NormalizeVector(ComputeCrossProduct(&r0, &r2, up));
  ComputeCrossProduct(&r1, &r2, &r0);
  SetMatrixRow(&CameraMatrix, 0, &r0);
  SetMatrixRow(&CameraMatrix, 1, &r1);
  SetMatrixRow(&CameraMatrix, 2, &r2);
  TransposeMatrix(&CameraMatrix, &CameraMatrixTransposed);
}

// not built yet
uint8_t CameraMode = CAMERA_CHASE;
int32_t CameraTargetCar = 0;
int32_t InCarCameraCar = 0;
int32_t ChaseCameraAngle = 2048;
float ChaseCameraDistance = 1280.0f;
float CameraGoal[3] = {-45.0f, -256.0f, -160.0f};
int32_t CameraLookTarget = 0;
int32_t CameraLookOffset = 0;
float TripodPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
uint8_t TripodZoom = 0;

// not built yet
void ResetCamera() {}

// Until the cameras are built, every camera stands at one pose: above the
// start, looking along +x down the start road.
static void SetFixedCameraPose() {
  CameraPosition = {0.0f, -400.0f, 0.0f, 0.0f};
  CameraAngles = {0, 3072, 0};
  FocalLength = 384.0f;
  BuildCameraMatrix();
}

// not built yet
void SetInCarCamera(int32_t slot) {
  InCarCameraCar = slot;
  SetFixedCameraPose();
}

// not built yet
void UpdateCamera(int32_t) { SetFixedCameraPose(); }
