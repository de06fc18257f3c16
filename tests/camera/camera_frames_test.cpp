// Frames never feed the tick: a run of ticks with render frames between them
// (each with the frame's render-pass UpdateCamera and a second one, as the
// rear-view mirror adds) leaves every camera value the next tick reads as the
// ticks alone do, through every mode, the camera keys, a building's push and
// the free camera's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "camera_fixture.h"
#include "engine/viewplanes.h"
#include "shell/gameloop.h"

namespace {

using camera_test::BoxRecord;
using camera_test::CameraTest;

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof value);
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Every camera value a tick reads: the state, the outputs and the view planes.
std::vector<uint8_t> CameraValues() {
  std::vector<uint8_t> v;
  Append(v, CameraMode);
  Append(v, CameraTargetCar);
  Append(v, InCarCameraCar);
  Append(v, ChaseCameraAngle);
  Append(v, ChaseCameraYaw);
  Append(v, ChaseCameraPitch);
  Append(v, ChaseCameraDistance);
  Append(v, ChaseCameraMaxDistance);
  Append(v, ChaseCameraDistanceStep);
  Append(v, CameraGoal);
  Append(v, CameraLookOffset);
  Append(v, CameraLookTarget);
  Append(v, TripodPosition);
  Append(v, TripodAngles.x);
  Append(v, TripodAngles.y);
  Append(v, TripodAngles.z);
  Append(v, TripodZoom);
  Append(v, FreeCameraOffset);
  Append(v, CameraRenderPass);
  Append(v, CameraPosition);
  Append(v, CameraAngles.x);
  Append(v, CameraAngles.y);
  Append(v, CameraAngles.z);
  Append(v, FocalLength);
  Append(v, CameraMatrix);
  Append(v, CameraMatrixTransposed);
  for (const ViewPlane* p : {&ViewPlaneTop, &ViewPlaneBottom, &ViewPlaneLeft, &ViewPlaneRight, &ViewPlaneNear,
                             &ViewPlaneFar})
    Append(v, *p);
  return v;
}

enum class Frames { None, Kept, Unkept };

