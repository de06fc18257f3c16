// The in-game cameras: where the view is and where it looks. Once per logic
// tick (pass 0) and again at the start of each render pass (pass 1) the
// handler of CameraMode sets CameraPosition, CameraAngles, FocalLength and the
// camera matrix. Other code only chooses the mode and its parameters: the
// camera keys, the director, cut scenes, the bomb box and the fly-by.
//
// The tick owns the camera's state. A render pass shapes its own view from it
// (the push out of buildings, the distance step, the free-camera keys, the
// explosion's back-off, the range guard), and the render frame puts the
// tick's state back when it ends (KeepCameraForFrame, RestoreCameraAfterFrame),
// so that every tick starts from what the last tick left, however many frames
// were drawn in between.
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

// The camera handlers of CameraMode; the same numbers are the types of the
// director's cameras. Any other value leaves the camera where it is.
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

constexpr float CAMERA_LENS = 384.0f;               // every play camera's focal length
constexpr float TRIPOD_ZOOM_LENS = 1152.0f;         // the static camera with its zoom on
constexpr float WATCH_CAR_MAX_LENS = 2112.0f;       // the watch-car zoom at 10560 units and beyond
constexpr float CHASE_DISTANCE = 1280.0f;           // the chase camera's distance behind its car
constexpr float CHASE_HEIGHT = -256.0f;             // its height offset (CameraGoal y): 256 above the car
constexpr int32_t CHASE_BEHIND = 2048;              // ChaseCameraAngle of a camera behind its car
constexpr float CAMERA_RANGE_SQUARED = 2024999936.0f;  // 45000 squared as a float: the range guard
constexpr int32_t IN_CAR_EYE_TYPES = 18;            // the rows of InCarEyeOffsets

// The camera's state; ResetCamera sets every value.
extern uint8_t CameraMode;             // the active camera handler
extern int32_t CameraTargetCar;        // car slot the chase, flying and watch-car cameras follow
extern int32_t InCarCameraCar;         // car slot of the in-car view
extern int32_t ChaseCameraAngle;       // 12-bit orbit angle around the car, 2048 = behind
extern int32_t ChaseCameraYaw;         // the chase camera's lagging heading
extern int32_t ChaseCameraPitch;       // its lagging tilt
extern float ChaseCameraDistance;      // current distance, shortened by buildings
extern float ChaseCameraMaxDistance;   // the bound of the distance
extern float ChaseCameraDistanceStep;  // growth per update without a hit
extern float CameraGoal[3];            // flying camera's goal; y is also the chase camera's height offset
extern int32_t CameraLookOffset;       // look-around angle << 16, taken from CameraLookTarget each tick
extern int32_t CameraLookTarget;       // look-around angle << 16 asked for by the look keys
extern float TripodPosition[4];        // static and watch-car camera position
extern EulerAngles TripodAngles;       // static camera angles
extern uint8_t TripodZoom;             // the tripod cameras' zoom lens is on
extern int32_t FreeCameraOffset[3];    // free camera from the player's car (y upwards)
extern EulerAngles ExplosionCameraAngles;  // the explosion camera's angles, stored by the bomb box
extern int32_t CameraRenderPass;       // the argument of the current UpdateCamera

// The in-car eye point by PlayerCarType (x, y, z, a fourth value not read), in
// the frame of the player's car; every other car uses IN_CAR_EYE_OTHER.
extern const FloatVector InCarEyeOffsets[IN_CAR_EYE_TYPES];
extern const FloatVector IN_CAR_EYE_OTHER;

// Level start (and the motel's): every value of the state, CameraMode chase,
// and the cut-scene camera's two heights.
void ResetCamera();
// Runs the handler of CameraMode: pass 0 in the tick (also while paused), 1
// in each render pass. Pass 1 never advances the lagging values, the look
// offset or the eased positions; it rebuilds the pose from the state.
void UpdateCamera(int32_t renderPass);

// The mode handlers; each ends with the camera matrix built.
void UpdateChaseCamera(int32_t car);
void UpdateFlyingCamera(int32_t car);
void SetInCarCamera(int32_t car);  // also the warm-up's and the mirror's
void UpdateCarFrontCamera();
void UpdateFreeCamera();
void SetOverheadCamera();
void UpdateTripodCamera(int32_t car);  // -1: the static camera
void UpdateExplosionCamera();

// Pushes CameraPosition out of the collision boxes of its map cell's buildings
// and steps ChaseCameraDistance (shorter on a hit, else one step longer);
// with clampToGround the camera also stays 250 above the ground. 1 on a push.
int32_t CollideCameraWithScenery(int32_t clampToGround);

// The camera's state and outputs as the tick left them, kept over a render frame.
struct CameraKeep;
// The render frame's start: keeps them; its end: puts them back and rebuilds
// the view planes from them.
void KeepCameraForFrame();
void RestoreCameraAfterFrame();
