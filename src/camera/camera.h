// The in-game cameras: the current camera's place and orientation, the camera
// modes and the chase, in-car and tripod cameras.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

// The current camera's world position (x; y, negative upward; z; a fourth value
// with no use), written by the camera modes, fly-bys and cut-scenes.
extern FloatVector CameraPosition;

// The current camera's orientation: x pitch, y yaw, z roll, each 0..4095.
extern EulerAngles CameraAngles;

// The camera's rotation and its transpose, always written together.
extern FloatMatrix CameraMatrix;
extern FloatMatrix CameraMatrixTransposed;

// CameraMatrix from CameraAngles, and its transpose.
void BuildCameraMatrix();
// CameraMatrix looking from CameraPosition at target with the given up vector.
void SetCameraLookAt(const FloatVector* target, const FloatVector* up);

// The camera handlers of CameraMode.
enum : uint8_t {
  CAMERA_CHASE = 0,
  CAMERA_FLYING = 1,
  CAMERA_IN_CAR = 2,
  CAMERA_FREE = 6,
  CAMERA_CUT_SCENE = 7,
  CAMERA_CAR_FRONT = 8,
  CAMERA_EXPLOSION = 9,
  CAMERA_STATIC = 16,
  CAMERA_WATCH_CAR = 17,
};

extern uint8_t CameraMode;            // the active camera handler
extern int32_t CameraTargetCar;       // car slot the chase, flying and watch-car cameras follow
extern int32_t InCarCameraCar;        // car slot of the in-car and car-front views
extern int32_t ChaseCameraAngle;      // 12-bit orbit angle around the car, 2048 = behind
extern float ChaseCameraDistance;     // current distance, 1280.0 at reset
extern float CameraGoal[3];           // flying camera's goal; y is also the chase camera's height offset
extern int32_t CameraLookTarget;      // look-around angle << 16 asked for by the look keys
extern int32_t CameraLookOffset;      // the look-around angle << 16 in use, from CameraLookTarget each tick
extern float TripodPosition[4];       // static and watch-car camera position
extern uint8_t TripodZoom;            // the tripod cameras' zoom lens is on

// Level start: chase camera mode and distances.
void ResetCamera();
// Puts the camera inside that car.
void SetInCarCamera(int32_t slot);
// Runs the handler of CameraMode: pass 0 in the tick, 1 in the frame.
void UpdateCamera(int32_t pass);
