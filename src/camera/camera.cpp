#include "camera/camera.h"

FloatVector CameraPosition = {0.0f, 0.0f, 0.0f, 0.0f};
EulerAngles CameraAngles = {0, 0, 0};

// not built yet
uint8_t CameraMode = CAMERA_CHASE;
int32_t CameraTargetCar = 0;
int32_t InCarCameraCar = 0;
int32_t ChaseCameraAngle = 2048;
float ChaseCameraDistance = 1280.0f;
float CameraGoal[3] = {-45.0f, -256.0f, -160.0f};
int32_t CameraLookTarget = 0;
float TripodPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
uint8_t TripodZoom = 0;

// not built yet
void ResetCamera() {}

// not built yet
void SetInCarCamera(int32_t slot) { InCarCameraCar = slot; }

// not built yet
void UpdateCamera(int32_t) {}