class CameraFrames : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    std::memcpy(KeyBindings, DefaultKeyboardMap, sizeof KeyBindings);
    // A building on the left of the road the car drives along, its face at x = -1450.
    BoxRecord box;
    box.y = -1500;
    box.width = box.height = box.length = 3000;
    PlaceObject(-3000.0f, 0.0f, 0, {box});
    ExplosionPoint[0] = 500.0f;
    ExplosionPoint[1] = -300.0f;
    ExplosionPoint[2] = 800.0f;
    ExplosionCameraAngles = {30, 500, 0};
  }

  static void Key(int binding, bool down, bool was_down) {
    KeyState[KeyBindings[binding]] = down ? 0x80 : 0;
    PrevKeyState[KeyBindings[binding]] = was_down ? 0x80 : 0;
  }

  // The camera values after each of the run's ticks.
  static std::vector<std::vector<uint8_t>> Run(Frames frames) {
    std::srand(1);
    ResetCamera();
    CameraPosition = {0, 0, 0, 0};
    std::memset(Cars, 0, sizeof Cars);
    std::vector<std::vector<uint8_t>> after;
    for (int t = 0; t < 240; t++) {
      // The car drives +x past the building, swerving and nodding.
      CarState& car = Cars[0];
      car.worldPos[0] = -1000 + 40 * t;
      car.worldPos[1] = 60;
      car.worldPos[2] = (t % 50) * 10;
      car.heading = (1024 + 30 * (t % 7) - 90) & 0xfff;
      car.yaw = static_cast<int16_t>(car.heading);
      car.pitch = static_cast<int16_t>((t % 5) * 3);
      Cars[3].worldPos[0] = 4000 - 30 * t;
      // The keys, pressed for a tick each: next camera, tripod, looks.
      std::memset(KeyState, 0, sizeof KeyState);
      std::memset(PrevKeyState, 0, sizeof PrevKeyState);
      if (t == 20 || t == 35 || t == 50) Key(BIND_NEXT_CAMERA, true, false);
      if (t == 70 || t == 90 || t == 95) Key(BIND_TRIPOD_CAMERA, true, false);
      if (t >= 10 && t < 18) Key(BIND_LOOK_LEFT, true, t > 10);
      if (t >= 60 && t < 66) Key(BIND_LOOK_BACK, true, t > 60);
      // Modes the keys do not reach, as the director, the bomb box and the cheats set them.
      if (t == 110) {
        CameraMode = CAMERA_FLYING;
        CameraTargetCar = 3;
        CameraGoal[0] = 1000.0f;
        CameraGoal[2] = -500.0f;
      }
      if (t == 130) {
        CameraMode = CAMERA_FREE;
        CameraTargetCar = 0;
      }
      if (t >= 130 && t < 150) KeyState[DIK_LEFT] = KeyState[DIK_UP] = 0x80;
      if (t == 150) CameraMode = CAMERA_EXPLOSION;
      if (t >= 150 && t < 170) ExplosionAge = 2 * (t - 150);
      if (t == 170) {
        CameraMode = CAMERA_STATIC;
        TripodAngles = {10, 20, 0};
      }
      if (t == 185) {
        CameraMode = CAMERA_CHASE;
        GamePaused = 1;  // the paused tick still runs the camera
      }
      if (t == 195) GamePaused = 0;
      if (t == 200) CameraMode = CAMERA_IN_CAR;
      if (t == 215) CameraMode = CAMERA_CHASE;

      HandleCameraKeys();
      UpdateCamera(0);
      BuildViewPlanes();
      after.push_back(CameraValues());

      if (frames == Frames::None) continue;
      if (frames == Frames::Kept) KeepCameraForFrame();
      UpdateCamera(1);
      BuildViewPlanes();
      // The mirror's pass: its own in-car camera, then the main camera again.
      SetInCarCamera(0);
      UpdateCamera(1);
      BuildViewPlanes();
      if (frames == Frames::Kept) RestoreCameraAfterFrame();
    }
    return after;
  }
};

TEST_F(CameraFrames, FramesBetweenTicksLeaveEveryValueTheNextTickReads) {
  const auto alone = Run(Frames::None);
  const auto with_frames = Run(Frames::Kept);
  ASSERT_EQ(alone.size(), with_frames.size());
  for (size_t t = 0; t < alone.size(); t++) ASSERT_EQ(alone[t], with_frames[t]) << "after tick " << t;

  // The run reaches what a frame would change: without the keep, the ticks
  // would read the frames' values.
  const auto unkept = Run(Frames::Unkept);
  size_t differing = 0;
  for (size_t t = 0; t < alone.size(); t++) differing += alone[t] != unkept[t] ? 1 : 0;
  EXPECT_GT(differing, 20u);
}

// The run goes through every mode, and its chase camera meets the wall (the
// distance shrinks below its bound), so that the test above covers them.
TEST_F(CameraFrames, TheRunVisitsEveryModeAndPushesOutOfTheBuilding) {
  std::vector<uint8_t> modes;
  bool pushed = false;
  constexpr size_t kDistanceAt = 1 + 5 * sizeof(int32_t);  // after the mode and five words
  for (const auto& values : Run(Frames::Kept)) {
    modes.push_back(values[0]);
    float distance;
    std::memcpy(&distance, values.data() + kDistanceAt, sizeof distance);
    pushed = pushed || distance < 1280.0f;
  }
  for (uint8_t mode : {CAMERA_CHASE, CAMERA_IN_CAR, CAMERA_CAR_FRONT, CAMERA_WATCH_CAR, CAMERA_FLYING, CAMERA_FREE,
                       CAMERA_EXPLOSION, CAMERA_STATIC})
    EXPECT_NE(std::find(modes.begin(), modes.end(), mode), modes.end()) << int(mode);
  EXPECT_TRUE(pushed);
}

}  // namespace
